// SPDX-License-Identifier: GPL-3.0-or-later
// The real evaluator, stage by stage: literal reader, result text, operator reduction,
// parentheses and functions, normalisation and the driver.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Rlib.hpp"
#include "fast/kept.hpp"
#include "fast/tuning.hpp"
#include "support.hpp"
#include "xxxx.hpp"

using namespace Rlib;

namespace {

// The evaluator keeps its error number, error text and radix request in globals of xxxx, so each
// test starts from a reset status. The table tests also call SetUp by hand before each row;
// otherwise an error left by one row could be read as the result of the next.
class RealEvaluator : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::reset_status(); }
};

constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kNoError;

// What MAINPROC hands back through its reference parameters. After a success, out holds the
// display form and message the twelve-decimal form ("14" and "1.400000000000E+001" for "2+3*4");
// after an error, message holds the error text or stays empty.
struct Evaluation {
    std::string out, message;
    std::int32_t error;
};

// Runs the whole driver on one text. It leaves the status alone before the call, so a radix set by
// the caller is still there for the tests that check whether it survives; callers that need a
// clean start call SetUp first.
Evaluation evaluate(const std::string& text) {
    Evaluation e{};
    MAINPROC(text, e.out, e.message, e.error);
    return e;
}

} // namespace

// ---------------------------------------------------------------- literal reader

TEST_F(RealEvaluator, ReadRealTable) {
    // The return value and the error number are independent, so both are checked. "12X" returns
    // true with 0 stored and error 20, "FFH" returns false with error 16, and "12XY" returns false
    // with no error at all.
    struct Case {
        std::string text;
        bool ok;
        double number; // NaN: left unchanged
        std::uint16_t error;
    } cases[] = {
        {"3.000000000000E+000", true, 3.0, 0},
        {"-1.500000000000E-003", true, -0.0015, 0},
        {"+2.500000000000E+001", true, 25.0, 0},
        {"12", true, 12.0, 0},
        {"3.14159265359", true, 3.14159265359, 0},
        {"1E+5", true, 100000.0, 0},
        {"1E1234567", true, kInf, 0},
        {"1E-1234567", true, 0.0, 0},
        {"1E12345678", false, NAN, 0},
        {".5", true, 0.5, 0},
        {".25", false, NAN, 0},
        {"-.25", true, -0.25, 0},
        {"5.", true, 5.0, 0},
        {"1.5.3", false, NAN, 0},
        {"12XY", false, NAN, 0},
        {"12X", true, 0.0, 20},
        {"1E", true, 0.0, 20},
        {"1E+", false, NAN, 0},
        {"1,5", true, 0.0, 20},
        {"5!", true, 120.0, 0},
        {"-4!", true, -24.0, 0},
        {"0!", true, 1.0, 0},
        {"5!!", true, 1.0, 19},
        {"1A!", true, 1.0, 19},
        {"170!", true, 7.257415615307994e306, 0},
        {"171!", true, kInf, 0},
        {"2147483647!", true, kInf, 0},
        {"-2147483648!", true, -kInf, 0},
        {"5!3", true, 0.0, 20}, // "!" is a digit of the structure check
        {"1 2", true, 0.0, 19}, // fallback reader: the count takes the inner blank
        {"FFH", false, NAN, 16},
        {"101B", false, NAN, 16},
        {"7O", false, NAN, 16},
        {"+Inf", false, NAN, 0},
        {"Nan", false, NAN, 0},
        {"", false, NAN, 0},
        {"   ", false, NAN, 0},
        {"  12  ", true, 12.0, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        // The NaN seed makes an untouched argument visible. "1.5.3" must leave it as it is, while
        // "12X" must overwrite it with 0.
        double number = std::nan("");
        bool ok = READ_REAL(c.text, number);
        EXPECT_EQ(ok, c.ok) << '\'' << c.text << '\'';
        // NaN compares unequal even to itself, so the rows that expect an unchanged number need
        // this test in place of EXPECT_EQ.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(number)) << '\'' << c.text << '\'';
        } else {
            // Equality is exact, with no tolerance: the reader must produce the same double as the
            // C++ literal in the table, and infinities compare equal to themselves.
            EXPECT_EQ(number, c.number) << '\'' << c.text << '\'';
        }
        EXPECT_EQ(xxxx::GERR, c.error) << '\'' << c.text << '\'';
    }
}

// A radix suffix is reported by number only. The error text, the ERR_OCC flag and the caller's
// variable must all come through untouched, which the seeds "before" and 7.0 make visible.
TEST_F(RealEvaluator, RadixSuffixSetsOnlyTheNumber) {
    xxxx::FEJL = "before";
    double number = 7.0;
    EXPECT_FALSE(READ_REAL("FFH", number));
    EXPECT_EQ(xxxx::GERR, 16);
    EXPECT_EQ(xxxx::FEJL, "before");
    EXPECT_FALSE(xxxx::ERR_OCC);
    EXPECT_EQ(number, 7.0);
}

// STRREADD accepts a looser form than READ_REAL: a bare "." or "E5" reads as 0 and "1E+" as 1, yet
// "1E" is refused. Leading blanks are skipped, but a trailing one is an error. Overflow gives an
// infinity and underflow 0, both without an error.
TEST_F(RealEvaluator, RealConversionForm) {
    struct Case {
        std::string text;
        bool ok;
        double value;
    } cases[] = {
        {"  -1.5e2", true, -150.0}, {"inf", true, kInf},      {"-INF", true, -kInf},   {"+Inf", true, kInf},
        {".", true, 0.0},           {"E5", true, 0.0},        {"1E+", true, 1.0},      {"1e-", true, 1.0},
        {"5.", true, 5.0},          {"1E400", true, kInf},    {"-1E400", true, -kInf}, {"1E-400", true, 0.0},
        {"0.1", true, 0.1},         {"1,5", false, 0.0},      {"1E", false, 0.0},      {"+", false, 0.0},
        {"", false, 0.0},           {"Infinity", false, 0.0}, {"1.5 ", false, 0.0},    {"0x10", false, 0.0},
        {"1E+-1", false, 0.0},
    };
    for (const auto& c : cases) {
        SetUp();
        // Starting from -1 shows that a 0 was really written. A refused text stores 0.0 here,
        // whereas READ_REAL leaves its argument alone in the refusals of its table.
        double v = -1.0;
        STRREADD(c.text, 1, static_cast<long>(c.text.size()), v);
        EXPECT_EQ(xxxx::GERR == 0, c.ok) << '\'' << c.text << '\'';
        EXPECT_EQ(v, c.ok ? c.value : 0.0) << '\'' << c.text << '\'';
    }
    double v = 0.0;
    // Kept out of the table because the comparison there could not match a NaN. Mixed case is
    // accepted.
    STRREADD("nAn", 1, 3, v);
    EXPECT_TRUE(std::isnan(v));
    // Positions count from 1: start 2 and count 4 pick "12.5" out of "x12.5y". Taken as an end
    // position, the 4 would pick "12." instead.
    STRREADD("x12.5y", 2, 4, v); // a slice is a start and a count
    EXPECT_EQ(v, 12.5);
}

