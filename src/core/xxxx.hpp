// SPDX-License-Identifier: GPL-3.0-or-later
// Unit xxxx: what both evaluators share. The evaluation status and its error table, the text
// helpers and text primitives, the integer literal reader and the radix conversion of results.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "text.hpp"

namespace xxxx {

// Evaluation status. One calculation at a time uses it; it is per thread so that tests and
// tools may evaluate on several threads at once.
extern thread_local std::uint16_t GERR; // number of the last error reported
extern thread_local std::string FEJL;   // message of the last error reported
extern thread_local bool ERR_OCC;       // an error has been reported since the last reset
// Not one of the system's variables: the number of the last error ERR_EXIT reported with a message
// (GERR goes back to 0 on a later ERR_EXIT(0); this does not), which the fast pass loop must carry.
extern thread_local std::uint16_t reported_error;
extern thread_local std::uint16_t BIT_HEX_OCT; // requested output radix: 0 none, 1 bin, 2 oct, 3 hex

// The whole evaluation status of this thread as one value: saved before a calculation that may
// be cancelled and put back after it; a default Status is the status of a fresh thread.
struct Status {
    std::uint16_t GERR = 0;
    std::string FEJL;
    bool ERR_OCC = false;
    std::uint16_t reported_error = 0;
    std::uint16_t BIT_HEX_OCT = 0;
    bool operator==(const Status&) const = default;
};
Status saved_status();
void restore_status(const Status& status);

// Cancelling a running calculation. A caller that evaluates off its user-interface thread points
// cancel_request of the evaluating thread at a flag; the pass loops of both evaluators look at it
// once per pass and, once it is set, end the calculation by throwing Cancelled. The evaluation
// status is then whatever the calculation had made of it, so the caller puts back what it needs.
struct Cancelled {};
extern thread_local const std::atomic<bool>* cancel_request;
inline void poll_cancel() {
    if (cancel_request != nullptr && cancel_request->load(std::memory_order_relaxed)) throw Cancelled{};
}

// The message of an error number (every message begins with one blank).
const char* error_message(std::uint16_t number);
// Records an error: GERR := ERR_M, FEJL := its message (unchanged for 0), ERR_OCC := true;
// reported_error := ERR_M unless it is 0.
void ERR_EXIT(std::uint16_t ERR_M);

// Text helpers. Only the blank (code 32) counts as a blank.
int STRLEN(const std::string& ST);
void SETSTRLEN(std::string& ST, int LL);
void STRDELETE(std::string& ST, long LL, long ANTAL);
std::string STRLTRIM(const std::string& ST);
std::string STRRTRIM(const std::string& ST);
// Trims blanks at the right end, then at the left end.
std::string trim(const std::string& ST);
// The same in place.
void trim_blanks(std::string& ST);

// Text primitives of the evaluator units (one copy serves both).
void STRMOVE(long ANTAL, const std::string& ST, long START, std::string& VALU, long DPOS);
void STRINSERT(const std::string& ST, std::string& VALU, long DPOS);
void CHR_ERASE(std::string& ST80, char CHE, int& II);
void FJERN_BLANKE(std::string& ST80, int& II);

// Characters that may appear in an integer operand.
inline constexpr txt::CharSet TAL_SET{"!%0123456789ABCDEFHO"};

// Decimal conversion of the slice of ST from START, STOP characters long; on failure error 19
// and VALU := 0.
void STRREAD(const std::string& ST, long START, long STOP, std::int32_t& VALU);
// The same conversion of a slice already taken.
void read_decimal(std::string_view slice, std::int32_t& VALU);
// Reads one integer literal (decimal, "B"/"O"/"H" radix suffix, "!" factorial); trims LINE_REC.
bool READ_INTEGER(std::string& LINE_REC, std::int32_t& NUMBER);
// The same reading of a text that is not to be trimmed itself (its blanks are skipped).
bool parse_integer(std::string_view LINE_REC, std::int32_t& NUMBER);

// The common literal, read in one sweep: an optional sign and one to ten decimal digits, with no
// blank. Such a text ends in a digit, so READ_INTEGER reads it as a decimal, whose scan it
// passes; its conversion is the value of its digits when that lies in the 32-bit range. True with
// that value; false for any other text (parse_integer then reads it, or refuses it).
inline bool plain_decimal(std::string_view s, std::int32_t& NUMBER) {
    const char* p = s.data();
    const char* const e = p + s.size();
    const bool negative = p != e && *p == '-';
    if (p != e && txt::is_sign(*p)) ++p;
    if (e - p < 1 || e - p > 10) return false;
    std::uint64_t value = 0;
    for (; p != e; ++p) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
        if (digit > 9) return false;
        value = value * 10 + digit;
    }
    if (value > std::uint64_t{2147483647} + (negative ? 1 : 0)) return false;
    NUMBER = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                                : static_cast<std::int64_t>(value));
    return true;
}

// Replaces the integer literal in BUFF by its digits in the radix that BIT_HEX_OCT requests.
void CONVERT_EXPRESSION(std::string& BUFF);

// The longest input text an evaluator takes (after trimming); longer ones are refused with 39.
inline constexpr std::size_t MAX_TEXT = 32767;

// Steps that both evaluators make alike.
// Normalisation: each "**" in the first IL1 characters becomes "^" and a blank, left to right.
void replace_power_pairs(std::string& BUFF, int IL1);
// Normalisation: two signs in a row become one ("+" when equal, "-" when not), the pairs taken
// left to right without overlap, then the blanks go; IL1 receives the new length. The text holds
// no blank before (each INIT_EXP erases them first), so only the blanks of merged pairs are left.
void merge_sign_pairs(std::string& BUFF, int& IL1);
// Normalisation: ")(" gets a "*" between; a ")" in position 1 is not examined.
void insert_implicit_products(std::string& BUFF, int& IL1);
// Parenthesis pass: the rightmost "(" at or left of search_from, and the first ")" after it
// (K1 = length + 1 when there is none). False when no "(" is left.
bool find_innermost(const txt::GapText& t, int search_from, int& J1, int& K1);
// Parenthesis pass: a negative result BUI absorbs the sign in front of the span that begins at
// J1 (blanks between them go with the span): a "+" is replaced, a "-" turns the result's "-"
// into "+". Returns true when it rewrote BUI.
bool merge_sign(const txt::GapText& t, int& J1, std::string& BUI);

} // namespace xxxx
