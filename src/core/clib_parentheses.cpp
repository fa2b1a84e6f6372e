// The integer parentheses: the innermost pair is evaluated pass after pass, with a power after
// its ")", and the result spliced back in its place, until no "(" is left; what remains is then
// reduced once more unless the last splice replaced the whole text.
#include <algorithm>
#include <limits>

#include "Clib.hpp"

namespace Clib {

namespace {

// A power operand or base that the reader refuses is an error 16 and counts as 0.
std::int32_t read_or_zero(std::string text) {
    std::int32_t value = 0;
    if (!xxxx::READ_INTEGER(text, value)) {
        xxxx::ERR_EXIT(16);
        value = 0;
    }
    return value;
}

} // namespace

std::string OPERATION(std::string BUFFF, std::string& BUI) {
    txt::GapText t(xxxx::STRLTRIM(xxxx::STRRTRIM(BUFFF)));
    bool LAST_OPER = true;
    // Nothing right of a spliced result holds a "(": the spliced text has none, and the "(" it
    // replaced was the rightmost. So each search for the next pair starts left of the splice.
    int search_from = t.size();
    for (;;) {
        const int I1 = t.size();
        int J1 = std::min(search_from, I1);
        while (J1 > 0 && t.at(J1) != '(') --J1;
        if (J1 == 0) break;
        int K1 = J1 + 1;
        while (K1 <= I1 && t.at(K1) != ')') ++K1; // I1 + 1 when the "(" is never closed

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
        if (txt::len(BUI) > 1 && BUI[0] == '-') {
            int q = J1 - 1;
            while (q > 0 && t.at(q) == ' ') --q;
            if (q == 0) {
                J1 = 1;
            } else if (t.at(q) == '+') {
                J1 = q;
            } else if (t.at(q) == '-') {
                J1 = q;
                BUI[0] = '+';
            } else {
                J1 = q + 1;
            }
        }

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