TEST_F(RealEvaluator, FallbackReaderKnowsOnlyDecimalDigits) {
    // The integer evaluator's reader accepts letters of its wider set; this one refuses them.
    std::string text = "1A";
    std::int32_t n = 0;
    EXPECT_FALSE(Rlib::READ_INTEGER(text, n));
    // The text is an in-out argument: a successful read also trims the blanks around the number,
    // as the check on text below shows.
    text = "  -1234567890 ";
    EXPECT_TRUE(Rlib::READ_INTEGER(text, n));
    EXPECT_EQ(n, -1234567890);
    EXPECT_EQ(text, "-1234567890");
    // Eleven digits, and a value beyond the 32-bit maximum of 2147483647: the reader must refuse
    // it, not wrap around.
    text = "12345678901";
    EXPECT_FALSE(Rlib::READ_INTEGER(text, n));
}

// ---------------------------------------------------------------- result text

TEST_F(RealEvaluator, RealTextOfWidth) {
    // The width fixes the number of decimals: one column for a sign or blank, one digit, the
    // point, and five for the exponent leave 12 decimals of 20 columns and 8 of 16. Infinities and
    // NaN are padded on the left to the same width. Negative zero keeps its sign.
    struct Case {
        double x;
        int width;
        std::string text;
    } cases[] = {
        {3.0, 20, " 3.000000000000E+000"},
        {-1.5, 20, "-1.500000000000E+000"},
        {0.0, 20, " 0.000000000000E+000"},
        {-0.0, 20, "-0.000000000000E+000"},
        {1.0 / 3.0, 20, " 3.333333333333E-001"},
        {2.0 / 3.0, 20, " 6.666666666667E-001"},
        {1e300, 20, " 1.000000000000E+300"},
        {9.9999999999996, 20, " 1.000000000000E+001"}, // carry into a new leading digit
        {5e-324, 20, " 4.940656458412E-324"},
        {1.0000000000004985, 20, " 1.000000000001E+000"}, // first dropped 4, then 9, 8: rounds up
        {1.0000000000004976, 20, " 1.000000000000E+000"}, // 4, 9, 7: does not
        {1.0000000000004895, 20, " 1.000000000000E+000"}, // 4, 8: does not
        {1.2345678949999985, 16, " 1.23456790E+000"},     // width 16: 4 and five 9s, then 8
        {1.2345678949999975, 16, " 1.23456789E+000"},
        {1125899906842624.25, 20, " 1.125899906843E+015"},
        {123456.0, 16, " 1.23456000E+005"},
        {-123456.0, 16, "-1.23456000E+005"},
        {kInf, 20, "                +Inf"},
        {-kInf, 20, "                -Inf"},
        {std::nan(""), 20, "                 Nan"},
        {kInf, 16, "            +Inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(real_text(c.x, c.width), c.text) << c.x << " width " << c.width;
    }
}

// Values from about 0.01 up to just under 99999.9 in size are shown plainly with at most four
// decimals and no trailing zeros; others take the 16-column form, and 1E-301 collapses to "0". The
// plain text is cut at nine characters, not rounded: 12345.6789 becomes "12345.678", and with a
// minus sign "-12345.67".
TEST_F(RealEvaluator, DisplayForm) {
    struct Case {
        std::string literal, shown;
    } cases[] = {
        {"3", "3"},
        {"-3", "-3"},
        {"1.5", "1.5"},
        {"100", "100"},
        {"0", "0"},
        {"1E-301", "0"},
        {"1E-300", " 1.00000000E-300"},
        {"3.333333333333E-001", "0.3333"},
        {"6.666666666667E-001", "0.6667"},
        {"3.141592653590E+000", "3.1416"},
        {"-0.5", "-0.5"},
        {"0.12345", "0.1234"}, // 1234.5: ties to even
        {"1.23455", "1.2346"},
        {"0.01", "0.01"},
        {"-0.01", "-0.01"},
        {"0.00999", " 9.99000000E-003"},
        {"12345.6789", "12345.678"},
        {"-12345.6789", "-12345.67"},
        {"99999.8", "99999.8"},
        {"-99999.8", "-99999.8"},
        {"99999.9", " 9.99999000E+004"},
        {"123456", " 1.23456000E+005"},
        {"-123456", "-1.23456000E+005"},
        {"9.999999999999E-001", "1"},
        {"1E999", "            +Inf"},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(PUT_NO_IN(c.literal), c.shown) << '\'' << c.literal << '\'';
        EXPECT_EQ(xxxx::GERR, 0);
    }
    // The text "+Inf" is not an accepted literal and yields an empty text with error 16, although
    // the literal "1E999", which overflows to the same value, is displayed as an infinity.
    EXPECT_EQ(PUT_NO_IN("+Inf"), "");
    EXPECT_EQ(xxxx::GERR, 16);
    SetUp();
    EXPECT_EQ(PUT_NO_IN("12X"), "0"); // accepted form, failed conversion
    EXPECT_EQ(xxxx::GERR, 20);
}

// ---------------------------------------------------------------- operator reduction

TEST_F(RealEvaluator, ReductionWorkedExamples) {
    // Each column is the text after one more operator. Results are spliced back as twelve-decimal
    // literals, so rounding carries on: 1/3 becomes 3.333333333333E-001, and times 3 that gives
    // 9.999999999999E-001, not 1. Powers group from the left: 2^3^2 is 8^2, or 64.
    struct Case {
        std::string input, after_power, after_division, after_product, result;
    } cases[] = {
        {"2+3*4", "2+3*4", "2+3*4", "2+1.200000000000E+001", "1.400000000000E+001"},
        {"2-3*-4", "2-3*-4", "2-3*-4", "2+1.200000000000E+001", "1.400000000000E+001"},
        {"1-2*3", "1-2*3", "1-2*3", "1-6.000000000000E+000", "-5.000000000000E+000"},
        {"2*3*4", "2*3*4", "2*3*4", "2.400000000000E+001", "2.400000000000E+001"},
        {"2^3^2", "6.400000000000E+001", "6.400000000000E+001", "6.400000000000E+001", "6.400000000000E+001"},
        {"-2^2", "-4.000000000000E+000", "-4.000000000000E+000", "-4.000000000000E+000",
         "-4.000000000000E+000"},
        {"2^-2", "2.500000000000E-001", "2.500000000000E-001", "2.500000000000E-001", "2.500000000000E-001"},
        {"1/3*3", "1/3*3", "3.333333333333E-001*3", "9.999999999999E-001", "9.999999999999E-001"},
        {"2-1E2*2", "2-1E2*2", "2-1E2*2", "2-2.000000000000E+002", "-1.980000000000E+002"},
        {"5-2", "5-2", "5-2", "5-2", "3.000000000000E+000"},
        {"3!*2", "3!*2", "3!*2", "1.200000000000E+001", "1.200000000000E+001"},
    };
    for (const auto& c : cases) {
        SetUp();
        // The order power, division, product is part of the rule. Each call takes the text the one
        // before it left, so swapping two of them changes results: in "3*1/3" the division goes
        // first.
        std::string t = DOOPER(c.input, '^', YIX);
        EXPECT_EQ(t, c.after_power) << c.input;
        t = DOOPER(t, '/', DIV_P);
        EXPECT_EQ(t, c.after_division) << c.input;
        t = DOOPER(t, '*', MULT);
        EXPECT_EQ(t, c.after_product) << c.input;
        // The single call starts again from the original input and must reach the last column by
        // itself, sums included. No reset comes between, so the error check below covers the
        // separate steps and this call together.
        EXPECT_EQ(SIMPLE_OPERATION(c.input).value_or("<none>"), c.result) << c.input;
        EXPECT_EQ(xxxx::GERR, 0) << c.input;
    }
}

// A missing result text and an error are separate things. "*3" gives no result and no error, while
// "5/0" gives a zero result with error 33. A power can also report and still keep its value: 10^38
// passes quietly, and 10^39 returns 1.000000000000E+039 with error 32.
TEST_F(RealEvaluator, ReductionEdgeCases) {
    struct Case {
        std::string input, result; // "<none>": no result text
        std::uint16_t error;
    } cases[] = {
        {"7", "7.000000000000E+000", 0},
        {"", "<none>", 17},
        {"8*2/4", "4.000000000000E+000", 0},
        {"3*1/3", "9.999999999999E-001", 0},
        {"2-3^2", "-7.000000000000E+000", 0},
        {"0^0", "0.000000000000E+000", 0},
        {"0^-1", "0.000000000000E+000", 0},
        {"-8^0.5", "-2.828427124746E+000", 0},
        {"3*", "3.000000000000E+000", 0},
        {"*3", "<none>", 0},
        {"2^200", "1.606938044259E+060", 32},
        {"2^-200", "6.223015277861E-061", 31},
        {"10^38", "1.000000000000E+038", 0},
        {"10^39", "1.000000000000E+039", 32},
        {"2^1000", "1.071508607186E+301", 32},
        {"2^2000", "0.000000000000E+000", 20}, // "+Inf" is spliced, then read as the terms "+", "I", "n", "f"
        {"5/0", "0.000000000000E+000", 33},
        {"2 +3", "<none>", 20},
        {"2+a", "<none>", 20},
        {"2+A", "2.000000000000E+000", 20}, // the lone sign is read as 0 with error 20
        {"101B*2", "<none>", 16},           // the left operand is empty; then the term 101B
        {"2+1B", "<none>", 16},             // the term ends in a radix suffix: number only
        {"1E308*10", "0.000000000000E+000", 20},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(SIMPLE_OPERATION(c.input).value_or("<none>"), c.result) << '\'' << c.input << '\'';
        EXPECT_EQ(xxxx::GERR, c.error) << '\'' << c.input << '\'';
    }
}

// BACKSEARCH returns the position just before the left operand, counted from 1. In "2-1.5E2*2" the
// operand ends at 7 and the answer is 1, so it is "-1.5E2" with its sign. In "2-1E2*2" the answer
// is 2, so the minus stays outside and the operand is "1E2".
TEST_F(RealEvaluator, OperandLimits) {
    struct Case {
        std::string text;
        int from, back, forw;
    } cases[] = {
        {"2-1.5E2*2", 7, 1, 0}, // a literal with a point takes its sign
        {"2-3*2", 3, 1, 0},     // so does a plain one
        {"2-1E2*2", 5, 2, 0},   // one with only an exponent leaves it outside
        {"2+-3.000000000000E+000*2", 22, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BACKSEARCH(c.text, txt::len(c.text), c.from), c.back) << c.text;
    }
    // FORWSEARCH returns the position just past the right operand: "-1.5E+02" fills positions 1 to
    // 8, so the answer is 9. At the end of the text it is one past the last character, as the "12"
    // case shows with 3.
    EXPECT_EQ(FORWSEARCH("-1.5E+02*3", 10, 1), 9);
    EXPECT_EQ(FORWSEARCH("12H+1", 5, 1), 4); // the radix letter ends the literal
    EXPECT_EQ(FORWSEARCH("5!+1", 4, 1), 3);
    EXPECT_EQ(FORWSEARCH("12", 2, 1), 3);
}

// ---------------------------------------------------------------- parentheses and functions

TEST_F(RealEvaluator, ParenthesesAndFunctions) {
    // Results of parentheses and names are pasted in as text, which explains the odd rows: "2(3)"
    // becomes "23.000000000000E+000" and reads as 23, and "2PI" reads as 23.14159265359. A base in
    // parentheses keeps its sign for the power: (0-2)^2 is 4, while the bare -2^2 is -4.
    struct Case {
        std::string received, returned;
        std::uint16_t error;
    } cases[] = {
        {"2*(3+4)", "1.400000000000E+001", 0},
        {"SIN(PI/2)+1", "2.000000000000E+000", 0},
        {"SQRT(16)*ROUND(2.5)", "8.000000000000E+000", 0},
        {"5-(2-7)", "1.000000000000E+001", 0},
        {"(2)^(1+1)", "4.000000000000E+000", 0},
        {"(0-2)^3", "-8.000000000000E+000", 0},
        {"PI", "3.141592653590E+000", 0},
        {"SIN(PI)", "-2.068231071102E-013", 0},
        {"2PI", "2.314159265359E+001", 0},
        {"2(3)", "2.300000000000E+001", 0},
        {"2SIN(0)", "2.000000000000E+001", 0},
        {"X(2)", "X2.000000000000E+000", 20},
        {"ASIN(1)", "", 9},
        {"ASIN(1)+2", "2.000000000000E+000", 9},
        {"sin(0)", "sin0.000000000000E+000", 20},
        {"((1+2))", "3.000000000000E+000", 0},
        {"2*(3+4", "1.400000000000E+001", 0},
        {"(2))", "2.000000000000E+000)", 20},
        {"5+(2-7)", "0.000000000000E+000", 0},
        {"2*(1-3)", "-4.000000000000E+000", 0},
        {"(0-2)^2", "4.000000000000E+000", 0},
        {"(0-2)^0.5", "1.414213562373E+000", 30},
        {"(2)^", "2.000000000000E+000", 0},
        {"SIN(1)^2", "7.080734182736E-001", 0},
        {"ROUND(2.5)", "2", 0},
        {"ROUND(3.5)", "4", 0},
        {"ROUND(0-2.5)", "-2", 0},
        {"ROUND(1E19)", "0", 36},
        {"LOG(100)", "2.000000000000E+000", 0},
        {"LN(0)", "-Inf", 34},
        {"LOG(0-1)", "Nan", 34},
        {"(3)!", "1.000000000000E+000", 19}, // "!" after the spliced literal: 19 for its argument, 0! = 1
        {"ABS(0-3)", "3.000000000000E+000", 0},
        {"EXP(1)", "2.718281828459E+000", 0},
        {"ARCTAN(1)*4", "3.141592653590E+000", 0},
        {"COS(0)+TAN(0)", "1.000000000000E+000", 0},
        {"SQRT(0-1)", "Nan", 0},
        {"SIN(X)", "0.000000000000E+000", 20}, // no result inside: the argument counts as 0
        {"(X)", "X", 20},
        {"()", "", 17},
        {"(0-2)^1E400", "+Inf", 32}, // an infinite exponent is whole and even
        {"(", "", 17},
        // Insides without a result text wrapped again and again: each pass repeats the last.
        {"(((1+1B)))", "1+1B", 16},
        {"((((1+1B)", "1+1B", 16},
        {"((((1+1B))", "1+1B", 16},
        {"((1+1B))))", "1+1B))", 20},
        {"SIN(((1+1B)))", "0.000000000000E+000", 20},
        {"(((1+1B)))^2", "0.000000000000E+000", 16},
        {"((((1+1B)))+1)", "1+1B+1", 16},
        {"(((-1B)))", "-1B", 16},
        {"2-(((-1B)))", "2+1B", 16},
        {"-(((1+1B)))", "-1+1B", 16},
        {"((X))+((((Y))))", "X+Y", 20},
    };
    // One table of fixed answers serves both loops. Comparing the loops only with each other would
    // miss a mistake they share.
    for (const bool fast : {false, true}) {
        // The scope objects need names: an unnamed temporary would be destroyed at the end of its
        // statement, and the rows below would run under the previous setting.
        const PassesScope passes(fast);
        // The fast loop takes texts from 4 characters on, as it takes long texts.
        const fast::tuning::TuningScope tuning(fast ? 4 : fast::tuning::kKeptFrom, fast::tuning::kPutOffFrom);
        for (const auto& c : cases) {
            SetUp();
            std::string work;
            // OPERATION gets the text without the driver's normalisation, so lower-case names are
            // not recognised here: "sin(0)" only has its parentheses resolved and ends with error
            // 20.
            EXPECT_EQ(OPERATION(c.received, work), c.returned) << '\'' << c.received << "' fast " << fast;
            EXPECT_EQ(xxxx::GERR, c.error) << '\'' << c.received << "' fast " << fast;
        }
    }
}

// A name must match whole and in upper case. A beginning such as "L", a longer word such as
// "ARCTANX", lower case and the empty text all give 65535, the largest 16-bit value, as "not a
// function".
TEST_F(RealEvaluator, FunctionTable) {
    struct Case {
        std::string name;
        std::uint16_t number;
    } cases[] = {{"LN", 1},      {"LOG", 2},   {"TAN", 3},         {"COS", 4},    {"SIN", 5},
                 {"EXP", 6},     {"SQRT", 7},  {"ROUND", 8},       {"ARCTAN", 9}, {"ABS", 10},
                 {"sin", 65535}, {"L", 65535}, {"ARCTANX", 65535}, {"", 65535},   {"ASIN", 65535}};
    for (const auto& c : cases) EXPECT_EQ(CMDNUMBER(c.name), c.number) << c.name;
}

// ---------------------------------------------------------------- normalisation and driver

TEST_F(RealEvaluator, Normalisation) {
    // INIT_EXP drops blanks, rewrites "**", "%" and ")(", merges signs and takes off a radix
    // request; CONV_TO_UPPER_CASE then raises the letters and turns the decimal comma into a
    // point. Signs are merged once, not until nothing changes: in "5---3" the first two become
    // "+", and "+-" stays.
    struct Case {
        std::string text, after_init;
        std::uint16_t radix;
        std::string after_upper;
    } cases[] = {
        {"2 ** 3 + 10%", "2^3+10*1.0/100.0", 0, "2^3+10*1.0/100.0"},
        {"(1+2)(3-4)", "(1+2)*(3-4)", 0, "(1+2)*(3-4)"},
        {"5--3", "5+3", 0, "5+3"},
        {"7 +- 2", "7-2", 0, "7-2"},
        {"5---3", "5+-3", 0, "5+-3"},
        {"50%%", "50*1.0/100.0*1.0/100.0", 0, "50*1.0/100.0*1.0/100.0"},
        {"255#h", "255", 3, "255"},
        {"3*4#Qabc", "3*4", 0, "3*4"},
        {"a#b#h", "ab", 3, "AB"},
        {"2#5", "25", 0, "25"},
        {"1,5+2", "1,5+2", 0, "1.5+2"},
        {"sqrt(2)*pi", "sqrt(2)*pi", 0, "SQRT(2)*PI"},
        {"255#x", "255x", 0, "255X"},
        {"x#b#y", "xby", 0, "XBY"},
        {"1.5#q", "1.5", 0, "1.5"},
        {"#q1", "q1", 0, "Q1"},
        {"7", "7", 0, "7"},
        {"2**", "2^", 0, "2^"},
        {"***", "^*", 0, "^*"},
        {"5%", "5*1.0/100.0", 0, "5*1.0/100.0"},
        {")(1)", ")(1)", 0, ")(1)"},
        {"(1)(2)(3)", "(1)*(2)*(3)", 0, "(1)*(2)*(3)"},
    };
    for (const auto& c : cases) {
        SetUp();
        std::string t = c.text;
        // A length of -1 cannot be right for any text, so the check below fails if INIT_EXP does
        // not set it.
        int length = -1;
        INIT_EXP(t, length);
        EXPECT_EQ(t, c.after_init) << '\'' << c.text << '\'';
        // The length must describe the rewritten text, not the one passed in: "5%" has 2
        // characters and "5*1.0/100.0" has 11.
        EXPECT_EQ(length, txt::len(t));
        EXPECT_EQ(xxxx::BIT_HEX_OCT, c.radix) << '\'' << c.text << '\'';
        CONV_TO_UPPER_CASE(t);
        EXPECT_EQ(t, c.after_upper) << '\'' << c.text << '\'';
    }
    // Only the last "#" is a request; the earlier ones are erased.
    std::string t = "255#o#b";
    int length = 0;
    // The letter of the earlier request is not erased with its "#": it stays in the text as an
    // ordinary character, and only the final "b" sets the radix.
    INIT_EXP(t, length);
    EXPECT_EQ(t, "255o");
    EXPECT_EQ(xxxx::BIT_HEX_OCT, 1);
}

// Each of the twelve signs must be replaced exactly once, though every replacement moves the ones
// after it. A sign takes ten characters, so the text grows from 13 to 121.
TEST_F(RealEvaluator, PercentWaitsForTheNextPass) {
    std::string t(12, '%');
    t = "1" + t;
    int length = 0;
    INIT_EXP(t, length);
    std::string expected = "1";
    for (int i = 0; i < 12; ++i) expected += "*1.0/100.0";
    EXPECT_EQ(t, expected);
}

// Traced for "2 ** 3 + 10%": the text becomes "2^3+10*1.0/100.0", the power gives 8, the division
// 0.01, the product 0.1 and the sum 8.1. The error number alone does not settle the message: "1B"
// and "1E999" both end with 16, the first with an empty message and the second with a full one.
TEST_F(RealEvaluator, DriverOutcomes) {
    struct Case {
        std::string input, out, message;
        std::int32_t error;
        std::uint16_t radix;
    } cases[] = {
        {"2+3*4", "14", "1.400000000000E+001", 0, 0},
        {"1/3*3", "1", "9.999999999999E-001", 0, 0},
        {"255#h", "FF", "2.550000000000E+002", 0, 3},
        {"5#b", "101", "5.000000000000E+000", 0, 1},
        {"1.5#h", "1.5", " Error occured. Invalid characters in runstring.", 20, 3},
        {"1,5", "1.5", "1.500000000000E+000", 0, 0},
        {"2 ** 3 + 10%", "8.1", "8.100000000000E+000", 0, 0},
        {"1B", "1B", "", 16, 0},
        {"*5", "0", " Error occured. Invalid characters in runstring.", 20, 0},
        {"2^2000", "0.000000000000E+000", " Error occured. Invalid characters in runstring.", 20, 0},
        {"1E999", "", " Error occured. Invalid real in string.", 16, 0},
        {"(0-2)^0.5", "1.414213562373E+000", " Error occured. Frac. power of neg. reals not allowed.", 30, 0},
        {"3*4#Qabc", "12", "1.200000000000E+001", 0, 0},
        {"123456", " 1.23456000E+005", "1.234560000000E+005", 0, 0},
    };
    for (const bool fast : {false, true}) {
        const PassesScope passes(fast);
        // The fast loop takes texts from 4 characters on, as it takes long texts.
        const fast::tuning::TuningScope tuning(fast ? 4 : fast::tuning::kKeptFrom, fast::tuning::kPutOffFrom);
        for (const auto& c : cases) {
            SetUp();
            Evaluation e = evaluate(c.input);
            EXPECT_EQ(e.out, c.out) << '\'' << c.input << "' fast " << fast;
            EXPECT_EQ(e.message, c.message) << '\'' << c.input << "' fast " << fast;
            EXPECT_EQ(e.error, c.error) << '\'' << c.input << "' fast " << fast;
            // The radix request outlives an error: "1.5#h" cannot be converted because it is not
            // whole, and reports 20, yet the radix is still 3 afterwards.
            EXPECT_EQ(xxxx::BIT_HEX_OCT, c.radix) << '\'' << c.input << "' fast " << fast;
        }
    }
    SetUp();
    Evaluation e = evaluate("5/0");
    EXPECT_EQ(e.error, 33);
    EXPECT_EQ(e.out, "0.000000000000E+000"); // the working text, unformatted
    EXPECT_EQ(e.message, " Error occured. Cannot divide with zero.");
}

// The radix is set once for both texts and must survive each. The driver has to turn away an empty
// or blank text before the normalisation, which sets the radix to 0 when it finds no request.
TEST_F(RealEvaluator, EmptyTextKeepsTheRadix) {
    xxxx::BIT_HEX_OCT = 3;
    for (const std::string text : {"", "   "}) {
        Evaluation e = evaluate(text);
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.message, " Error occured. Empty runstring.");
        EXPECT_EQ(e.error, 17);
        EXPECT_EQ(xxxx::BIT_HEX_OCT, 3);
    }
}

