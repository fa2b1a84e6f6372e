// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of one pass of the real evaluator's parenthesis loop, shared by the plain pass loop
// and the fast one: the constant, the function name before the "(", the power after the ")".
#pragma once

#include <string>

#include "Rlib.hpp"

namespace Rlib::pass {

// Every "PI" replaced by the digits of the constant, left to right.
std::string substitute_pi(const std::string& s);
void put_in_pi(std::string& s); // substitute_pi in place

// A run of letters directly before the "(" at J1, when the "(" stands at position 3 or later,
// names a function: J1 moves to the first letter and BUI becomes the function of BUI's value
// (empty for a name that is not in the table). Returns whether there was a name.
bool apply_name(const txt::GapText& t, int& J1, std::string& BUI);

// A "^" directly after the ")" at K1 with at least one character after it (I1: the length of the
// text) raises BUI to the operand that follows: K1 moves to the operand's last position. Returns
// whether there was a power.
bool apply_power(const txt::GapText& t, int I1, int& K1, std::string& BUI);

// The letters that may form a function name.
inline constexpr txt::CharSet ABC{"ABCDEFGHIJKLMNOPQRSTUVWXYZ"};

// Whether a pass whose "(" stands at J1 and whose ")" at K1 (I1 + 1 when there is none) has a name
// before it or a power after it: the two steps that take the inside's text away.
inline bool name_before(const txt::GapText& t, int J1) {
    return J1 - 1 > 1 && ABC(t.at(J1 - 1));
}
inline bool power_after(const txt::GapText& t, int I1, int K1) {
    return K1 + 1 < I1 && t.at(K1 + 1) == '^';
}

} // namespace Rlib::pass
