// SPDX-License-Identifier: GPL-3.0-or-later
// The integer operator reduction of a parenthesis-free text: power, division, multiplication,
// remainder, addition, subtraction, each class over the whole text from left to right, then the
// sum of the signed terms that the splicing leaves behind.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "Clib.hpp"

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
    if (xxxx::plain_decimal(text, value)) return value; // most operands: a bare decimal number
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

namespace {

// read_or_zero with the common literal read in place, without a call.
inline std::int32_t operand_value(std::string_view text) {
    std::int32_t value = 0;
    return xxxx::plain_decimal(text, value) ? value : read_or_zero(text);
}

// The longest text a splice writes: "+" and '-2147483648'. A splice replaces at least the
// operator, so it lengthens the text by at most this less one.
constexpr std::size_t kLongestSplice = 12;

} // namespace

// DOOPER from in into out, as a stream: out holds the text left of the scan (what the class has
// written so far) and the rest of in is the text right of it. The left operand of an operator
// ends out, its right operand follows in in. A spliced result holds no operator after its first
// character, so going on behind the right operand is going on where the scan resumes (behind the
// first character of the result): a whole class costs one sweep, however many operators it has.
// The scan walks in with pointers: `scan` is IPOS and `last` the last position of the text (BLEN);
// out is written through `w`, with room kept ahead for the rest of in and one more splice.
void dooper(std::string_view in, std::string& out, char OPER, STRFUNC FUNC) {
    if (in.empty()) {
        out.clear();
        return;
    }
    const char* scan = in.data();
    const char* const end = scan + in.size();
    const char* const last = end - 1;
    if (out.size() < in.size() + kLongestSplice) out.resize(in.size() + kLongestSplice);
    char* w = out.data();
    *w++ = *scan++; // an operator in position 1 has no left operand and is never applied
    // An operator in the last position is never applied either: the search stops before it.
    while (scan < last) {
        const auto* op =
            static_cast<const char*>(std::memchr(scan, OPER, static_cast<std::size_t>(last - scan)));
        if (op == nullptr) break;
        const auto written = static_cast<std::size_t>(w - out.data());
        const std::size_t need = written + static_cast<std::size_t>(end - scan) + kLongestSplice;
        if (out.size() < need) {
            out.resize(std::max(need, 2 * out.size()));
            w = out.data() + written;
        }
        char* const base = out.data();
        std::memcpy(w, scan, static_cast<std::size_t>(op - scan)); // the characters up to the operator
        w += op - scan;
        // Left operand: blanks, then the characters of an integer literal, then one sign.
        char* left = w;
        while (left > base && left[-1] == ' ') --left;
        while (left > base && xxxx::TAL_SET(left[-1])) --left;
        if (left > base && txt::is_sign(left[-1])) --left;
        // Right operand: blanks, one sign unless it stands last, then the literal.
        const char* q = op + 1;
        while (q < end && *q == ' ') ++q;
        if (q < last && txt::is_sign(*q)) ++q;
        while (q < end && xxxx::TAL_SET(*q)) ++q;

        std::int32_t I1 = operand_value(std::string_view(left, static_cast<std::size_t>(w - left)));
        const std::int32_t I2 = operand_value(std::string_view(op + 1, static_cast<std::size_t>(q - op - 1)));
        I1 = FUNC(I1, I2);
        w = left; // the text left of ISTART stays
        // The left operand took the sign in front of it: a result that is not negative must
        // stay separated from the literal before it ('2+3*4' gives '2+12', not '212').
        if (I1 >= 0 && left > base && xxxx::TAL_SET(left[-1])) *w++ = '+';
        w = std::to_chars(w, w + (kLongestSplice - 1), I1).ptr; // STRWRITE's text, no blanks to trim
        scan = q;
    }
    const auto written = static_cast<std::size_t>(w - out.data());
    std::memcpy(w, scan, static_cast<std::size_t>(end - scan)); // room kept: see above
    out.resize(written + static_cast<std::size_t>(end - scan));
}

std::string DOOPER(std::string I_BUFF, char OPER, STRFUNC FUNC) {
    std::string out;
    dooper(I_BUFF, out, OPER, FUNC);
    return out;
}

