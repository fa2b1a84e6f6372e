// SPDX-License-Identifier: GPL-3.0-or-later
// Every conversion between numbers and texts of the evaluators, in one place. They use
// std::from_chars / std::to_chars only, so the texts are the same under every locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace num {

// Nearest integer, a value exactly halfway going to the even neighbour (2.5 -> 2, -2.5 -> -2).
// Infinities and NaN come back unchanged.
double round_half_even(double x);

// The integer conversion of the readers: leading blanks, at most one sign, then one or more
// decimal digits and nothing else, the value inside the 32-bit signed range.
bool parse_int32(std::string_view s, std::int32_t& value);

// The real conversion: leading blanks, at most one sign, then the word "Inf" or "Nan" in any
// letter case, or a mantissa of digits with an optional "." and digits (either run may be empty)
// and an optional exponent ("E" or "e" followed by at least one character: an optional sign and
// digits, which may be none). Nothing may follow. The decimal is rounded to the nearest double;
// beyond the double range it is infinity, below it zero, with the sign.
bool parse_real(std::string_view s, double& value);

// The plain decimal literal: an optional sign, digits, optionally "." and digits, optionally "E"
// or "e", an optional sign and one to three digits, and nothing else ('+3.000000000000E+000',
// '12', '-0.5'), read as parse_real reads it where one exact multiplication or division gives the
// value (at most 19 significant digits making at most 2^53, a decimal exponent within -22..22).
// False for every other text, which the caller then reads the general way.
bool parse_plain_decimal(std::string_view s, double& value);

// The decimal text of an integer: digits with a leading "-" for negatives.
std::string int_text(std::int64_t v);
// The same text in a buffer of its own, for the writers that splice it into a text.
struct IntText {
    char s[20];
    unsigned char n;
    std::string_view view() const { return {s, n}; }
};
IntText int_chars(std::int64_t v);

// The 17 significant digits of |x| (x finite and non-zero), correctly rounded with ties to even,
// trailing zeros kept, as one integer (10^16 <= n < 10^17), and the decimal exponent of the first
// digit: |x| is about n * 10^(exp - 16).
struct Digits17 {
    std::uint64_t n;
    int exp;
};
Digits17 digits17(double x);
// The same from std::to_chars alone (digits17 takes a shorter way where that is exact).
Digits17 digits17_by_to_chars(double x);

} // namespace num