// As with an empty text, the refusal comes before anything is evaluated: there is no output, and
// the radix requested earlier stays at 2.
TEST_F(RealEvaluator, OverlongInputIsRefusedWhole) {
    xxxx::BIT_HEX_OCT = 2;
    Evaluation e = evaluate(" " + std::string(32768, '1') + " ");
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.message, " Error occured. Runstring TOO long.");
    EXPECT_EQ(e.error, 39);
    EXPECT_EQ(xxxx::BIT_HEX_OCT, 2);
    // 32767 characters are within the limit, and texts may grow past it while rewritten.
    SetUp();
    // Exactly 32767 characters go in, and the normalisation makes ten of each percent sign, 327661
    // characters in all. The value shrinks by a factor of 100 per sign until it underflows to 0,
    // which is not reported as an error.
    e = evaluate("1" + std::string(32766, '%'));
    EXPECT_EQ(e.error, 0);
    EXPECT_EQ(e.out, "0");
}

TEST_F(RealEvaluator, TextsDoNotDependOnTheLocale) {
    // A locale whose decimal point is ","; the test build generates it (see tests/CMakeLists.txt).
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The pointer setlocale returns may be overwritten by the next call to it, so the name is
    // copied before the locale is changed.
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not available";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const char* inputs[] = {"2+3*4", "1/3", "1,5*2", "sqrt(2)", "123456.5", "-1E-5", "2.5e3/7"};
    std::vector<Evaluation> under_comma;
    // The results under the comma locale are collected first and compared after the switch,
    // because the locale belongs to the whole process and the two cannot be active side by side.
    for (const char* in : inputs) under_comma.push_back(evaluate(in));
    std::setlocale(LC_ALL, "C");
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        Evaluation e = evaluate(inputs[i]);
        EXPECT_EQ(under_comma[i].out, e.out) << inputs[i];
        EXPECT_EQ(under_comma[i].message, e.message) << inputs[i];
    }
    // A fixed answer besides the comparison: if both locales gave the same wrong text, the loop
    // above would not notice.
    EXPECT_EQ(under_comma[1].out, "0.3333");
    // Puts the process back as it was, since later tests in the same binary would otherwise run
    // under the "C" locale set above.
    std::setlocale(LC_ALL, saved.c_str());
}

