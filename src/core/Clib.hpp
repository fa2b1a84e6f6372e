// SPDX-License-Identifier: GPL-3.0-or-later
// Unit Clib: the integer evaluator. Evaluates an expression over 32-bit signed integers by
// rewriting its text: normalisation, innermost parentheses first, operator classes in a fixed
// order, and every intermediate result spliced back as decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text.hpp"
#include "xxxx.hpp"

namespace Clib {

using xxxx::CHR_ERASE;
using xxxx::FJERN_BLANKE;
using xxxx::STRINSERT;
using xxxx::STRMOVE;

// Driver and normalisation.
void MAINCALC(std::string INP, std::string& OUTP, std::string& FMES, std::int32_t& ERR);
void CONV_TO_UPPER_CASE(std::string& LIN_TO_CONV);
void INIT_EXP(std::string& BUFF, int& IL1);

// Parentheses.
std::string OPERATION(std::string BUFFF, std::string& BUI);

// Operator reduction.
using STRFUNC = std::int32_t (*)(std::int32_t I1, std::int32_t I2);
inline constexpr txt::CharSet LEGAL_CHARS{"!*+-/0123456789ABCDEFHMO\\^"};
std::string SIMPLE_OPERATION(std::string SIM_EXPRES);
std::string DOOPER(std::string I_BUFF, char OPER, STRFUNC FUNC);
// SIMPLE_OPERATION in place: s becomes the result text. spare is a work text, whose room the
// passes reuse, so that a reduction allocates nothing once the two texts have grown.
void simple_operation(std::string& s, std::string& spare);
// DOOPER of the text in, written into out.
void dooper(std::string_view in, std::string& out, char OPER, STRFUNC FUNC);
std::int32_t YIX(std::int32_t I1, std::int32_t I2);
// YIX on a base given in 64 bits, so that the magnitude 2147483648 of the most negative value can
// be raised too; the result has the sign of the base.
std::int32_t power_of(std::int64_t base, std::int32_t I2);
std::int32_t MULT(std::int32_t I1, std::int32_t I2);
std::int32_t DIV_P(std::int32_t I1, std::int32_t I2);
std::int32_t MQD(std::int32_t I1, std::int32_t I2);
std::int32_t ADD(std::int32_t I1, std::int32_t I2);
std::int32_t MINUS(std::int32_t I1, std::int32_t I2);
// An operand, term, power base or exponent read with READ_INTEGER; a refused one is an error 16
// and counts as 0.
std::int32_t read_or_zero(std::string_view text);

// Integer text writer: appends the decimal text of TA to ST; IND must be the position right
// after the end of ST (error 999 otherwise); OUT receives the new length.
void STRWRITE(std::string& ST, long IND, int& OUT, std::int32_t TA);

} // namespace Clib
