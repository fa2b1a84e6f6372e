// SPDX-License-Identifier: GPL-3.0-or-later
#include "xxxx.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "num.hpp"

namespace xxxx {

thread_local std::uint16_t GERR = 0;
thread_local std::string FEJL;
thread_local bool ERR_OCC = false;
thread_local std::uint16_t reported_error = 0;
thread_local std::uint16_t BIT_HEX_OCT = 0;
thread_local const std::atomic<bool>* cancel_request = nullptr;

namespace {

// The messages as views of their literals, whose lengths are known when they are stored.
std::string_view message_of(std::uint16_t number) {
    using namespace std::string_view_literals;
    switch (number) {
    case 9:
    case 17:
        return " Error occured. Empty runstring."sv;
    case 10:
        return " Error occured. Invalid start value of FOR loop."sv;
    case 11:
        return " Error occured. Invalid end value of FOR loop."sv;
    case 16:
        return " Error occured. Invalid real in string."sv;
    case 18:
    case 19:
        return " Error occured. Invalid integer in string."sv;
    case 20:
        return " Error occured. Invalid characters in runstring."sv;
    case 21:
        return " NOT IMPLEMENTED YET."sv;
    case 30:
        return " Error occured. Frac. power of neg. reals not allowed."sv;
    case 31:
        return " Error occured. Underflow occured in power."sv;
    case 32:
        return " Error occured. Overflow occured in power."sv;
    case 33:
        return " Error occured. Cannot divide with zero."sv;
    case 34:
        return " Error occured. Negative arg to LN or LOG."sv;
    case 36:
        return " Error occured. Integer overflow."sv;
    case 39:
        return " Error occured. Runstring TOO long."sv;
    default:
        return " ERROR OCCURED ERROR NUMBER :????"sv;
    }
}

} // namespace

Status saved_status() {
    return {GERR, FEJL, ERR_OCC, reported_error, BIT_HEX_OCT};
}

void restore_status(const Status& status) {
    GERR = status.GERR;
    FEJL = status.FEJL;
    ERR_OCC = status.ERR_OCC;
    reported_error = status.reported_error;
    BIT_HEX_OCT = status.BIT_HEX_OCT;
}

const char* error_message(std::uint16_t number) {
    return message_of(number).data();
}

void ERR_EXIT(std::uint16_t ERR_M) {
    GERR = ERR_M;
    if (ERR_M != 0) {
        FEJL = message_of(ERR_M);
        reported_error = ERR_M;
    }
    ERR_OCC = true;
}

int STRLEN(const std::string& ST) {
    return txt::len(ST);
}

void SETSTRLEN(std::string& ST, int LL) {
    if (LL < 0) LL = 0;
    if (ST.size() > static_cast<std::size_t>(LL)) ST.resize(static_cast<std::size_t>(LL));
}

void STRDELETE(std::string& ST, long LL, long ANTAL) {
    if (LL < 1 || static_cast<std::size_t>(LL) > ST.size() || ANTAL <= 0) return;
    ST.erase(static_cast<std::size_t>(LL - 1), static_cast<std::size_t>(ANTAL));
}

std::string STRLTRIM(const std::string& ST) {
    auto i = ST.find_first_not_of(' ');
    return i == std::string::npos ? std::string{} : ST.substr(i);
}

std::string STRRTRIM(const std::string& ST) {
    auto i = ST.find_last_not_of(' ');
    return i == std::string::npos ? std::string{} : ST.substr(0, i + 1);
}

std::string trim(const std::string& ST) {
    return std::string(txt::trimmed(ST));
} // one copy, not two

void trim_blanks(std::string& ST) {
    if (ST.empty() || (ST.front() != ' ' && ST.back() != ' ')) return; // the common case: nothing to cut
    ST.erase(ST.find_last_not_of(' ') + 1); // npos + 1 is 0: a text of blanks only goes whole
    ST.erase(0, ST.find_first_not_of(' '));
}

void STRINSERT(const std::string& ST, std::string& VALU, long DPOS) {
    if (ST.empty()) return;
    if (DPOS < 1) DPOS = 1;
    std::size_t at = static_cast<std::size_t>(DPOS - 1);
    if (at > VALU.size()) at = VALU.size();
    VALU.insert(at, ST);
}

void STRMOVE(long ANTAL, const std::string& ST, long START, std::string& VALU, long DPOS) {
    STRINSERT(txt::slice(ST, START < 1 ? 1 : START, ANTAL), VALU, DPOS);
}

void CHR_ERASE(std::string& ST80, char CHE, int& II) {
    // The first occurrence is found by memchr; most texts hold none.
    const std::size_t first = ST80.find(CHE);
    if (first != std::string::npos) {
        ST80.erase(std::remove(ST80.begin() + static_cast<std::ptrdiff_t>(first), ST80.end(), CHE),
                   ST80.end());
    }
    II = txt::len(ST80);
}

void FJERN_BLANKE(std::string& ST80, int& II) {
    CHR_ERASE(ST80, ' ', II);
}

void read_decimal(std::string_view slice, std::int32_t& VALU) {
    if (!num::parse_int32(slice, VALU)) {
        ERR_EXIT(19);
        VALU = 0;
    }
}

void STRREAD(const std::string& ST, long START, long STOP, std::int32_t& VALU) {
    read_decimal(txt::slice_view(ST, START, STOP), VALU);
}

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A radix literal may have only as many digits as keep the place value of the next digit
// (radix to the power of the digit count) below 2^31; longer ones are refused.
int max_digits(int radix) {
    return radix == 2 ? 30 : radix == 8 ? 10 : 7;
}

} // namespace

