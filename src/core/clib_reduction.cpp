// SPDX-License-Identifier: GPL-3.0-or-later
// The integer operator reduction of a parenthesis-free text: power, division, multiplication,
// remainder, addition, subtraction, each class over the whole text from left to right, then the
// sum of the signed terms that the splicing leaves behind.
#include <cstdint>
#include <limits>
#include <string_view>

#include "Clib.hpp"
#include "num.hpp"

namespace Clib {

namespace {

constexpr std::int64_t INT32_LO = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t INT32_HI = std::numeric_limits<std::int32_t>::max();

// The exact result of ADD, MINUS and MULT, made in 64 bits so that it cannot overflow; outside
// the 32-bit range it is an integer overflow and counts as 0.
std::int32_t checked(std::int64_t exact) {
    if (exact < INT32_LO || exact > INT32_HI) {
        xxxx::ERR_EXIT(36);
        return 0;
    }
    return static_cast<std::int32_t>(exact);
}

} // namespace

// An operand, term, power base or exponent that the reader refuses is an error 16 and counts as 0.
std::int32_t read_or_zero(std::string_view text) {
    std::int32_t value = 0;
    if (!xxxx::parse_integer(text, value)) {
        xxxx::ERR_EXIT(16);
        value = 0;
    }
    return value;
}

std::int32_t YIX(std::int32_t I1, std::int32_t I2) {
    return power_of(I1, I2);
}

std::int32_t power_of(std::int64_t base, std::int32_t I2) {
    const std::int32_t ISI = base < 0 ? -1 : 1;
    const std::int64_t magnitude = base < 0 ? -base : base;
    std::int64_t IR = 1;
    if (magnitude <= 1) {
        // 0 and 1 keep their magnitude under any number of steps: no loop over the exponent.
        if (magnitude == 0 && I2 >= 1) IR = 0;
    } else {
        for (std::int32_t IY = 1; IY <= I2; ++IY) {
            IR *= magnitude; // at most 2^31 times at most 2^31: no 64-bit overflow
            if (IR > INT32_HI) {
                xxxx::ERR_EXIT(36);
                return 0;
            }
        }
    }
    return static_cast<std::int32_t>(ISI * IR);
}

std::int32_t MULT(std::int32_t I1, std::int32_t I2) {
    return checked(std::int64_t{I1} * std::int64_t{I2});
}

std::int32_t DIV_P(std::int32_t I1, std::int32_t I2) {
    if (I2 == 0) {
        xxxx::ERR_EXIT(33);
        return 0;
    }
    // The one quotient outside the 32-bit range.
    if (I1 == std::numeric_limits<std::int32_t>::min() && I2 == -1) {
        xxxx::ERR_EXIT(36);
        return 0;
    }
    return I1 / I2; // truncates toward zero
}

std::int32_t MQD(std::int32_t I1, std::int32_t I2) {
    if (I2 == 0) {
        xxxx::ERR_EXIT(33);
        return 0;
    }
    if (I2 == -1) return 0; // every number divides by -1 without remainder
    return I1 % I2;         // the sign of the dividend
}

std::int32_t ADD(std::int32_t I1, std::int32_t I2) {
    return checked(std::int64_t{I1} + std::int64_t{I2});
}

std::int32_t MINUS(std::int32_t I1, std::int32_t I2) {
    return checked(std::int64_t{I1} - std::int64_t{I2});
}

// DOOPER from in into out, as a stream: out holds the text left of the scan (what the class has
// written so far) and the rest of in is the text right of it. The left operand of an operator
// ends out, its right operand follows in in. A spliced result holds no operator after its first
// character, so going on behind the right operand is going on where the scan resumes (behind the
// first character of the result): a whole class costs one sweep, however many operators it has.
void dooper(std::string_view in, std::string& out, char OPER, STRFUNC FUNC) {
    using txt::at;
    out.clear();
    const int n = txt::len(in);
    if (n == 0) return;
    out.push_back(in[0]); // an operator in position 1 has no left operand and is never applied
    int i = 2;            // the position in `in` that the scan has reached (IPOS)
    // The text from the scan on is the rest of in, so its last position is the text's (BLEN).
    while (i < n) {
        // The characters up to the next operator go over as they are.
        const std::size_t next = in.find(OPER, static_cast<std::size_t>(i - 1));
        if (next == std::string_view::npos || static_cast<int>(next) + 1 >= n) break;
        out.append(txt::span_view(in, i, static_cast<int>(next)));
        i = static_cast<int>(next) + 1;
        // Left operand: blanks, then the characters of an integer literal, then one sign.
        int p = txt::len(out);
        while (p > 0 && at(out, p) == ' ') --p;
        while (p > 0 && xxxx::TAL_SET(at(out, p))) --p;
        if (p > 0 && txt::is_sign(at(out, p))) --p;
        const int ISTART = p + 1;
        // Right operand: blanks, one sign unless it stands last, then the literal.
        int q = i + 1;
        while (q <= n && at(in, q) == ' ') ++q;
        if (q < n && txt::is_sign(at(in, q))) ++q;
        while (q <= n && xxxx::TAL_SET(at(in, q))) ++q;
        const int IEND = q - 1;

        std::int32_t I1 = read_or_zero(txt::span_view(out, ISTART, txt::len(out)));
        const std::int32_t I2 = read_or_zero(txt::span_view(in, i + 1, IEND));
        I1 = FUNC(I1, I2);
        const num::IntText IBU = num::int_chars(I1); // STRWRITE's text: no blanks to trim
        out.resize(static_cast<std::size_t>(ISTART - 1));
        // The left operand took the sign in front of it: a result that is not negative must
        // stay separated from the literal before it ('2+3*4' gives '2+12', not '212').
        if (xxxx::TAL_SET(IBU.s[0]) && ISTART > 1 && xxxx::TAL_SET(at(out, ISTART - 1))) out.push_back('+');
        out.append(IBU.view());
        i = IEND + 1;
    }
    out.append(txt::slice_view(in, i, n - i + 1));
}

std::string DOOPER(std::string I_BUFF, char OPER, STRFUNC FUNC) {
    std::string out;
    dooper(I_BUFF, out, OPER, FUNC);
    return out;
}

namespace {

// One operator class over the text; spare receives the rewritten text and swaps with it. A text
// without the operator after its first position stays as it is.
void apply_class(std::string& s, std::string& spare, char OPER, STRFUNC FUNC) {
    if (s.find(OPER, 1) == std::string::npos) return;
    dooper(s, spare, OPER, FUNC);
    s.swap(spare);
}

} // namespace

void simple_operation(std::string& s, std::string& spare) {
    xxxx::trim_blanks(s);
    int I_S1 = txt::len(s);
    if (I_S1 == 0) {
        // Nothing to reduce, and no last character to look at: the result is the empty text.
        xxxx::ERR_EXIT(17);
        return;
    }
    if (!xxxx::TAL_SET(txt::at(s, I_S1))) xxxx::ERR_EXIT(18);

    // The start rule: a leading "+" goes, a leading "-" becomes a subtraction from 0.
    const char first = txt::at(s, 1);
    if (first == '+') {
        xxxx::STRDELETE(s, 1, 1);
    } else if (first == '-') {
        xxxx::STRINSERT("0", s, 1);
    } else if (!xxxx::TAL_SET(first)) {
        xxxx::ERR_EXIT(19);
    }

    I_S1 = txt::len(s);
    for (int i = 1; i <= I_S1; ++i) {
        if (!LEGAL_CHARS(txt::at(s, i))) xxxx::ERR_EXIT(20);
    }

    apply_class(s, spare, '^', YIX);
    apply_class(s, spare, '/', DIV_P);
    apply_class(s, spare, '*', MULT);
    apply_class(s, spare, '\\', MQD);
    apply_class(s, spare, '+', ADD);
    apply_class(s, spare, '-', MINUS);

    // The summation of the signed terms. Each term runs up to the next character outside
    // TAL_SET, which begins the following term; the first term always holds position 1.
    std::int32_t I_SUM = 0;
    FJERN_BLANKE(s, I_S1);
    int I_S2 = 2, I_S3 = 1;
    do {
        while (I_S2 <= I_S1 && xxxx::TAL_SET(txt::at(s, I_S2))) ++I_S2;
        const std::int32_t I_LED = read_or_zero(txt::span_view(s, I_S3, I_S2 - 1)); // SOBUFF
        const std::int64_t sum = std::int64_t{I_SUM} + std::int64_t{I_LED};
        if (sum < INT32_LO || sum > INT32_HI) {
            // The sum has left the 32-bit range: no later term can make it right.
            xxxx::ERR_EXIT(36);
            s.assign(1, '0');
            return;
        }
        I_SUM = static_cast<std::int32_t>(sum);
        I_S3 = I_S2;
        I_S2 = I_S2 + 1;
    } while (I_S2 <= I_S1);
    s.assign(num::int_chars(I_SUM).view()); // STRWRITE's text: no blanks to trim
}

std::string SIMPLE_OPERATION(std::string SIM_EXPRES) {
    std::string spare;
    simple_operation(SIM_EXPRES, spare);
    return SIM_EXPRES;
}

} // namespace Clib
