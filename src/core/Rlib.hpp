// SPDX-License-Identifier: GPL-3.0-or-later
// Unit Rlib: the real evaluator. Evaluates an expression over doubles by rewriting its text:
// normalisation, the constant PI, innermost parentheses and functions first, operator classes in
// a fixed order, and every intermediate result spliced back with 13 significant digits.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text.hpp"
#include "xxxx.hpp"

namespace Rlib {

using xxxx::CHR_ERASE;
using xxxx::STRINSERT;
using xxxx::STRMOVE;

// Driver and normalisation.
void MAINPROC(std::string INP, std::string& OUTP, std::string& FMES, std::int32_t& ERR);
void INIT_EXP(std::string& BUFF, int& IL1);
void CONV_TO_UPPER_CASE(std::string& LIN_TO_CONV);
// The BIT_HEX_OCT that MAINPROC leaves for INP when it finds `before` (without evaluating it).
std::uint16_t radix_after(const std::string& INP, std::uint16_t before);

// Parentheses, functions and the constant.
inline constexpr const char* PI = "3.14159265359";
std::string OPERATION(std::string BUFFF, std::string& BUI);
// Which pass loop OPERATION runs: the fast one (on), which leaves every text and every status as
// the plain passes leave them, or the plain one (off), to check exactly that. The switch is
// process-wide, so that it holds for a calculation on any thread.
extern std::atomic<bool> fast_passes;
// Sets the switch for as long as it lives, then puts back what it found.
class PassesScope {
  public:
    explicit PassesScope(bool fast) : before_(fast_passes.exchange(fast)) {}
    ~PassesScope() { fast_passes = before_; }
    PassesScope(const PassesScope&) = delete;
    PassesScope& operator=(const PassesScope&) = delete;

  private:
    bool before_;
};
std::uint16_t CMDNUMBER(const std::string& COMMAND);
double R_TAN(double ARG);

// Operator reduction. SIMPLE_OPERATION gives no result text after error 20 and after a summation
// term that READ_REAL refuses.
using STRFUNC = double (*)(double I1, double I2);
inline constexpr txt::CharSet TAL_SET{"!0123456789"};
inline constexpr txt::CharSet TAL_SET2{"!0123456789"};
inline constexpr txt::CharSet LEGAL_CHARS{"!%*+,-./0123456789ABCDEFHO^"};
std::optional<std::string> SIMPLE_OPERATION(std::string SIM_EXPRES);
// SIMPLE_OPERATION of text with its result text written into out (which may be the text itself):
// false where it gives none, and out is then left as it was.
bool simple_operation(std::string_view text, std::string& out);
std::string DOOPER(std::string I_BUFF, char OPER, STRFUNC FUNC);
// One operator of a class: reads its two operands (one the reader refuses counts as 0, with
// error 16) and writes the literal of FUNC's result into out (kRealLiteralSize characters at
// most). Returns its length.
std::size_t apply_operator(std::string_view left, std::string_view right, STRFUNC FUNC, char* out);
int BACKSEARCH(const std::string& SIM_EX, int SIML, int SIMS);
int FORWSEARCH(const std::string& SIM_EX, int SIM_LEN, int SIM_START);
double YIX(double I1, double I2);
double MULT(double I1, double I2);
double DIV_P(double I1, double I2);

// Real literal reader.
bool READ_REAL(std::string LINE_REC, double& NUMBER);
bool parse_real(std::string_view LINE_REC, double& NUMBER); // the same, on a view of the text
void STRREADD(const std::string& ST, long START, long STOP, double& VALU);
using xxxx::STRREAD; // the integer conversion of a slice is the same in both units
void STRIREAD(const std::string& ST, long START, long STOP, std::int32_t& VALU);
bool READ_INTEGER(std::string& LINE_REC, std::int32_t& NUMBER);
bool parse_integer(std::string_view LINE_REC, std::int32_t& NUMBER); // the same, on a view of the text

// Real result text.
std::string real_text(double x, int width); // the real text of a width (20 or 16)
// The real text of width 20, trimmed, written into out (kRealLiteralSize characters at most):
// its length.
inline constexpr std::size_t kRealLiteralSize = 32;
std::size_t write_real_literal(double x, char* out);
std::string real_literal(double x);        // the real text of width 20, trimmed
std::string PUT_NO_IN(std::string SOBUFF); // the display form of a finished result

} // namespace Rlib
