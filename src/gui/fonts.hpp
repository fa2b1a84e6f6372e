// SPDX-License-Identifier: GPL-3.0-or-later
// The two fonts of the design. The families it names are Windows fonts; on a machine that
// lacks them the metric-compatible Liberation fonts stand in, and after them the platform's
// own sans and fixed-pitch fonts, so that the help columns still line up.
#pragma once

#include <QFont>

namespace gui {

// "MS Sans Serif", height -11 (11 pixels): the font of both windows and every control.
QFont window_font();
// "Courier New", height -13, bold: the help text.
QFont memo_font();

} // namespace gui
