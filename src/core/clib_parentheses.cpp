// SPDX-License-Identifier: GPL-3.0-or-later
// The integer parentheses: the innermost pair is evaluated pass after pass, with a power after
// its ")", and the result spliced back in its place, until no "(" is left; what remains is then
// reduced once more unless the last splice replaced the whole text.
#include <cstdint>
#include <string_view>

#include "Clib.hpp"

namespace Clib {

namespace {

// Work texts of the reductions, reused pass after pass and call after call (one pair per thread).
thread_local std::string spare;
thread_local std::string scratch;

} // namespace

std::string OPERATION(std::string BUFFF, std::string& BUI) {
    xxxx::trim_blanks(BUFFF);
    if (BUFFF.find('(') == std::string::npos) {
        // No pair to find: the one pass finds none, and the whole text is the final evaluation.
        xxxx::poll_cancel();
        simple_operation(BUFFF, spare);
        return BUFFF;
    }
    txt::GapText t(BUFFF);
    bool LAST_OPER = true;
    // Nothing right of a spliced result holds a "(": the spliced text has none, and the "(" it
    // replaced was the rightmost. So each search for the next pair starts left of the splice.
    int search_from = t.size();
    for (;;) {
        xxxx::poll_cancel();
        const int I1 = t.size();
        int J1 = 0, K1 = 0; // K1 is I1 + 1 when the "(" is never closed
        if (!xxxx::find_innermost(t, search_from, J1, K1)) break;

        BUI.assign(t.view(J1 + 1, K1 - 1, scratch));
        simple_operation(BUI, spare);

        int JJ1 = K1 + 1;
        if (JJ1 < I1 && t.at(JJ1) == '^') {
            // The exponent: an optional sign, then the longest run of integer literal characters.
            int IJEND = JJ1 + 1;
            if (txt::is_sign(t.at(IJEND))) ++IJEND;
            while (IJEND <= I1 && xxxx::TAL_SET(t.at(IJEND))) ++IJEND;
            --IJEND;
            const std::string_view CMDBUF = t.view(JJ1 + 1, IJEND, scratch);
            const std::int32_t EXPO = read_or_zero(CMDBUF);
            // An even power of a negative base is positive; YIX carries the sign of its base. The
            // base is made positive in 64 bits, where -2147483648 has its counterpart: its even
            // powers are 1 for an exponent below 1 and an overflow otherwise.
            std::int64_t base = read_or_zero(BUI);
            if (base < 0 && EXPO % 2 == 0) base = -base;
            const std::int32_t MELRES = power_of(base, EXPO);
            BUI.clear();
            STRWRITE(BUI, 1, JJ1, MELRES);
            xxxx::trim_blanks(BUI);
            K1 = IJEND; // the span to be replaced ends with the exponent
        }

        // A negative result absorbs the sign in front of the "(": "+" goes, "-" turns it into "+".
        xxxx::merge_sign(t, J1, BUI);

        if (K1 > I1) K1 = I1;
        LAST_OPER = I1 - (K1 - J1 + 1) > 0;
        t.replace(J1, K1, BUI);
        search_from = J1 - 1;
    }

    // A sign merge that turned the result's "-" into "+" over the whole text leaves a "+" in front:
    // the final evaluation runs then too, so that an integer result never holds a "+" and never
    // leaves the 32-bit range ('+2147483648' fails as typed).
    BUFFF.assign(t.gather(1, t.size()));
    if (LAST_OPER || txt::at(BUFFF, 1) == '+') simple_operation(BUFFF, spare);
    return BUFFF;
}

} // namespace Clib
