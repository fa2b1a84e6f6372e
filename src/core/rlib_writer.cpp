// SPDX-License-Identifier: GPL-3.0-or-later
// The real result texts: the fixed-width exponent form every intermediate result is spliced back
// in, and the display form of a finished result.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "Rlib.hpp"
#include "num.hpp"

namespace Rlib {

namespace {

constexpr std::uint64_t kTens[] = {1ULL,
                                   10ULL,
                                   100ULL,
                                   1'000ULL,
                                   10'000ULL,
                                   100'000ULL,
                                   1'000'000ULL,
                                   10'000'000ULL,
                                   100'000'000ULL,
                                   1'000'000'000ULL,
                                   10'000'000'000ULL,
                                   100'000'000'000ULL,
                                   1'000'000'000'000ULL,
                                   10'000'000'000'000ULL,
                                   100'000'000'000'000ULL,
                                   1'000'000'000'000'000ULL,
                                   10'000'000'000'000'000ULL,
                                   100'000'000'000'000'000ULL};

// Whether the 17 digits round up when `dropped` of them go (the last ones, r their value). A first
// dropped digit of 5 or more rounds up; so does a 4 followed by 9s up to the 15th digit and an 8
// or 9 as the 16th, when at least three digits follow the 4 (the two-stage rounding that users see
// in the last shown digit). In r that is: from one half on, or, with four or more dropped, from
// 49...980 on, which is one half less 20.
bool rounds_up(std::uint64_t r, int dropped) {
    if (dropped == 0) return false;
    const std::uint64_t half = 5 * kTens[dropped - 1];
    return r >= (dropped >= 4 ? half - 20 : half);
}

// The `count` decimal digits of v, leading zeros included, into out: two at a time from the right,
// in 32-bit arithmetic below 10^8.
[[gnu::always_inline]] inline void write_digits(std::uint64_t v, char* out, int count) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const auto pairs = [](std::uint32_t w, char* to, int digits) {
        for (; digits >= 2; digits -= 2) {
            const std::uint32_t pair = w % 100 * 2;
            w /= 100;
            to[digits - 2] = kPairs[pair];
            to[digits - 1] = kPairs[pair + 1];
        }
        if (digits == 1) to[0] = static_cast<char>('0' + w % 10);
    };
    for (; count > 8; count -= 8) {
        pairs(static_cast<std::uint32_t>(v % 100'000'000), out + count - 8, 8);
        v /= 100'000'000;
    }
    pairs(static_cast<std::uint32_t>(v), out, count);
}

} // namespace

namespace {

// The real text of a width without its leading blanks, written into out (at least 24 characters).
// Returns its length. Inlined into write_real for each width in use, so that its divisions by
// powers of ten are by constants.
[[gnu::always_inline]] inline std::size_t write_real_of_width(double x, int width, char* out) {
    if (std::isnan(x)) return std::char_traits<char>::copy(out, "Nan", 3), 3;
    if (std::isinf(x)) return std::char_traits<char>::copy(out, x > 0 ? "+Inf" : "-Inf", 4), 4;
    const int nd = std::clamp(width - 7, 2, 17);
    const auto after_point = static_cast<std::size_t>(nd - 1);
    std::size_t n = 0;
    if (std::signbit(x)) out[n++] = '-';
    char& first = out[n];
    out[n + 1] = '.';
    char* const rest = out + n + 2; // the digits after the point
    int exp = 0;
    if (x == 0.0) {
        first = '0';
        std::memset(rest, '0', after_point);
    } else {
        // The nd digits kept of the 17, rounded; 9...9 becomes 10...0 with the exponent one up.
        const num::Digits17 g = num::digits17(x);
        exp = g.exp;
        const int dropped = 17 - nd;
        std::uint64_t kept = g.n / kTens[dropped];
        if (rounds_up(g.n % kTens[dropped], dropped) && ++kept == kTens[nd]) {
            kept = kTens[nd - 1];
            ++exp;
        }
        write_digits(kept % kTens[nd - 1], rest, nd - 1);
        first = static_cast<char>('0' + kept / kTens[nd - 1]);
    }
    n += 2 + after_point;
    for (int k = nd - 1; k < width - 8; ++k) out[n++] = '0';
    out[n++] = 'E';
    out[n++] = exp < 0 ? '-' : '+';
    const int e = exp < 0 ? -exp : exp; // at most 324
    out[n++] = static_cast<char>('0' + e / 100);
    out[n++] = static_cast<char>('0' + e / 10 % 10);
    out[n++] = static_cast<char>('0' + e % 10);
    return n;
}

std::size_t write_real(double x, int width, char* out) {
    if (width == 20) return write_real_of_width(x, 20, out);
    if (width == 16) return write_real_of_width(x, 16, out);
    return write_real_of_width(x, width, out);
}

} // namespace

std::string real_text(double x, int width) {
    char buf[40];
    const std::size_t n = write_real(x, width, buf);
    // Right-aligned: the blanks first, then the text.
    std::string s(std::max(n, static_cast<std::size_t>(std::max(width, 0))), ' ');
    std::memcpy(s.data() + (s.size() - n), buf, n);
    return s;
}

std::size_t write_real_literal(double x, char* out) {
    return write_real(x, 20, out);
}

std::string real_literal(double x) {
    char buf[kRealLiteralSize];
    return std::string(buf, write_real(x, 20, buf));
}

std::string PUT_NO_IN(std::string SOBUFF) {
    std::string PSTR;
    double NUTP = 0.0;
    if (!parse_real(SOBUFF, NUTP)) { // READ_REAL: the text is read, not changed
        xxxx::ERR_EXIT(16);
        return PSTR;
    }
    const double a = std::fabs(NUTP);
    if (!(a <= 99999.8 && a >= 0.01)) {
        if (a < 1E-300) return "0";
        return real_text(NUTP, 16);
    }
    const auto NBU = static_cast<std::int64_t>(num::round_half_even(NUTP * 10000.0));
    // The integer text of width 10, blanks removed: "-" for a negative NBU, then its digits,
    // which are padded with "0" in front to five (the text to six characters after a "-", to
    // five without one), and "." goes before the fourth character from the end.
    const num::IntText text = num::int_chars(NBU);
    std::string_view digits = text.view();
    char padded[24], buf[24];
    std::size_t n = 0, m = 0;
    if (NBU < 0) {
        buf[n++] = '-';
        digits.remove_prefix(1);
    }
    for (std::size_t k = digits.size(); k < 5; ++k) padded[m++] = '0';
    m += digits.copy(padded + m, digits.size());
    std::memcpy(buf + n, padded, m - 4);
    n += m - 4;
    buf[n++] = '.';
    std::memcpy(buf + n, padded + m - 4, 4);
    n += 4;
    // Trailing "0" characters go one by one, then a trailing "."; a longer text is cut to nine.
    while (n > 0 && buf[n - 1] == '0') --n;
    if (n > 0 && buf[n - 1] == '.') --n;
    PSTR.assign(buf, n);
    xxxx::SETSTRLEN(PSTR, 9);
    return PSTR;
}

} // namespace Rlib