// The fast pass loop must leave every text and every status as the plain passes do: each text
// evaluated both ways, by the driver and by the pass loop itself (blanks included, with its work
// text).
class FastPasses : public RealEvaluator {
  protected:
    // Compares the two loops twice, through MAINPROC and through OPERATION. The driver normalises
    // its text first, so only the second comparison shows the pass loop blanks and unmerged signs
    // as they were written.
    void expect_no_change(const std::string& text) {
        const std::string shown = '\'' + text.substr(0, 60) +
                                  (text.size() > 60 ? "...' (" + std::to_string(text.size()) + ")" : "'");
        Evaluation plain, fast;
        std::uint16_t plain_gerr = 0;
        {
            // The plain passes last only to the end of this block, and the run after it relies on
            // the fast loop being the default. Without the block both runs would be plain, and the
            // comparison would prove nothing.
            const PassesScope passes(false);
            SetUp();
            plain = evaluate(text);
            // Copied out at once, because the SetUp before the next run clears the global.
            plain_gerr = xxxx::GERR;
        }
        SetUp();
        fast = evaluate(text);
        EXPECT_EQ(fast.out, plain.out) << shown;
        EXPECT_EQ(fast.message, plain.message) << shown;
        EXPECT_EQ(fast.error, plain.error) << shown;
        EXPECT_EQ(xxxx::GERR, plain_gerr) << shown;
        std::string plain_work, plain_text, plain_fejl;
        std::uint16_t plain_op_gerr = 0;
        {
            const PassesScope passes(false);
            SetUp();
            // The work text and the error text are kept along with the result: the fast loop may
            // take another road, but it must leave the same side results behind.
            plain_text = OPERATION(text, plain_work);
            plain_fejl = xxxx::FEJL;
            plain_op_gerr = xxxx::GERR;
        }
        SetUp();
        std::string fast_work;
        EXPECT_EQ(OPERATION(text, fast_work), plain_text) << shown;
        EXPECT_EQ(fast_work, plain_work) << shown;
        EXPECT_EQ(xxxx::FEJL, plain_fejl) << shown;
        EXPECT_EQ(xxxx::GERR, plain_op_gerr) << shown;
    }
    std::uint32_t next() { return random_.next(); }
    // The seed is fixed and each test gets its own fixture object, so both tests start from the
    // same sequence and a failing text comes up again on the next run.
    testing_support::Random random_{12345};
};

