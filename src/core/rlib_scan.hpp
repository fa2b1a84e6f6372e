// SPDX-License-Identifier: GPL-3.0-or-later
// The operand scans of the real evaluator, for any text with 1-based at() and len():
// a plain string, or the gap buffer the rewriting passes work on.
#pragma once

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "Rlib.hpp"

namespace Rlib::scan {

namespace contiguous {

// The scans below over the characters of a contiguous text, by pointer: c(p) is the character at
// position p (from 1), for p from 1 to n.
inline int back(const char* s, int n, int SIMS) {
    const auto c = [s](int p) { return s[p - 1]; };
    int p = SIMS;
    if (p > n) return p; // the character there is none of those a literal is made of
    while (p > 0 && TAL_SET(c(p))) --p;
    if (p > 0 && txt::is_sign(c(p))) --p;
    if (p > 0 && (c(p) == 'E' || c(p) == 'e')) {
        --p;
        while (p > 0 && TAL_SET(c(p))) --p;
    }
    if (p > 0 && (c(p) == '.' || c(p) == ',')) {
        --p;
        while (p > 0 && TAL_SET(c(p))) --p;
        if (p > 0 && txt::is_sign(c(p))) --p;
    }
    return p;
}

inline int forw(const char* s, int n, int SIM_START) {
    const auto c = [s](int p) { return s[p - 1]; };
    int p = SIM_START;
    if (p < 1) return p; // the character there is none of those a literal is made of
    if (p <= n && txt::is_sign(c(p))) ++p;
    while (p <= n && TAL_SET(c(p))) ++p; // TAL_SET2 holds the same characters
    if (p <= n && (c(p) == 'B' || c(p) == 'O' || c(p) == 'H')) return p + 1;
    if (p <= n && (c(p) == '.' || c(p) == ',')) ++p;
    while (p <= n && TAL_SET(c(p))) ++p;
    if (p <= n && (c(p) == 'E' || c(p) == 'e')) {
        ++p;
        if (p <= n && txt::is_sign(c(p))) ++p;
        while (p <= n && TAL_SET(c(p))) ++p;
    }
    return p;
}

} // namespace contiguous

// The position just left of the literal that ends at SIMS (0 when it starts the text).
template <class Text> int back(const Text& s, int SIMS) {
    if constexpr (std::is_convertible_v<const Text&, std::string_view>) {
        const std::string_view v = s;
        return contiguous::back(v.data(), txt::len(v), SIMS);
    }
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
    if constexpr (std::is_convertible_v<const Text&, std::string_view>) {
        const std::string_view v = s;
        return contiguous::forw(v.data(), std::min(SIM_LEN, txt::len(v)), SIM_START);
    }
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
