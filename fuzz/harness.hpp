// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets run on one input, in a form the test suite can replay: each function
// returns the empty text when every check held, and otherwise says which check failed on what.
// A crash, a sanitizer report or a hang shows by itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fuzzing {

// Longer inputs are not tried: two requests at the input limit of 32767 characters, and change.
inline constexpr std::size_t kMaxInput = 70000;

// The input as lines (split at '\n'), entered one after another on one display, as a person
// would in the window: kept texts and a kept radix request carry over from line to line. The
// evaluation status starts afresh for each input. After each request the display is checked
// against what the request may leave there for its outcome.
std::string request_lines(std::string_view input);

// The real result text read back: for the double in the first eight bytes of the input, and for
// the value of the input read as a decimal literal, when they are finite, the width-20 text read
// back with READ_REAL (also with the "+" a splice may put in front) gives a value whose text is
// the same, with no error reported. The display form of the whole input, taken as a finished
// expression text, is made too: it must not fall over on any bytes.
std::string real_text_round_trip(std::string_view input);

// What the evaluators keep between passes changes nothing. The input, read as choices, builds a
// text of a shape (shapes.hpp: units repeated, in runs, in turn or wrapped around a core, with
// noise; 16 to 220 characters) and a few texts grown, cut and re-ended from it; each gives the
// same texts and status with the fast pass loop as with the plain one, with the kept reductions
// used from 4 characters on and the reductions put off always and as usual, so that these short
// texts, which the plain loop reduces quickly, exercise them. Then the lines of the input, as a
// parenthesis-free text (each byte taken for a character the reduction accepts) that grows line after line
// (each line the characters put before the text, then after a "|" those put after it, with a vertical tab and
// a byte first when a few first characters go before it grows; or a tab and two bytes that cut the text to a
// part of it), are reduced by a kept reduction as SIMPLE_OPERATION reduces them.
std::string reuse_agrees(std::string_view input);

// The same on shorter texts, for a target that explores: the text of a shape has 8 to 48
// characters, each text is evaluated with the fast pass loop once (the reductions put off
// always or as usual, as the input chooses), and the grown text stops at 256 characters.
std::string reuse_agrees_short(std::string_view input);

// What the real evaluator makes of a text with the plain or the fast pass loop, as one text: the
// driver's three results, then the pass loop's own result, work text and status.
std::string evaluated(const std::string& text, bool fast);

} // namespace fuzzing
