// The integer parentheses: the innermost pair is evaluated pass after pass, with a power after
// its ")", and the result spliced back in its place, until no "(" is left; what remains is then
// reduced once more unless the last splice replaced the whole text.
#include <algorithm>
#include <limits>

#include "Clib.hpp"

namespace Clib {


std::string OPERATION(std::string BUFFF, std::string& BUI) {
    txt::GapText t(xxxx::STRLTRIM(xxxx::STRRTRIM(BUFFF)));
    bool LAST_OPER = true;
    // Nothing right of a spliced result holds a "(": the spliced text has none, and the "(" it
    // replaced was the rightmost. So each search for the next pair starts left of the splice.
    int search_from = t.size();
    for (;;) {
        const int I1 = t.size();
        int J1 = 0, K1 = 0; // K1 is I1 + 1 when the "(" is never closed
        if (!xxxx::find_innermost(t, search_from, J1, K1)) break;

        BUI = SIMPLE_OPERATION(t.span(J1 + 1, K1 - 1));

        int JJ1 = K1 + 1;
        if (JJ1 < I1 && t.at(JJ1) == '^') {
            // The exponent: an optional sign, then the longest run of integer literal characters.
            int IJEND = JJ1 + 1;
            if (txt::is_sign(t.at(IJEND))) ++IJEND;
            while (IJEND <= I1 && xxxx::TAL_SET(t.at(IJEND))) ++IJEND;
            --IJEND;
            const std::string CMDBUF = t.span(JJ1 + 1, IJEND);
            const std::int32_t EXPO = read_or_zero(CMDBUF);
            std::int32_t MELRES = read_or_zero(BUI);
            // An even power of a negative base is positive; YIX carries the sign of its base.
            // The most negative value has no positive counterpart and stays as it is.
            if (MELRES < 0 && EXPO % 2 == 0 && MELRES != std::numeric_limits<std::int32_t>::min()) MELRES = -MELRES;
            MELRES = YIX(MELRES, EXPO);
            BUI.clear();
            STRWRITE(BUI, 1, JJ1, MELRES);
            BUI = xxxx::STRLTRIM(xxxx::STRRTRIM(BUI));
            K1 = IJEND; // the span to be replaced ends with the exponent
        }

        // A negative result absorbs the sign in front of the "(": "+" goes, "-" turns it into "+".
        xxxx::merge_sign(t, J1, BUI);

        if (K1 > I1) K1 = I1;
        LAST_OPER = I1 - (K1 - J1 + 1) > 0;
        t.replace(J1, K1, BUI);
        search_from = J1 - 1;
    }

    std::string text = t.str();
    if (LAST_OPER) text = SIMPLE_OPERATION(text);
    return text;
}

} // namespace Clib
