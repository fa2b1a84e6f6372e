// SPDX-License-Identifier: GPL-3.0-or-later
// The integer evaluator's entry and normalisation. The output radix is not looked for here: the
// real evaluator's normalisation has just set BIT_HEX_OCT for the same text.
#include <cstddef>
#include <string>
#include <utility>

#include "Clib.hpp"

namespace Clib {

namespace {

// The position of the last c among positions 2 to IL1 - 1, scanning backwards from IL1 - 1, or 0.
int last_inner(const std::string& s, int IL1, char c) {
    for (int p = IL1 - 1; p >= 2; --p) {
        if (txt::at(s, p) == c) return p;
    }
    return 0;
}

bool is_radix_letter(char c) {
    return c == 'B' || c == 'b' || c == 'H' || c == 'h' || c == 'O' || c == 'o';
}

// The unit's working texts. They live from call to call (one pair per thread), so that each call
// writes into the room the earlier ones left and a calculation allocates nothing for them.
thread_local std::string R_BUFFER;
thread_local std::string P_BUFF;

} // namespace

void CONV_TO_UPPER_CASE(std::string& LIN_TO_CONV) {
    // Written without a branch, so that the compiler can convert many characters at a time.
    char* const text = LIN_TO_CONV.data();
    const std::size_t n = LIN_TO_CONV.size();
    for (std::size_t k = 0; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        const bool lower = static_cast<unsigned char>(c - 'a') < 26; // "a" to "z" only
        text[k] = static_cast<char>(lower ? c - 32 : c);
    }
}

void INIT_EXP(std::string& BUFF, int& IL1) {
    IL1 = txt::len(BUFF);
    // The characters the steps look for, in one scan: a step whose character the text does not
    // hold would leave it as it is, and is passed over. No step makes one of them appear for a
    // later step but "**" and "MOD", which leave blanks.
    constexpr txt::CharBits kLookedFor{"#,*M )"};
    const unsigned held = kLookedFor.occurring(BUFF);
    const bool hash = (held & 1) != 0, comma = (held & 2) != 0, star = (held & 4) != 0, m = (held & 8) != 0,
               blank = (held & 16) != 0, close = (held & 32) != 0;

    // Everything from the last "#" on goes: a radix request, a quiet marker, or anything else.
    // A "#" in the last position stays; a two-character text has only position 1 to examine.
    int p = !hash ? 0 : IL1 == 2 ? (txt::at(BUFF, 1) == '#' ? 1 : 0) : last_inner(BUFF, IL1, '#');
    if (p != 0) {
        BUFF.erase(static_cast<std::size_t>(p - 1));
        IL1 = p - 1;
    }

    // A radix letter after the last comma is a radix request too; the letter selects nothing.
    p = comma ? last_inner(BUFF, IL1, ',') : 0;
    if (p != 0 && is_radix_letter(txt::at(BUFF, p + 1))) {
        BUFF.erase(static_cast<std::size_t>(p - 1));
        IL1 = p - 1;
    }

    if (star) xxxx::replace_power_pairs(BUFF, IL1);

    // Only the upper-case word counts: the text has been upper-cased already.
    for (std::size_t k = m ? BUFF.find("MOD") : std::string::npos;
         k != std::string::npos && static_cast<int>(k) + 3 <= IL1; k = BUFF.find("MOD", k + 3)) {
        BUFF.replace(k, 3, "\\  ");
    }

    // A comma is never a decimal point in an integer expression: '1,000' is 1000.
    if (blank || star || m) CHR_ERASE(BUFF, ' ', IL1);
    if (comma) CHR_ERASE(BUFF, ',', IL1);

    xxxx::merge_sign_pairs(BUFF, IL1);
    if (close) xxxx::insert_implicit_products(BUFF, IL1); // it looks for ")(" only
}

void MAINCALC(std::string INP, std::string& OUTP, std::string& FMES, std::int32_t& ERR) {
    xxxx::FEJL.clear();
    xxxx::ERR_OCC = false;
    R_BUFFER.assign(INP);
    xxxx::trim_blanks(R_BUFFER);

    // A text longer than a position can count is refused before anything else.
    if (R_BUFFER.size() > xxxx::MAX_TEXT) {
        xxxx::ERR_EXIT(39);
        OUTP.clear();
        FMES = xxxx::FEJL;
        ERR = -1;
        return;
    }

    const int ILLE = txt::len(R_BUFFER);
    if (ILLE == 0) xxxx::ERR_EXIT(17);
    // Percentages are a feature of the real evaluator only: one error 20 for each "%".
    for (std::size_t I_LOOP = R_BUFFER.find('%'); I_LOOP != std::string::npos;
         I_LOOP = R_BUFFER.find('%', I_LOOP + 1))
        xxxx::ERR_EXIT(20);

    // Upper case first: the "MOD" rule of the normalisation looks for upper-case letters only.
    if (!xxxx::ERR_OCC) CONV_TO_UPPER_CASE(R_BUFFER);
    if (!xxxx::ERR_OCC) {
        int I_LOOP = 0;
        INIT_EXP(R_BUFFER, I_LOOP);
    }
    if (!xxxx::ERR_OCC) R_BUFFER = OPERATION(std::move(R_BUFFER), P_BUFF);
    if (xxxx::BIT_HEX_OCT != 0) xxxx::CONVERT_EXPRESSION(R_BUFFER);

    OUTP = R_BUFFER;
    FMES = xxxx::FEJL;
    ERR = xxxx::ERR_OCC ? -1 : 0;
}

} // namespace Clib