// Random texts rich in parentheses, signs, inert characters and refused ones.
TEST_F(FastPasses, ChangeNothingOnShortTexts) {
    // Repeated characters are drawn more often. Opening parentheses outnumber closing ones, so
    // many texts end with levels still open.
    const std::string alphabet = "((((()))*/^-+1B2.EXA ";
    std::vector<std::string> texts = {"*(*(*(1",      "-(-(-(X",      "/(/(/(1))", "((*(*(1+1B)))^2",
                                      "2-((((X))))",  "*(+(*(-(1B",   "((A)(A))",  "(( X ))",
                                      "SIN(*(*(1)))", "(((1+X)+1)+1)"};
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        // Between 1 and 40 characters, never empty.
        const int n = 1 + static_cast<int>(next() % 40);
        for (int k = 0; k < n; ++k) s += alphabet[next() % alphabet.size()];
        texts.push_back(s);
    }
    for (const auto& text : texts) expect_no_change(text);
}

// Long insides without a result text that the parentheses wrap level after level, with more
// text before or after them each time: the passes reuse the reduction of the inside they wrap.
TEST_F(FastPasses, ChangeNothingOnLongWrappedInsides) {
    const std::string units[] = {"(1%",        "(.",
                                 "(PI",        "!%(",
                                 "(9)",        "1(",
                                 "-(",         "(1+",
                                 "(2*",        "(1/",
                                 "(1.5",       "(2^",
                                 "(-1",        "(1E",
                                 "(+",         "(1B*1)",
                                 "(9.9*",      "(0/",
                                 "(*9",        "(/9",
                                 "(*PI",       "(^2",
                                 "(/0",        "(*1)",
                                 "(/2)(",      "2.(PI^(",
                                 "(*,)2(",     "(1%(2*",
                                 "-+B%-+(",    "+(//%B-(-",
                                 "-(-1B*",     "2..(((%(/(",
                                 "%%((/.2(%(", ",%(++(-(!(!(+!((",
                                 ",)^- .2((^", "^%!2(+(P)^"};
    const std::string noise = "()()1234.E+-*/^!%B,PI ";
    // The first text wraps an inside that has no result in 300 closed levels; the second leaves
    // 600 levels open, with "2*" between the first 400 and the other 200.
    std::vector<std::string> texts = {std::string(300, '(') + "1+1B" + std::string(300, ')'),
                                      std::string(400, '(') + "2*" + std::string(200, '(') + "1B"};
    std::string nested = "1B";
    // Each level adds "*1" behind the previous text, giving "(1B*1)", "((1B*1)*1)" and so on for
    // 250 levels, so the inside grows at its end while its beginning stays the same.
    for (int k = 0; k < 250; ++k) nested = "(" + nested + "*1)";
    texts.push_back(nested);
    for (int i = 0; i < 200; ++i) {
        const std::string& unit = units[next() % std::size(units)];
        const std::string& other = units[next() % std::size(units)];
        std::string s;
        const int n = 300 + static_cast<int>(next() % 900);
        while (static_cast<int>(s.size()) < n) {
            // Of 16 draws, 14 repeat the unit, one adds another unit and one a single stray
            // character. The text is mostly regular, with breaks at unforeseen places where a
            // reused reduction no longer fits.
            const std::uint32_t pick = next() % 16;
            if (pick == 0) {
                s += noise[next() % noise.size()];
            } else if (pick == 1) {
                s += other;
            } else {
                s += unit;
            }
        }
        // Half of the texts get up to 199 closing parentheses, which may be fewer or more than the
        // levels opened; the rest end as they are.
        if (next() % 2 == 0) s += std::string(next() % 200, ')');
        texts.push_back(s);
    }
    for (const auto& text : texts) expect_no_change(text);
}