bool READ_INTEGER(std::string& LINE_REC, std::int32_t& NUMBER) {
    trim_blanks(LINE_REC);
    return parse_integer(LINE_REC, NUMBER);
}

bool parse_integer(std::string_view LINE_REC, std::int32_t& NUMBER) {
    const std::string_view s = txt::trimmed(LINE_REC);
    if (plain_decimal(s, NUMBER)) return true;
    const int n = txt::len(s);
    if (n == 0) return false;
    const int start = txt::is_sign(txt::at(s, 1)) ? 2 : 1;
    const bool negative = txt::at(s, 1) == '-';
    const char last = txt::at(s, n);

    if (last == '!') {
        std::int32_t LAESTNR = 0;
        read_decimal(txt::slice_view(s, start, n - start), LAESTNR); // STRREAD from start
        std::int64_t k = LAESTNR < 0 ? -std::int64_t{LAESTNR} : std::int64_t{LAESTNR};
        // n! fits in 32 bits up to 12!; beyond it the integer and double products differ.
        if (k > 12) return false;
        std::int32_t product = 1;
        for (std::int32_t i = 2; i <= k; ++i) product *= i;
        NUMBER = negative ? -product : product;
        return true;
    }

    if (last == 'B' || last == 'O' || last == 'H') {
        const int radix = last == 'B' ? 2 : last == 'O' ? 8 : 16;
        if (n - start > max_digits(radix)) return false;
        std::int32_t acc = 0, place = 1;
        for (int i = n - 1; i >= start; --i) {
            int d = digit_value(txt::at(s, i));
            if (d >= radix) return false;
            acc += d * place;
            if (i > start) place *= radix;
        }
        NUMBER = negative ? -acc : acc;
        return true;
    }

    int i = start;
    bool all_in_set = true;
    while (i <= n && txt::at(s, i) != ' ' && all_in_set) {
        all_in_set = TAL_SET(txt::at(s, i));
        ++i;
    }
    if (all_in_set && i - start <= 10) {
        read_decimal(txt::slice_view(s, 1, i), NUMBER); // STRREAD of the first i characters
        return true;
    }
    return false;
}

namespace {

// The digits of the conversion, built from the right: PUT_TAL puts one in front of the others.
struct RadixDigits {
    char text[33]; // 32 binary digits at the most, and the "0" in front of a value below the radix
    std::size_t first = sizeof text;
    std::string_view view() const { return {text + first, sizeof text - first}; }
};

// Puts the digit of TAL3 mod ARG in front of BUFF.
void PUT_TAL(std::uint32_t ARG, RadixDigits& BUFF, std::uint32_t TAL3) {
    static constexpr char digits[] = "0123456789ABCDEF";
    BUFF.text[--BUFF.first] = digits[TAL3 % ARG];
}

} // namespace

