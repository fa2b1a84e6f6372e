// SPDX-License-Identifier: GPL-3.0-or-later
// The operator reduction of a parenthesis-free text: power, division, multiplication, each
// class over the whole text from left to right, then the sum of the signed terms.
#include <array>
#include <cmath>

#include "Rlib.hpp"
#include "rlib_scan.hpp"

namespace Rlib {

int BACKSEARCH(const std::string& SIM_EX, int /*SIML*/, int SIMS) {
    return scan::back(SIM_EX, SIMS);
}

int FORWSEARCH(const std::string& SIM_EX, int SIM_LEN, int SIM_START) {
    return scan::forw(SIM_EX, SIM_LEN, SIM_START);
}

double YIX(double I1, double I2) {
    constexpr double UNDERFL = -88.7, OVERFL = 88.7;
    const double SIG = I1 < 0 ? -1.0 : 1.0;
    if (I1 == 0) return 0.0;
    const double RES = std::log(std::fabs(I1)) * I2;
    if (RES < UNDERFL) xxxx::ERR_EXIT(31);
    if (RES > OVERFL) xxxx::ERR_EXIT(32);
    return SIG * std::exp(RES);
}

double MULT(double I1, double I2) {
    return I1 * I2;
}

double DIV_P(double I1, double I2) {
    if (I2 == 0) {
        xxxx::ERR_EXIT(33);
        return 0.0;
    }
    return I1 / I2;
}

std::size_t apply_operator(std::string_view left, std::string_view right, STRFUNC FUNC, char* out) {
    double I1 = 0.0, I2 = 0.0;
    if (!parse_real(left, I1)) {
        xxxx::ERR_EXIT(16);
        I1 = 0.0;
    }
    if (!parse_real(right, I2)) {
        xxxx::ERR_EXIT(16);
        I2 = 0.0;
    }
    return write_real_literal(FUNC(I1, I2), out);
}

namespace {

// DOOPER of the text in (trimmed first), written into out. The text is rewritten left to right:
// `out` holds what the class has written so far, the rest of `in` is still to be scanned. Each
// operator takes the literal that ends `out` and the literal that follows it in `in`, and the
// literal of its result ends `out` again, so that it becomes the left operand of the next
// operator of the class.
void dooper_into(std::string_view untrimmed, char OPER, STRFUNC FUNC, std::string& out) {
    const std::string_view in = txt::trimmed(untrimmed);
    out.clear();
    if (in.empty()) return;
    const int BLEN = txt::len(in);
    out.reserve(in.size() + 32);
    out.push_back(in[0]); // the character in position 1 is never taken for the operator
    int IPOS = 2;
    while (IPOS < BLEN) { // an operator in the last position is never applied
        // The characters up to the next operator go over as they are; a text without one is
        // copied whole below.
        const std::size_t next = in.find(OPER, static_cast<std::size_t>(IPOS - 1));
        if (next == std::string_view::npos || static_cast<int>(next) + 1 >= BLEN) break;
        out.append(in.substr(static_cast<std::size_t>(IPOS - 1), next - static_cast<std::size_t>(IPOS - 1)));
        IPOS = static_cast<int>(next) + 1;
        const int ISTART = scan::back(out, txt::len(out)) + 1;
        const int IEND = scan::forw(in, BLEN, IPOS + 1) - 1;
        char IBU[kRealLiteralSize];
        const std::size_t n = apply_operator(
            std::string_view(out).substr(static_cast<std::size_t>(ISTART - 1)),
            in.substr(static_cast<std::size_t>(IPOS), static_cast<std::size_t>(IEND - IPOS)), FUNC, IBU);
        // The left operand took the sign in front of it: a non-negative result must stay
        // separated from the digits before it ('2-3*4' gives '2+1.2E+001', not '21.2E+001').
        const bool plus = TAL_SET(IBU[0]) && ISTART > 1 && TAL_SET(txt::at(out, ISTART - 1));
        out.resize(static_cast<std::size_t>(ISTART - 1));
        if (plus) out.push_back('+');
        out.append(IBU, n);
        IPOS = IEND + 1;
    }
    if (IPOS <= BLEN) out.append(in.substr(static_cast<std::size_t>(IPOS - 1)));
}

} // namespace

std::string DOOPER(std::string I_BUFF, char OPER, STRFUNC FUNC) {
    std::string out;
    dooper_into(I_BUFF, OPER, FUNC, out);
    return out;
}

namespace {

// What the reduction asks of a character, in one lookup: whether it is one of LEGAL_CHARS, and
// which operator it is.
constexpr unsigned kLegal = 1, kPower = 2, kDivision = 4, kProduct = 8;
constexpr std::array<unsigned char, 256> kCharInfo = [] {
    std::array<unsigned char, 256> info{};
    for (std::size_t c = 0; c < info.size(); ++c) info[c] = LEGAL_CHARS(static_cast<char>(c)) ? kLegal : 0;
    info['^'] |= kPower;
    info['/'] |= kDivision;
    info['*'] |= kProduct;
    return info;
}();

} // namespace

bool simple_operation(std::string_view text, std::string& out) {
    const std::string_view s = txt::trimmed(text);
    if (s.empty()) xxxx::ERR_EXIT(17);
    unsigned present = 0;
    for (char c : s) {
        const unsigned info = kCharInfo[static_cast<unsigned char>(c)];
        if ((info & kLegal) == 0) {
            xxxx::ERR_EXIT(20);
            return false;
        }
        present |= info;
    }
    const bool has_power = (present & kPower) != 0, has_division = (present & kDivision) != 0,
               has_product = (present & kProduct) != 0;
    // The three classes in turn, each from one work text into the other. A class whose operator
    // does not occur leaves the text as it is (it holds no blank to trim), so it is passed over;
    // the classes before it write no operator character.
    thread_local std::string work[2];
    std::string_view now = s;
    int next = 0;
    const auto apply_class = [&](bool occurs, char OPER, STRFUNC FUNC) {
        if (!occurs) return;
        dooper_into(now, OPER, FUNC, work[next]);
        now = work[next];
        next = 1 - next;
    };
    apply_class(has_power, '^', YIX);
    apply_class(has_division, '/', DIV_P);
    apply_class(has_product, '*', MULT);

    double I_SUM = 0.0, I_LED = 0.0;
    const int I_S1 = txt::len(now);
    int I_S2 = 1, I_S3 = 1;
    do {
        I_S2 = scan::forw(now, I_S1, I_S2);
        if (!parse_real(now.substr(static_cast<std::size_t>(I_S3 - 1), static_cast<std::size_t>(I_S2 - I_S3)),
                        I_LED))
            return false;
        I_SUM = I_SUM + I_LED;
        I_S3 = I_S2;     // the character that ended the term: the sign of the next one
        I_S2 = I_S2 + 1; // the next term is searched behind that sign
    } while (I_S2 <= I_S1);
    char literal[kRealLiteralSize];
    out.assign(literal, write_real_literal(I_SUM, literal));
    return true;
}

std::optional<std::string> SIMPLE_OPERATION(std::string SIM_EXPRES) {
    std::string result;
    if (!simple_operation(SIM_EXPRES, result)) return std::nullopt;
    return result;
}

} // namespace Rlib
