// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.hpp"

#include <QFontDatabase>
#include <QStringList>

namespace gui {

namespace {

// Substitutions are global to the application; they are installed the first time a design font
// is asked for, once the application (and with it the font database) exists.
void install_fallbacks() {
    static const bool installed = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"),
                                    QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
        QFont::insertSubstitutions(QStringLiteral("Courier New"),
                                   {QStringLiteral("Liberation Mono"),
                                    QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        return true;
    }();
    (void)installed;
}

} // namespace

QFont window_font() {
    install_fallbacks();
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11); // a negative design height is the character height in pixels
    return f;
}

QFont memo_font() {
    install_fallbacks();
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

} // namespace gui