// radix_after must tell, from the text and the radix before it, what a full evaluation would
// leave. Two starting values are needed to tell a radix that is kept from one that is reset: with
// 0 alone, both would look the same.
TEST_F(RealEvaluator, RadixAfterFollowsTheDriver) {
    const std::string texts[] = {
        "255#h", "", "   ", "1#q#b", "2#5", "a#b#o", "7", std::string(32768, '1') + "#h", " 12 #B "};
    for (const auto& text : texts) {
        for (std::uint16_t before : {0, 2}) {
            SetUp();
            // Set after SetUp, so that the reset cannot undo it.
            xxxx::BIT_HEX_OCT = before;
            evaluate(text);
            EXPECT_EQ(radix_after(text, before), xxxx::BIT_HEX_OCT)
                << '\'' << text.substr(0, 20) << "' " << before;
        }
    }
}

// A kept reduction reused level after level, for a text that holds the last one with characters
// before and after it, that is a part of it, or that begins as it does, tells whether there is a
// result text and leaves the status as SIMPLE_OPERATION does.
TEST_F(RealEvaluator, KeptReductionIsTheReduction) {
    const std::string alphabet = "1111222009999..EE++--***//^^!BH,";
    testing_support::Random random(424242);
    auto next = [&random] { return random.next(); };
    auto random_text = [&](int longest) { return random.text(alphabet, longest); };
    // Units repeated make the long runs of operators whose results feed each other.
    const std::string units[] = {"1*", "2*",   "1/",       "1+", "2^", "1.0/100.0", "3.14159265359",
                                 ".",  "1B*1", "*9.0E+000"};
    // text[at, at + length) is the last text's [last_at, last_at + length).
    struct Shared {
        std::size_t at, last_at, length;
    };
    using fast::KeptReduction;
    // Reduces one text twice from the same starting status, with SIMPLE_OPERATION and with the
    // kept reduction, and compares the outcomes. In two thirds of the calls an error 9 is already
    // on the status, so the handling of an earlier error must match too.
    auto check = [&](KeptReduction& kept, const std::string& text, std::optional<Shared> shared) {
        const std::uint16_t before = static_cast<std::uint16_t>(next() % 3 == 0 ? 0 : 9);
        SetUp();
        if (before != 0) xxxx::ERR_EXIT(before);
        const auto plain = SIMPLE_OPERATION(text);
        const std::uint16_t gerr = xxxx::GERR;
        const std::string fejl = xxxx::FEJL;
        SetUp();
        if (before != 0) xxxx::ERR_EXIT(before);
        const fast::Outcome o =
            shared ? kept.reduce(std::string_view(text).substr(0, shared->at), shared->last_at,
                                 shared->length, std::string_view(text).substr(shared->at + shared->length))
                   : kept.reduce(text, 0, 0, {});
        // The status is compared only after the outcome has been put on it; until this call the
        // kept side has not been asked to report.
        KeptReduction::put_status(o);
        const std::string shown =
            '\'' + text + "' sharing " +
            (shared ? std::to_string(shared->at) + "," + std::to_string(shared->last_at) : "-");
        EXPECT_EQ(o.result, plain.has_value()) << shown;
        EXPECT_EQ(xxxx::GERR, gerr) << shown;
        EXPECT_EQ(xxxx::FEJL, fejl) << shown;
        // The kept object must now hold exactly this text, because the positions given at the next
        // level refer to it.
        EXPECT_EQ(kept.text(), text) << shown;
        // False once anything has failed. The callers then stop, since each level builds on the
        // one before and would only repeat the failure.
        return !HasFailure();
    };
    for (int trial = 0; trial < 1500; ++trial) {
        // A new object for each trial has no last text to share with, which is why the first check
        // passes no shared part; the levels after it all reuse this object.
        KeptReduction kept;
        std::string text;
        const int reps = static_cast<int>(next() % 60);
        const std::string& unit = units[next() % std::size(units)];
        for (int k = 0; k < reps; ++k) text += next() % 4 == 0 ? random_text(3) : unit;
        text += random_text(8);
        if (text.empty()) text = "1";
        if (!check(kept, text, std::nullopt)) return;
        for (int level = 0; level < 12; ++level) {
            // The size test also protects the remainders below: from 9 characters on, a third or a
            // quarter of the size is at least 2, so there is no remainder by zero. More than two
            // thirds of the text is kept as the common start.
            if (text.size() > 8 && next() % 5 == 0) {
                // The same start, another end.
                const std::size_t keep = text.size() - next() % (text.size() / 3);
                const std::string other = text.substr(0, keep) + random_text(6);
                if (!check(kept, other, Shared{0, 0, keep})) return;
                text = other;
                continue;
            }
            if (text.size() > 8 && next() % 4 == 0) {
                // Less than a quarter is cut from each end, so more than half of the last text
                // remains. The new text lies wholly inside the last one and has nothing before or
                // after the shared part.
                const std::size_t cut_before = next() % (text.size() / 4),
                                  cut_after = next() % (text.size() / 4);
                const std::string part = text.substr(cut_before, text.size() - cut_before - cut_after);
                if (!check(kept, part, Shared{0, cut_before, part.size()})) return;
                text = part;
                continue;
            }
            std::string before = next() % 3 == 0 ? random_text(4) : unit;
            std::string after = next() % 2 == 0 ? std::string() : (next() % 2 ? random_text(4) : unit);
            if (next() % 5 == 0) std::swap(before, after);
            // Now and then its first characters are gone before it grows (a sign merged away).
            const std::size_t cut = text.size() > 4 && next() % 4 == 0 ? 1 + next() % 3 : 0;
            // With the text "2*3*4", "1+" before it, nothing after it and a cut of 1, this gives
            // "1+*3*4". The shared part "*3*4" starts at 2 in the new text and at 1 in the last
            // one, and is 4 long.
            const std::string grown = before + text.substr(cut) + after;
            if (!check(kept, grown, Shared{before.size(), cut, text.size() - cut})) return;
            // The new text becomes the last one, in step with what the kept object now holds;
            // otherwise the offsets of the next level would point into the wrong text.
            text = grown;
        }
    }
}

