// SPDX-License-Identifier: GPL-3.0-or-later
// Window colours as the calculator names them: a 0xBBGGRR value (red in the lowest byte), the
// background of a whole window.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <cstdint>

namespace gui {

inline QColor qcolor(std::uint32_t color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline std::uint32_t colour_value(const QColor& c) {
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// The background of the window itself; its controls keep their own.
inline void set_background(QWidget& window, std::uint32_t color) {
    QPalette p = window.palette();
    p.setColor(QPalette::Window, qcolor(color));
    window.setPalette(p);
    window.setAutoFillBackground(true);
}

} // namespace gui
