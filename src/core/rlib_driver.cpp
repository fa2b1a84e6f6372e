// SPDX-License-Identifier: GPL-3.0-or-later
// The real evaluator's entry and normalisation.
#include <algorithm>
#include <string_view>
#include <utility>

#include "Rlib.hpp"

namespace Rlib {

namespace {

// The position of the last "#" among positions 2 to IL1 - 1, or 0.
int last_hash(std::string_view s, int IL1) {
    for (int p = IL1 - 1; p >= 2; --p) {
        if (txt::at(s, p) == '#') return p;
    }
    return 0;
}

// Replaces each "%" by "*1.0/100.0". The replacements are made pass after pass, each pass up to
// the length the text had at its start, until no "%" is left; since the replacement holds no "%",
// the passes together replace every "%" once, and that is done here in one sweep.
void expand_percent(std::string& s) {
    if (s.find('%') == std::string::npos) return;
    std::string out;
    out.reserve(s.size() + 9 * static_cast<std::size_t>(std::count(s.begin(), s.end(), '%')));
    for (char c : s) {
        if (c == '%') {
            out += "*1.0/100.0";
        } else {
            out += c;
        }
    }
    s = std::move(out);
}

// The quiet marker and the radix request at the end of the text: the length that cutting them off
// leaves, and the radix requested (0 for none).
struct Markers {
    int IL1;
    std::uint16_t radix;
};

Markers find_markers(std::string_view BUFF) {
    int IL1 = txt::len(BUFF);
    if (BUFF.find('#') == std::string_view::npos) return {IL1, 0}; // no marker, no request

    // A quiet marker "#Q" drops itself and what follows.
    int p = last_hash(BUFF, IL1);
    if (p != 0 && (txt::at(BUFF, p + 1) == 'Q' || txt::at(BUFF, p + 1) == 'q')) IL1 = p - 1;

    // The radix request: only the last "#" counts.
    p = last_hash(BUFF, IL1);
    const char letter = p != 0 ? txt::at(BUFF, p + 1) : '\0';
    std::uint16_t radix = 0;
    if (letter == 'B' || letter == 'b') radix = 1;
    if (letter == 'O' || letter == 'o') radix = 2;
    if (letter == 'H' || letter == 'h') radix = 3;
    if (radix != 0) IL1 = p - 1;
    return {IL1, radix};
}

// Cuts the markers off and returns the radix requested.
std::uint16_t cut_markers(std::string& BUFF, int& IL1) {
    const Markers m = find_markers(BUFF);
    IL1 = m.IL1;
    BUFF.resize(static_cast<std::size_t>(IL1));
    return m.radix;
}

} // namespace

void INIT_EXP(std::string& BUFF, int& IL1) {
    // The characters the steps look for, in one scan: a step whose character the text does not
    // hold would leave it as it is, and is passed over. No step makes one of them appear for a
    // later step but "**", which leaves blanks.
    constexpr txt::CharBits kLookedFor{"#* %)"};
    const unsigned held = kLookedFor.occurring(BUFF);
    const bool hash = (held & 1) != 0, star = (held & 2) != 0, blank = (held & 4) != 0,
               percent = (held & 8) != 0, close = (held & 16) != 0;

    IL1 = txt::len(BUFF);
    xxxx::BIT_HEX_OCT = hash ? cut_markers(BUFF, IL1) : 0;

    if (star) xxxx::replace_power_pairs(BUFF, IL1);

    if (blank || star) CHR_ERASE(BUFF, ' ', IL1);
    if (hash) CHR_ERASE(BUFF, '#', IL1);

    if (percent) expand_percent(BUFF);

    xxxx::merge_sign_pairs(BUFF, IL1);
    if (close) xxxx::insert_implicit_products(BUFF, IL1); // it looks for ")(" only
}

void CONV_TO_UPPER_CASE(std::string& LIN_TO_CONV) {
    for (char& c : LIN_TO_CONV) { // without branches, so that the loop runs over many characters at once
        const bool lower = static_cast<unsigned char>(c - 'a') < 26;
        c = static_cast<char>(c - (lower ? 32 : 0));
        c = c == ',' ? '.' : c;
    }
}

std::uint16_t radix_after(const std::string& INP, std::uint16_t before) {
    const std::string_view text = txt::trimmed(INP);
    if (text.empty() || text.size() > xxxx::MAX_TEXT) return before; // INIT_EXP does not run
    return find_markers(text).radix;
}

void MAINPROC(std::string INP, std::string& OUTP, std::string& FMES, std::int32_t& ERR) {
    xxxx::FEJL.clear();
    xxxx::GERR = 0;
    std::string R_BUFFER = std::move(INP);
    xxxx::trim_blanks(R_BUFFER);
    if (R_BUFFER.size() > xxxx::MAX_TEXT) {
        xxxx::ERR_EXIT(39);
        R_BUFFER.clear();
    } else if (R_BUFFER.empty()) {
        xxxx::ERR_EXIT(17);
    } else {
        int I_LOOP = 0;
        std::string P_BUFF;
        INIT_EXP(R_BUFFER, I_LOOP);
        CONV_TO_UPPER_CASE(R_BUFFER);
        R_BUFFER = OPERATION(std::move(R_BUFFER), P_BUFF);
        if (xxxx::GERR == 0) {
            xxxx::FEJL = R_BUFFER;
            R_BUFFER = PUT_NO_IN(std::move(R_BUFFER));
        }
        if (xxxx::BIT_HEX_OCT != 0) xxxx::CONVERT_EXPRESSION(R_BUFFER);
    }
    OUTP = std::move(R_BUFFER);
    FMES = xxxx::FEJL;
    ERR = xxxx::GERR;
}

} // namespace Rlib
