// SPDX-License-Identifier: GPL-3.0-or-later
// The real literal reader and its slice conversions.
#include <cmath>

#include "Rlib.hpp"
#include "num.hpp"

namespace Rlib {

using txt::at;

void STRREADD(const std::string& ST, long START, long STOP, double& VALU) {
    if (!num::parse_real(txt::slice_view(ST, START, STOP), VALU)) {
        xxxx::ERR_EXIT(20);
        VALU = 0.0;
    }
}

void STRIREAD(const std::string& ST, long START, long STOP, std::int32_t& VALU) {
    STRREAD(ST, START, STOP, VALU);
}

// The decimal reader READ_REAL falls back on: at most ten digits (or "!") after the sign. The
// count handed to the conversion includes the character that stopped the scan, so a text cut
// short by an inner blank fails the conversion.
bool READ_INTEGER(std::string& LINE_REC, std::int32_t& NUMBER) {
    xxxx::trim_blanks(LINE_REC);
    return parse_integer(LINE_REC, NUMBER);
}

bool parse_integer(std::string_view LINE_REC, std::int32_t& NUMBER) {
    const std::string_view s = txt::trimmed(LINE_REC);
    const int n = txt::len(s);
    if (n == 0) return false;
    const int start = txt::is_sign(at(s, 1)) ? 2 : 1;
    int i = start;
    bool all_digits = true;
    while (i <= n && at(s, i) != ' ' && all_digits) {
        all_digits = TAL_SET(at(s, i));
        ++i;
    }
    if (!all_digits || i - start > 10) return false;
    std::int32_t R_NUMB = 0;
    xxxx::read_decimal(txt::slice_view(s, 1, i), R_NUMB); // STRIREAD of the first i characters
    NUMBER = R_NUMB;
    return true;
}

namespace {

bool digit(char c) {
    return TAL_SET(c);
}

// n! as a product of doubles; it is infinite from 171! on, so the loop stops there.
double factorial(std::int64_t n) {
    double TR1 = 1.0, TR2 = 2.0;
    for (std::int64_t k = 2; k <= n && !std::isinf(TR1); ++k) {
        TR1 = TR1 * TR2;
        TR2 = TR2 + 1.0;
    }
    return TR1;
}

// The first position from p on that holds no digit-class character (the length + 1 at the end).
int skip_digits(std::string_view s, int p) {
    auto i = static_cast<std::size_t>(p - 1);
    while (i < s.size() && digit(s[i])) ++i;
    return static_cast<int>(i) + 1;
}

// The form a real literal must have before it is converted: sign and digits, at most one
// decimal separator, then at most one exponent with at most seven digits. "!" counts as a digit.
bool structure_passes(std::string_view s) {
    const int n = txt::len(s);
    const char c1 = at(s, 1);
    const bool first_ok = (txt::is_sign(c1) && n >= 2 && digit(at(s, 2))) || digit(c1);
    int p = 2;
    if (first_ok) p = skip_digits(s, p);
    if (p < n && (at(s, p) == '.' || at(s, p) == ',')) {
        ++p;
        if (!digit(at(s, p))) return false;
        p = skip_digits(s, p);
    }
    // From here on the check counts as passing unless the exponent is malformed; a single
    // remaining character is left for the conversion to judge.
    if (p < n) {
        if (at(s, p) != 'E' && at(s, p) != 'e') return false;
        ++p;
        if (!(digit(at(s, p)) || (txt::is_sign(at(s, p)) && p < n))) return false;
        if (p < n) {
            int count = digit(at(s, p)) ? 1 : 0;
            ++p;
            const int q = skip_digits(s, p);
            count += q - p;
            p = q;
            return count >= 1 && count <= 7 && p > n;
        }
    }
    return true;
}

} // namespace

bool parse_real(std::string_view s, double& NUMBER) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    // The plain literal ('+3.000000000000E+000', '844', '298.72') passes the form check below and
    // is read exactly as the conversion reads it: one scan does both.
    if (num::parse_plain_decimal(s, NUMBER)) return true;
    const int REC_LEN = txt::len(s);
    if (REC_LEN == 0) return false;
    const char last = at(s, REC_LEN);
    if (last == 'B' || last == 'O' || last == 'H') {
        // A radix suffix of the integer syntax: the number only, no message, no flag.
        xxxx::GERR = 16;
        return false;
    }
    if (last == '!') {
        // The text before the "!", its sign included.
        std::int32_t LAESTNR = 0;
        xxxx::read_decimal(s.substr(0, s.size() - 1), LAESTNR);
        double TR1 = factorial(LAESTNR < 0 ? -std::int64_t{LAESTNR} : std::int64_t{LAESTNR});
        NUMBER = at(s, 1) == '-' ? -TR1 : TR1;
        return true;
    }
    if (structure_passes(s)) {
        if (!num::parse_real(s, NUMBER)) {
            xxxx::ERR_EXIT(20);
            NUMBER = 0.0;
        }
        return true;
    }
    std::int32_t R_NUMB = 0;
    if (parse_integer(s, R_NUMB)) { // READ_INTEGER of Rlib
        NUMBER = static_cast<double>(R_NUMB);
        return true;
    }
    return false;
}

bool READ_REAL(std::string LINE_REC, double& NUMBER) {
    return parse_real(LINE_REC, NUMBER);
}

} // namespace Rlib
