// SPDX-License-Identifier: GPL-3.0-or-later
#include "num.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace num {

double round_half_even(double x) {
    if (!std::isfinite(x)) return x;
    double f = std::floor(x);
    double diff = x - f; // exact for every finite double
    if (diff > 0.5) return f + 1.0;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

namespace {
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// m * 10^e (m at most 2^53) as one IEEE multiplication or division of exact doubles, which rounds
// it correctly, as std::from_chars does: false when 10^|e| is not an exact double (|e| above 22).
bool scale_exactly(std::uint64_t m, int e, double& value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (m == 0) {
        value = 0.0;
        return true;
    }
    if (e < -22 || e > 22) return false;
    const auto mantissa = static_cast<double>(m);
    value = e >= 0 ? mantissa * kPowersOfTen[e] : mantissa / kPowersOfTen[-e];
    return true;
}

// Whether the eight characters at p are all decimal digits, and their value: the digits are read
// eight at a time, as bytes of one 64-bit word (the first character in the lowest byte).
bool eight_digits(const char* p, std::uint64_t& value) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    if ((((v + 0x4646464646464646) | (v - 0x3030303030303030)) & 0x8080808080808080) != 0) return false;
    v = (v & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
    v = (v & 0x00FF00FF00FF00FF) * 6553601 >> 16;
    value = (v & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
    return true;
}

// The digits from p on added to m, eight at a time where the text allows; p ends on the first
// character that is not a digit.
const char* add_digits(const char* p, const char* end, std::uint64_t& m) {
    std::uint64_t eight = 0;
    while (end - p >= 8 && eight_digits(p, eight)) {
        m = m * 100'000'000 + eight;
        p += 8;
    }
    while (p < end && is_digit(*p)) m = m * 10 + static_cast<std::uint64_t>(*p++ - '0');
    return p;
}
// The literal every intermediate result is written as, 'd.ddddddddddddE+ddd' (19 characters; the
// exponent sign "+" or "-"), with a sign in front once it is spliced into a text (20), read with
// two overlapping eight-digit words for its 12 digits after the point. False for any other text
// of that length, and where the exponent makes the read inexact.
bool fixed_literal(std::string_view s, double& value) {
    const auto sign = [](char c) { return c == '+' || c == '-'; };
    const bool signed_text = s.size() == 20;
    if (signed_text && !sign(s[0])) return false;
    const char* p = s.data() + (signed_text ? 1 : 0);
    std::uint64_t first8 = 0, last8 = 0;
    if (!is_digit(p[0]) || p[1] != '.' || p[14] != 'E' || !sign(p[15]) || !is_digit(p[16]) ||
        !is_digit(p[17]) || !is_digit(p[18]) || !eight_digits(p + 2, first8) || !eight_digits(p + 6, last8))
        return false;
    int e = (p[16] - '0') * 100 + (p[17] - '0') * 10 + (p[18] - '0');
    e = (p[15] == '-' ? -e : e) - 12;
    const std::uint64_t m =
        static_cast<std::uint64_t>(p[0] - '0') * 1'000'000'000'000 + first8 * 10'000 + last8 % 10'000;
    double v = 0.0;
    if (!scale_exactly(m, e, v)) return false;
    value = signed_text && s[0] == '-' ? -v : v;
    return true;
}
} // namespace

bool parse_plain_decimal(std::string_view s, double& value) {
    if ((s.size() == 19 || s.size() == 20) && fixed_literal(s, value)) return true;
    const char* p = s.data();
    const char* const end = p + s.size();
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
    // The digits, leading zeros apart, make m; after_point of them follow the point.
    const char* const integer_part = p;
    while (p < end && *p == '0') ++p;
    const char* const first = p;
    std::uint64_t m = 0;
    p = add_digits(p, end, m);
    if (p == integer_part) return false;
    int digits = static_cast<int>(p - first), after_point = 0;
    if (p < end && *p == '.') {
        const char* const point = ++p;
        if (digits == 0)
            while (p < end && *p == '0') ++p;
        const char* const run = p;
        p = add_digits(p, end, m);
        if (p == point) return false;
        digits += static_cast<int>(p - run);
        after_point = static_cast<int>(p - point);
    }
    if (digits > 19 || m > (std::uint64_t{1} << 53)) return false;
    int e = 0;
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool eneg = false;
        if (p < end && (*p == '+' || *p == '-')) eneg = *p++ == '-';
        const char* const exponent = p;
        for (; p < end && is_digit(*p); ++p) {
            if (p - exponent == 3) return false;
            e = e * 10 + (*p - '0');
        }
        if (p == exponent) return false;
        if (eneg) e = -e;
    }
    if (p != end) return false;
    double v = 0.0;
    if (!scale_exactly(m, e - after_point, v)) return false;
    value = neg ? -v : v;
    return true;
}

bool parse_int32(std::string_view s, std::int32_t& value) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
        if (v > std::int64_t{1} << 31) v = (std::int64_t{1} << 31) + 1; // saturate: out of range anyway
    }
    if (neg) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool parse_real(std::string_view s, double& value) {
    if (parse_plain_decimal(s, value)) return true; // the common literal, read the short way
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= n) return false;
    char c = s[i];
    if (!(c == '.' || is_digit(c) || c == 'E' || c == 'e')) {
        if (n - i != 3) return false;
        std::string w{lower(s[i]), lower(s[i + 1]), lower(s[i + 2])};
        if (w == "inf") {
            value = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return true;
        }
        if (w == "nan") {
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        return false;
    }
    // A literal the short way did not take ('.5', '5.', long digit runs, large exponents) is one
    // std::from_chars; the odd forms it does not take (empty digit runs, an exponent without
    // digits, huge exponents) go the long way below.
    if (is_digit(c) || c == '.') {
        double v = 0.0;
        auto r = std::from_chars(s.data() + i, s.data() + n, v, std::chars_format::general);
        if (r.ec == std::errc{} && r.ptr == s.data() + n) {
            value = neg ? -v : v;
            return true;
        }
    }
    // Mantissa: keep the significant digits and count the decimal exponent they need.
    std::string digits;
    std::int64_t exp10 = 0;
    bool seen_nonzero = false;
    for (; i < n && is_digit(s[i]); ++i) {
        if (s[i] != '0' || seen_nonzero) {
            seen_nonzero = true;
            digits.push_back(s[i]);
        }
    }
    std::int64_t int_digits = static_cast<std::int64_t>(digits.size());
    if (i < n && s[i] == '.') {
        ++i;
        for (; i < n && is_digit(s[i]); ++i) {
            if (s[i] != '0' || seen_nonzero) {
                seen_nonzero = true;
                digits.push_back(s[i]);
            } else {
                --int_digits; // a leading zero after the point lowers the magnitude
            }
        }
    }
    std::int64_t e = 0;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i >= n) return false;
        bool eneg = false;
        if (s[i] == '+' || s[i] == '-') eneg = s[i++] == '-';
        for (; i < n && is_digit(s[i]); ++i) {
            if (e < 1'000'000'000'000) e = e * 10 + (s[i] - '0');
        }
        if (eneg) e = -e;
    }
    if (i != n) return false;
    if (digits.empty()) {
        value = neg ? -0.0 : 0.0;
        return true;
    }
    // The value is 0.DIGITS x 10^(int_digits + e). Far outside the double range the answer is known.
    exp10 = int_digits + e;
    if (exp10 > 400) {
        value = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (exp10 < -400) {
        value = neg ? -0.0 : 0.0;
        return true;
    }
    std::string t = "0." + digits + "e" + std::to_string(exp10);
    double v = 0.0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        v = exp10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) {
        return false; // cannot happen: the text was built in the form from_chars reads
    }
    value = neg ? -v : v;
    return true;
}

