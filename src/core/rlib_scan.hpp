// SPDX-License-Identifier: GPL-3.0-or-later
// The operand scans of the real evaluator, for any text with 1-based at() and len():
// a plain string, or the gap buffer the rewriting passes work on.
#pragma once

#include "Rlib.hpp"

namespace Rlib::scan {

// The position just left of the literal that ends at SIMS (0 when it starts the text).
template <class Text> int back(const Text& s, int SIMS) {
    using txt::at;
    int p = SIMS;
    while (p > 0 && TAL_SET(at(s, p))) --p;
    if (p > 0 && txt::is_sign(at(s, p))) --p;
    if (p > 0 && (at(s, p) == 'E' || at(s, p) == 'e')) {
        --p;
        while (p > 0 && TAL_SET(at(s, p))) --p;
    }
    if (p > 0 && (at(s, p) == '.' || at(s, p) == ',')) {
        --p;
        while (p > 0 && TAL_SET(at(s, p))) --p;
        if (p > 0 && txt::is_sign(at(s, p))) --p;
    }
    return p;
}

// The position just right of the literal (or its sign) that begins at SIM_START.
template <class Text> int forw(const Text& s, int SIM_LEN, int SIM_START) {
    using txt::at;
    int p = SIM_START;
    if (p <= SIM_LEN && txt::is_sign(at(s, p))) ++p;
    while (p <= SIM_LEN && TAL_SET(at(s, p))) ++p;
    while (p <= SIM_LEN && TAL_SET2(at(s, p))) ++p;
    if (p <= SIM_LEN && (at(s, p) == 'B' || at(s, p) == 'O' || at(s, p) == 'H')) return p + 1;
    if (p <= SIM_LEN && (at(s, p) == '.' || at(s, p) == ',')) ++p;
    while (p <= SIM_LEN && TAL_SET(at(s, p))) ++p;
    if (p <= SIM_LEN && (at(s, p) == 'E' || at(s, p) == 'e')) {
        ++p;
        if (p <= SIM_LEN && txt::is_sign(at(s, p))) ++p;
        while (p <= SIM_LEN && TAL_SET(at(s, p))) ++p;
    }
    return p;
}

} // namespace Rlib::scan