void CONVERT_EXPRESSION(std::string& BUFF) {
    std::int32_t TAL1 = 0;
    bool read = READ_INTEGER(BUFF, TAL1); // trims BUFF
    if (!read) ERR_EXIT(20);
    std::uint32_t b = BIT_HEX_OCT == 1 ? 2 : BIT_HEX_OCT == 2 ? 8 : BIT_HEX_OCT == 3 ? 16 : 0;
    if (b == 0) ERR_EXIT(21);
    if (!read || b == 0) return; // BUFF keeps the trimmed text it had
    // A negative value is written as its 32-bit two's complement.
    std::uint32_t TAL3 = static_cast<std::uint32_t>(TAL1);
    RadixDigits digits; // BUFF emptied
    PUT_TAL(b, digits, TAL3);
    do {
        TAL3 /= b;
        PUT_TAL(b, digits, TAL3);
    } while (TAL3 >= b);
    BUFF.assign(digits.view());
}

void replace_power_pairs(std::string& BUFF, int IL1) {
    // After a pair the next one can begin two positions on at the earliest: '***' is "^", blank, "*".
    for (std::size_t k = BUFF.find("**"); k != std::string::npos && static_cast<int>(k) + 2 <= IL1;
         k = BUFF.find("**", k + 2)) {
        BUFF[k] = '^';
        BUFF[k + 1] = ' ';
    }
}

namespace {
// The high bit of each byte of w that equals c, and no other bit (no borrow runs between bytes).
std::uint64_t bytes_equal(std::uint64_t w, char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = w ^ (0x0101010101010101ULL * static_cast<unsigned char>(c)); // zero where equal
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}
} // namespace

void merge_sign_pairs(std::string& BUFF, int& IL1) {
    // Left to right, each pair of signs side by side becomes one sign and a blank, so the pairs
    // never overlap: '---' is '+ -'.
    char* const p = BUFF.data();
    const std::size_t n = BUFF.size();
    // Eight characters at a time up to the first two signs side by side (most texts hold none):
    // a word whose signs have no sign next to them within it is passed over, less its last
    // character, which may begin a pair with the next word's first.
    std::size_t start = 0;
    while (start + 8 <= n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + start, 8);
        const std::uint64_t signs = bytes_equal(w, '+') | bytes_equal(w, '-');
        if ((signs & (signs >> 8)) != 0) break;
        start += 7;
    }
    bool merged = false;
    for (std::size_t i = start; i + 1 < n; ++i) {
        if (txt::is_sign(p[i]) && txt::is_sign(p[i + 1])) {
            p[i] = p[i] == p[i + 1] ? '+' : '-';
            p[i + 1] = ' ';
            ++i;
            merged = true;
        }
    }
    if (merged) {
        CHR_ERASE(BUFF, ' ', IL1);
    } else {
        IL1 = txt::len(BUFF);
    }
}

void insert_implicit_products(std::string& BUFF, int& IL1) {
    const int n = txt::len(BUFF);
    IL1 = n;
    // A ")" at position 1 is not examined, nor one in the last position (no "(" can follow it).
    if (BUFF.find(")(", 1) == std::string::npos) return;
    // One sweep: inserting "*" one at a time would make a long chain of pairs quadratic.
    std::string out;
    out.reserve(BUFF.size() + BUFF.size() / 3 + 1);
    for (int i = 1; i <= n; ++i) {
        out += txt::at(BUFF, i);
        if (i >= 2 && i < n && txt::at(BUFF, i) == ')' && txt::at(BUFF, i + 1) == '(') out += '*';
    }
    BUFF = std::move(out);
    IL1 = txt::len(BUFF);
}

bool find_innermost(const txt::GapText& t, int search_from, int& J1, int& K1) {
    // The rightmost "(" up to search_from, then the first ")" after it (none: one past the end).
    J1 = static_cast<int>(t.find_back('(', search_from));
    if (J1 == 0) return false;
    K1 = static_cast<int>(t.find_forw(')', J1 + 1));
    return true;
}

bool merge_sign(const txt::GapText& t, int& J1, std::string& BUI) {
    if (txt::len(BUI) <= 1 || BUI[0] != '-') return false;
    int q = J1 - 1;
    while (q > 0 && t.at(q) == ' ') --q;
    if (q == 0) {
        J1 = 1;
    } else if (t.at(q) == '+') {
        J1 = q;
    } else if (t.at(q) == '-') {
        J1 = q;
        BUI[0] = '+'; // the two minus signs become one plus
        return true;
    } else {
        J1 = q + 1;
    }
    return false;
}

} // namespace xxxx