std::string int_text(std::int64_t v) {
    return std::string(int_chars(v).view());
}

IntText int_chars(std::int64_t v) {
    IntText t;
    auto r = std::to_chars(t.s, t.s + sizeof t.s, v); // at most 20 characters: '-9223372036854775808'
    t.n = static_cast<unsigned char>(r.ptr - t.s);
    return t;
}

namespace {

__extension__ typedef unsigned __int128 Wide; // GCC and clang: 128-bit products of doubles

// 5^p for p = 0..32: up to 2^75, so that m * 5^p (m below 2^53) stays within 128 bits.
constexpr std::array<Wide, 33> kFives = [] {
    std::array<Wide, 33> a{};
    a[0] = 1;
    for (std::size_t p = 1; p < a.size(); ++p) a[p] = a[p - 1] * 5;
    return a;
}();
constexpr std::uint64_t kTen16 = 10'000'000'000'000'000ULL, kTen17 = 100'000'000'000'000'000ULL;

// The 17 digits of |x| from exact integer arithmetic, for 1e-15 <= |x| < 1e30: |x| = m * 2^q, and
// N = |x| * 10^(16 - E) for the decimal exponent E is an integer of 17 digits, with the remainder
// of the division telling how to round (ties to even, as std::to_chars rounds). False outside
// that range; the caller asks std::to_chars then.
bool exact_digits17(double ax, Digits17& out) {
    if (!(ax >= 1e-15 && ax < 1e30)) return false;
    const auto bits = std::bit_cast<std::uint64_t>(ax);
    const auto m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int q = static_cast<int>(bits >> 52) - 1075; // ax = m * 2^q
    // The decimal exponent from the binary one: floor(binary_exp * log10(2)) (78913 / 2^18 is log10(2) to
    // within 1e-6, exact enough for every exponent here); E is that or one more, which the loop finds.
    const int binary_exp = static_cast<int>(bits >> 52) - 1023; // 2^binary_exp <= ax, below twice that
    int E = (binary_exp * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int p = 16 - E;
        Wide n = 0;
        int above_half = -1; // the dropped part: -1 below one half, 0 exactly one half, 1 above
        if (p >= 0) {
            if (p >= static_cast<int>(kFives.size())) return false;
            const Wide a = Wide{m} * kFives[static_cast<std::size_t>(p)];
            const int shift = q + p; // ax * 10^p = a * 2^shift
            if (shift >= 0) {
                if (shift > 10) return false;
                n = a << shift;
            } else {
                const int d = -shift;
                if (d >= 127) return false;
                n = a >> d;
                const Wide rest = a & ((Wide{1} << d) - 1), half = Wide{1} << (d - 1);
                above_half = rest < half ? -1 : rest == half ? 0 : 1;
            }
        } else {
            // ax >= 1e16: an integer, m * 2^q with q >= 1, divided by 10^-p.
            if (q < 0 || q > 70 || -p > 19) return false;
            Wide ten = 1;
            for (int k = 0; k < -p; ++k) ten *= 10;
            const Wide a = Wide{m} << q;
            n = a / ten;
            const Wide rest = a % ten;
            above_half = 2 * rest < ten ? -1 : 2 * rest == ten ? 0 : 1;
        }
        if (n < kTen16) {
            --E;
            continue;
        }
        if (n >= kTen17) {
            ++E;
            continue;
        }
        auto digits = static_cast<std::uint64_t>(n);
        if (above_half > 0 || (above_half == 0 && (digits & 1) != 0)) ++digits;
        if (digits == kTen17) {
            digits = kTen16;
            ++E;
        }
        out.n = digits;
        out.exp = E;
        return true;
    }
    return false;
}

} // namespace

Digits17 digits17(double x) {
    Digits17 out;
    if (exact_digits17(std::fabs(x), out)) return out;
    return digits17_by_to_chars(x);
}

Digits17 digits17_by_to_chars(double x) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 16);
    // d.dddddddddddddddde[+-]XX
    Digits17 out;
    out.n = static_cast<std::uint64_t>(buf[0] - '0');
    for (int k = 2; k < 18; ++k) out.n = out.n * 10 + static_cast<std::uint64_t>(buf[k] - '0');
    int e = 0;
    const char* p = buf + 19; // the exponent sign
    const bool eneg = *p == '-';
    for (++p; p < r.ptr; ++p) e = e * 10 + (*p - '0');
    out.exp = eneg ? -e : e;
    return out;
}

} // namespace num