// A kept reduction whose text loses its end, then its first characters. The "*" chain takes one
// sign of the run in front into each left operand, so each step keeps what it wrote back as far
// as the steps after it read: with the end gone, the steps after the first read less far, and what
// the first kept below that is no part of the output once the front is cut and other characters
// stand there (the kept runs must be those of fresh runs over each text).
TEST_F(RealEvaluator, KeptStepsHoldNoMoreThanTheStepsAfterThemRead) {
    // The new text: head, the last text from `from` on (`length` characters; all of it for 0),
    // then tail.
    struct Level {
        const char* head;
        std::size_t from, length;
        const char* tail;
    };
    const std::vector<std::vector<Level>> cases = {
        {{"****/****5B", 0, 0, ""}, {"++++++++", 0, 11, ""}, {"", 0, 13, ""}, {"7", 3, 10, ""}},
        {{"****/****5B", 0, 0, ""}, {"++++++++", 0, 11, ""}, {"", 0, 13, ""}, {"1", 1, 12, "*5"}},
        {{"****/****5B", 0, 0, ""}, {"--------", 0, 11, ""}, {"", 0, 13, ""}, {"7", 3, 10, "*2"}},
        {{"****/****5B", 0, 0, ""}, {"+-+-+-+-", 0, 11, ""}, {"", 0, 14, ""}, {"7", 2, 12, ""}},
    };
    for (const auto& levels : cases) {
        fast::KeptReduction kept;
        std::string text;
        for (const Level& l : levels) {
            const std::string kept_part = l.length == 0 ? std::string() : text.substr(l.from, l.length);
            const std::string next = l.head + kept_part + l.tail;
            SetUp();
            const bool plain = SIMPLE_OPERATION(next).has_value();
            const std::uint16_t gerr = xxxx::GERR;
            SetUp();
            const std::string_view v = next;
            const fast::Outcome o =
                l.length == 0 ? kept.reduce(v, 0, 0, {})
                              : kept.reduce(v.substr(0, std::string_view(l.head).size()), l.from, l.length,
                                            v.substr(std::string_view(l.head).size() + l.length));
            EXPECT_EQ(o.result, plain) << next;
            EXPECT_EQ(o.gerr, gerr) << next;
            EXPECT_EQ(kept.differs_from_fresh(), "") << next;
            text = next;
        }
    }
}