namespace {

// The classes in their order of evaluation.
struct OperatorClass {
    char OPER;
    STRFUNC FUNC;
};
constexpr OperatorClass kClasses[] = {{'^', YIX},  {'/', DIV_P}, {'*', MULT},
                                      {'\\', MQD}, {'+', ADD},   {'-', MINUS}};
constexpr std::size_t kClassCount = sizeof kClasses / sizeof kClasses[0];

// What the sweep before the classes notes of each character: whether it is one of LEGAL_CHARS,
// and for an operator the bit of its class (by class index) in a mask of the classes a text holds.
constexpr unsigned kLegal = 1U << kClassCount;
constexpr std::array<unsigned char, 256> kCharInfo = [] {
    std::array<unsigned char, 256> info{};
    for (std::size_t c = 0; c < info.size(); ++c)
        info[c] = LEGAL_CHARS(static_cast<char>(c)) ? static_cast<unsigned char>(kLegal) : 0;
    for (std::size_t k = 0; k < kClassCount; ++k)
        info[static_cast<unsigned char>(kClasses[k].OPER)] |= static_cast<unsigned char>(1U << k);
    return info;
}();
// A splice writes digits and signs only: "^", "/", "*" and "\" never appear in a text that did
// not hold them, while "+" and "-" may.
static_assert(kClasses[4].OPER == '+' && kClasses[5].OPER == '-');
constexpr unsigned kSplicedSigns = (1U << 4) | (1U << 5);

// The decimal text of a value, as STRWRITE writes it from an empty text: no blanks to trim.
void assign_decimal(std::string& s, std::int32_t value) {
    char text[12]; // '-2147483648' at the longest
    s.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
}

} // namespace

void simple_operation(std::string& s, std::string& spare) {
    xxxx::trim_blanks(s);
    if (s.empty()) {
        // Nothing to reduce, and no last character to look at: the result is the empty text.
        xxxx::ERR_EXIT(17);
        return;
    }
    if (!xxxx::TAL_SET(s.back())) xxxx::ERR_EXIT(18);

    // The start rule: a leading "+" goes, a leading "-" becomes a subtraction from 0.
    const char first = s.front();
    if (first == '+') {
        xxxx::STRDELETE(s, 1, 1);
    } else if (first == '-') {
        xxxx::STRINSERT("0", s, 1);
    } else if (!xxxx::TAL_SET(first)) {
        xxxx::ERR_EXIT(19);
    }

    // Each character outside LEGAL_CHARS is an error 20; the same sweep notes the operators.
    unsigned present = kSplicedSigns, common = kLegal; // the bits every character has
    for (const char c : s) {
        const unsigned info = kCharInfo[static_cast<unsigned char>(c)];
        common &= info;
        present |= info;
    }
    const bool all_legal = (common & kLegal) != 0;
    // One report for all of them: reporting error 20 again leaves the same status.
    if (!all_legal) xxxx::ERR_EXIT(20);

    // One class after the other over the whole text, each written from one of the two texts into
    // the other. A text without the operator after its first position stays as it is.
    std::string* current = &s;
    std::string* other = &spare;
    for (std::size_t k = 0; k < kClassCount; ++k) {
        const OperatorClass& c = kClasses[k];
        if ((present & (1U << k)) == 0 || current->find(c.OPER, 1) == std::string::npos) continue;
        dooper(*current, *other, c.OPER, c.FUNC);
        std::swap(current, other);
    }
    std::string& reduced = *current; // the result is written into s at the end

    // The summation of the signed terms. Each term runs up to the next character outside
    // TAL_SET, which begins the following term; the first term always holds position 1.
    // I_S2 and I_S3 are counted from 0 here.
    std::int32_t I_SUM = 0;
    int I_S1 = txt::len(reduced);
    // A blank is not one of LEGAL_CHARS and a splice writes none: only a text that held an
    // illegal character can hold a blank to remove.
    if (!all_legal) FJERN_BLANKE(reduced, I_S1);
    const std::string_view text(reduced);
    const auto n = static_cast<std::size_t>(I_S1);
    std::size_t I_S2 = 1, I_S3 = 0;
    do {
        while (I_S2 < n && xxxx::TAL_SET(text[I_S2])) ++I_S2;
        const std::int32_t I_LED = operand_value(text.substr(I_S3, I_S2 - I_S3)); // SOBUFF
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
    } while (I_S2 < n);
    assign_decimal(s, I_SUM);
}

std::string SIMPLE_OPERATION(std::string SIM_EXPRES) {
    std::string spare;
    simple_operation(SIM_EXPRES, spare);
    return SIM_EXPRES;
}

} // namespace Clib
