// SPDX-License-Identifier: GPL-3.0-or-later
// Parentheses, functions and the constant: the constant PI is spliced in as digits, then the
// innermost parenthesis pair is evaluated pass after pass, with a function name before it and a
// power after it, until no "(" is left.
#include <cmath>

#include "Rlib.hpp"
#include "fast/passes.hpp"
#include "fast/tuning.hpp"
#include "num.hpp"
#include "rlib_pass.hpp"
#include "rlib_scan.hpp"

namespace Rlib {

namespace {

constexpr double LN10 = 2.302585092994046;

double read_or_zero(std::string_view text) {
    double v = 0.0;
    if (!parse_real(text, v)) { // READ_REAL
        xxxx::ERR_EXIT(16);
        v = 0.0;
    }
    return v;
}

// Applies function number `number` to MELRES and returns the text written back, without the
// blanks of its width-20 form.
std::string apply_function(std::uint16_t number, double MELRES) {
    switch (number) {
    case 1:
    case 2: {
        if (MELRES <= 0) xxxx::ERR_EXIT(34);
        double r = std::log(MELRES);
        return real_literal(number == 1 ? r : r / LN10);
    }
    case 3:
        return real_literal(R_TAN(MELRES));
    case 4:
        return real_literal(std::cos(MELRES));
    case 5:
        return real_literal(std::sin(MELRES));
    case 6:
        return real_literal(std::exp(MELRES));
    case 7:
        return real_literal(std::sqrt(MELRES));
    case 8: {
        double r = num::round_half_even(MELRES);
        // Only values of the signed 64-bit range can be written as an integer.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) {
            xxxx::ERR_EXIT(36);
            return "0";
        }
        return num::int_text(static_cast<std::int64_t>(r));
    }
    case 9:
        return real_literal(std::atan(MELRES));
    case 10:
        return real_literal(std::fabs(MELRES));
    default:
        xxxx::ERR_EXIT(9);
        return {};
    }
}

// The pass loop as the rules state it, pass by pass: the reference the fast pass loop is the same
// as (see docs/fast-passes.md).
std::string plain_passes(std::string BUFFF, std::string& BUI) {
    xxxx::trim_blanks(BUFFF);
    pass::put_in_pi(BUFFF);
    // A text without "(" has no pair: the loop would end at once, and the whole text is reduced.
    if (BUFFF.find('(') == std::string::npos) {
        simple_operation(BUFFF, BUFFF);
        return BUFFF;
    }
    // The work texts of the loop keep their room from one request to the next.
    thread_local txt::GapText t;
    thread_local std::string scratch;
    t.assign(BUFFF);
    bool LAST_OPER = true;
    // Nothing right of a spliced result holds a "(": the spliced text has none, and the "(" it
    // replaced was the rightmost. So each search for the next pair starts left of the splice.
    int search_from = t.size();
    for (;;) {
        xxxx::poll_cancel();
        const int I1 = t.size();
        int J1 = 0, K1 = 0; // K1 is I1 + 1 when the "(" is never closed
        if (!xxxx::find_innermost(t, search_from, J1, K1)) break;

        // An inside without a result text goes back as it was, without its parentheses.
        const std::string_view inside = t.view(J1 + 1, K1 - 1, scratch);
        if (!simple_operation(inside, BUI)) BUI.assign(inside);

        pass::apply_name(t, J1, BUI);
        pass::apply_power(t, I1, K1, BUI);
        // A negative result absorbs the sign in front of the span: "+" goes, "-" turns it into "+".
        xxxx::merge_sign(t, J1, BUI);

        if (K1 > I1) K1 = I1;
        LAST_OPER = I1 - (K1 - J1 + 1) > 0;
        t.replace(J1, K1, BUI);
        search_from = J1 - 1;
    }

    t.copy_to(BUFFF);
    if (LAST_OPER) simple_operation(BUFFF, BUFFF);
    return BUFFF;
}

} // namespace

namespace pass {

void put_in_pi(std::string& s) {
    if (s.find("PI") != std::string::npos) s = substitute_pi(s);
}

std::string substitute_pi(const std::string& s) {
    if (s.find("PI") == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 < n && s[i] == 'P' && s[i + 1] == 'I') {
            out += PI;
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool apply_name(const txt::GapText& t, int& J1, std::string& BUI) {
    if (!name_before(t, J1)) return false;
    int JJ1 = J1 - 1;
    while (JJ1 > 0 && ABC(t.at(JJ1))) --JJ1;
    ++JJ1;
    const std::string CMDBUF = t.span(JJ1, J1 - 1);
    J1 = JJ1;
    double MELRES = 0.0;
    STRREADD(BUI, 1, txt::len(BUI), MELRES);
    BUI = apply_function(CMDNUMBER(CMDBUF), MELRES);
    return true;
}

bool apply_power(const txt::GapText& t, int I1, int& K1, std::string& BUI) {
    if (!power_after(t, I1, K1)) return false;
    const int JJ1 = K1 + 1;
    const int IJEND = scan::forw(t, I1, JJ1 + 1) - 1;
    std::string scratch;
    const double EXPO = read_or_zero(t.view(JJ1 + 1, IJEND, scratch));
    double MELRES = read_or_zero(BUI); // the base read back from its text
    if (MELRES < 0) {
        const double n = num::round_half_even(EXPO);
        if (std::fabs(n - EXPO) > 0) xxxx::ERR_EXIT(30);
        // An exponent beyond every integer range (or infinite) counts as whole and even.
        const bool even = !std::isfinite(n) || std::fmod(n, 2.0) == 0.0;
        if (even) MELRES = std::fabs(MELRES);
    }
    MELRES = YIX(MELRES, EXPO);
    BUI = real_literal(MELRES);
    K1 = IJEND; // the span to be replaced ends with the exponent
    return true;
}

} // namespace pass

std::uint16_t CMDNUMBER(const std::string& COMMAND) {
    static const char* const names[] = {"LN",  "LOG",  "TAN",   "COS",    "SIN",
                                        "EXP", "SQRT", "ROUND", "ARCTAN", "ABS"};
    const int n = txt::len(COMMAND);
    if (n < 2 || n > 6) return 65535;
    for (std::uint16_t k = 0; k < 10; ++k) {
        if (COMMAND == names[k]) return static_cast<std::uint16_t>(k + 1);
    }
    return 65535;
}

double R_TAN(double ARG) {
    return std::sin(ARG) / std::cos(ARG);
}

std::atomic<bool> fast_passes = true;

// The fast loop keeps the reductions of insides from fast::tuning::kept_from characters on. A
// shorter text has none to keep, and the plain loop, which sets nothing up, reduces it sooner.
std::string OPERATION(std::string BUFFF, std::string& BUI) {
    const bool fast =
        fast_passes && txt::len(BUFFF) >= fast::tuning::kept_from.load(std::memory_order_relaxed);
    return fast ? fast::OPERATION(std::move(BUFFF), BUI) : plain_passes(std::move(BUFFF), BUI);
}

} // namespace Rlib