// A kept reduction tells when its text begins with a product chain that overflows (a literal of
// digits, then "*" operators one right after the other, each on all the output so far, none with a
// negative right operand, up to one that writes "+Inf" with a finite right operand, and one more
// right after it); digit factors put before such a text reduce as it does from that operator on,
// so that they have a result text when it has one, and none when it has none. Texts that just miss
// a condition are told apart, among them those where the factors would change that.
TEST_F(RealEvaluator, KeptReductionTellsAChainThatOverflows) {
    struct Case {
        const char* text;
        std::size_t max_steps;
        bool overflows;
    };
    const Case cases[] = {
        {"5*1E300*1E300*5", 8, true},                   // the operator after "+Inf" reads nothing
        {"5*!*1E300*1E300*5+1B", 8, true},              // "!" is a factor 1
        {"1797693134862*1E295*10*1.000001*2", 8, true}, // the largest written value, then over it
        {"5*1E300*1E300*5*1E1234567", 8, true},         // after it, an infinite factor is no matter
        {"5*1E300*1E300*5", 1, false},                  // the chain is longer than the steps allowed
        // No operator after the overflow: with a factor before, the chain overflows one operator
        // earlier and the last writes a zero after "+Inf", which leaves no result text where the
        // text alone has one (its "f" stands last, never read).
        {"5*1E300*1E300", 8, false},
        {"5*1E300*1E300+1B", 8, false},
        // An infinite factor at the overflow: after an earlier overflow, 0 times it is "Nan".
        {"5*1E300*1E1234567*5", 8, false},
        {"1797693134862*1E295*10*5", 8, false}, // the largest written value, and no further
        {"5*1E300*-1E300*5", 8, false},         // a negative factor: "-Inf"
        {"5*1E300*+1E300*5", 8, true},          // a "+" is no negative factor
        {"5*1E300/1*1E300*5", 8, false},        // a "/" operator ran within the chain
        // "/" operators after the operator that follows the overflow take nothing from the chain:
        // the first "/" result begins after that operator's right operand, or right at its end
        // (the sign that ends it), and may report (a divisor 0); one that takes that operand, or
        // one of the chain's, is refused.
        {"5*1E300*1E300*5*1.0/100.0*92", 8, true},
        {"5*1E300*1E300*5-6/3", 8, true},
        {"5*1E300*1E300*5*7/0+1", 8, true},
        {"5*1E300*1E300*5/2*3", 8, false},
        {"5*1E300*1E300/2*5*3", 8, false},
        {"5*1E300*1E300*5*6^2/3", 8, false},        // a "^" operator ran after it
        {"5^1*1E300*1E300*5", 8, false},            // a "^" operator ran
        {"5.5*1E300*1E300*5", 8, false},            // the first literal is not only digits
        {"12345678901234*1E300*1E300*5", 8, false}, // nor at most 13 of them
        {"0*1E300*1E300*1E300*5", 8, false},        // nor a factor of at least 1
        {"5*1E300+1*1E300*1E300*5", 8, false},      // the chain stops before it overflows
        {"*5*1E300*1E300*5", 8, false},             // no literal first
    };
    const std::string heads[] = {"5*", "1*", "0001*", "9999999999999*", "1*2*3*"};
    for (const Case& c : cases) {
        fast::KeptReduction kept;
        kept.reduce(c.text, 0, 0, {});
        EXPECT_EQ(kept.begins_with_overflowing_chain(c.max_steps), c.overflows) << c.text;
        if (!c.overflows) continue;
        SetUp();
        const bool result = SIMPLE_OPERATION(c.text).has_value();
        for (const std::string& head : heads) {
            SetUp();
            EXPECT_EQ(SIMPLE_OPERATION(head + c.text).has_value(), result) << head << c.text;
        }
    }
    // Random chains of factors, large and small, signed, infinite, factorials, refused, with
    // random ends: wherever a kept reduction tells an overflowing chain, factors before it change
    // nothing of whether there is a result text.
    const std::string factors[] = {"5",    "1E300", "9E299",     "!",    "+3", "2.5",           "1E-300",
                                   "0",    "-2",    "1E1234567", "171!", "1B", "1797693134862", "1.000001",
                                   "7E+5", ".5",    "3!"};
    const std::string alphabet = "1259.E+-*/^!B";
    // Factors that hold "/" operators (quotients, percents, a divisor 0, a signed or refused
    // divisor), within the chain or after it: those told run after the operator that follows the
    // overflow.
    const std::string quotients[] = {"1.0/100.0", "7/0", "-6/3", "2/1E-300", "1/3/0", "5/1B", "1E300/3"};
    testing_support::Random random(77);
    // How many random chains a kept reduction tells as overflowing, and how many of those hold a
    // "/" (every third factor or so is a quotient when `with_quotients`).
    const auto check_random_chains = [&](int trials, bool with_quotients) {
        std::pair<int, int> told{0, 0};
        for (int trial = 0; trial < trials; ++trial) {
            std::string text = std::to_string(1 + random.below(99999));
            for (std::size_t k = 1 + random.below(8); k > 0; --k) {
                text += "*";
                text += with_quotients && random.below(3) == 0 ? quotients[random.below(std::size(quotients))]
                                                               : factors[random.below(std::size(factors))];
            }
            text += random.text(alphabet, 6);
            fast::KeptReduction kept;
            kept.reduce(text, 0, 0, {});
            if (!kept.begins_with_overflowing_chain(64)) continue;
            ++told.first;
            if (text.find('/') != std::string::npos) ++told.second;
            SetUp();
            const bool result = SIMPLE_OPERATION(text).has_value();
            std::string head;
            for (std::size_t k = 1 + random.below(3); k > 0; --k)
                head += std::to_string(1 + random.below(9999999)) + "*";
            SetUp();
            EXPECT_EQ(SIMPLE_OPERATION(head + text).has_value(), result) << head << text;
            if (HasFailure()) break;
        }
        return told;
    };
    EXPECT_GT(check_random_chains(4000, false).first, 100); // the random chains do reach the case
    EXPECT_GT(check_random_chains(12000, true).second, 50);
    // Why an operator must follow the overflow: the text alone has a result text; with a factor
    // before it, which overflows one operator earlier, it has none.
    SetUp();
    EXPECT_TRUE(SIMPLE_OPERATION("5*1E300*1E300").has_value());
    SetUp();
    EXPECT_FALSE(SIMPLE_OPERATION("9999999999999*5*1E300*1E300").has_value());
}
