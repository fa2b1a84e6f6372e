// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_line.hpp"

#include <utility>

namespace gui {

// Cleans an edited text in place, then accepts or refuses it as a whole. Line breaks become blanks
// first, so the search for a character above 0xFF sees the final text. A character found there
// goes to the callback, if one is set, before Invalid is returned.
InputValidator::InputValidator(Refused refused, QObject* parent)
    : QValidator(parent), refused_(std::move(refused)) {}

QValidator::State InputValidator::validate(QString& input, int& pos) const {
    // "\r\n" is one line break and gives one blank; the cursor keeps its place after it.
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input[i] == u'\r' && i + 1 < input.size() && input[i + 1] == u'\n') {
            input.remove(i + 1, 1);
            // "a\r\nb" with the cursor at 3 becomes "a b" with the cursor at 2.
            if (pos > i + 1) --pos;
        }
        if (input[i] == u'\r' || input[i] == u'\n') input[i] = u' ';
    }
    const QString outside = first_outside_latin1(input);
    if (outside.isEmpty()) return Acceptable;
    if (refused_) refused_(outside);
    return Invalid;
}

QString first_outside_latin1(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0xFF) continue;
        // A surrogate without its partner is returned alone.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return {};
}

} // namespace gui
