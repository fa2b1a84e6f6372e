// SPDX-License-Identifier: GPL-3.0-or-later
// What the input line takes. The calculator's texts are 8-bit, one Latin-1 character a byte, and
// they stand on one line: a line break that comes in with pasted or dropped text becomes a blank,
// as in other single-line inputs, and a character outside Latin-1 is not taken at all (it could
// neither be evaluated nor saved in a stack file as itself).
#pragma once

#include <QValidator>

#include <functional>

namespace gui {

class InputValidator : public QValidator {
  public:
    // refused is told the character that an edit would have brought in, when it refuses one.
    using Refused = std::function<void(const QString& character)>;
    InputValidator(Refused refused, QObject* parent);

    State validate(QString& input, int& pos) const override;

  private:
    Refused refused_;
};

// The first character of text outside Latin-1 (a surrogate pair counts as one), or an empty text.
QString first_outside_latin1(const QString& text);

} // namespace gui
