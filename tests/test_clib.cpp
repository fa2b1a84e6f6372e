// SPDX-License-Identifier: GPL-3.0-or-later
// The integer evaluator, stage by stage: normalisation, operator reduction, parentheses and the
// driver. Each row names its input so that a failing row says which text went wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Clib.hpp"
#include "support.hpp"
#include "xxxx.hpp"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// a, then op and a again as often as the text stays within n characters.
std::string chain(const std::string& a, const std::string& op, std::size_t n) {
    std::string s = a;
    while (s.size() + op.size() + a.size() <= n) s += op + a;
    return s;
}

class ClibTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    static void reset(std::uint16_t radix = 0) { testing_support::reset_status(radix); }
    // The last error reported (0 for none) must be `error`, and the flag must agree with it.
    static void expect_error(std::uint16_t error, const std::string& input) {
        EXPECT_EQ(xxxx::GERR, error) << "input: '" << input << "'";
        EXPECT_EQ(xxxx::ERR_OCC, error != 0) << "input: '" << input << "'";
    }
    static std::string normalise(std::string text) {
        Clib::CONV_TO_UPPER_CASE(text);
        int IL1 = -1;
        Clib::INIT_EXP(text, IL1);
        EXPECT_EQ(IL1, txt::len(text)) << "the length INIT_EXP gives back";
        return text;
    }
};

struct TextCase {
    std::string in;
    std::string out;
    std::uint16_t error; // last error reported, 0 for none
};

// ---- Normalisation ----

TEST_F(ClibTest, UpperCaseTouchesOnlyTheLettersAToZ) {
    std::string s = "abz,AZ`{ 09#h\xe9";
    Clib::CONV_TO_UPPER_CASE(s);
    EXPECT_EQ(s, "ABZ,AZ`{ 09#H\xe9");
}

TEST_F(ClibTest, Normalisation) {
    const TextCase cases[] = {
        // The worked examples.
        {"12 mod 5", "12\\5", 0},
        {"12 MOD 5", "12\\5", 0},
        {"12 Mod 5", "12\\5", 0},
        {"7 MOD 2 MOD 3", "7\\2\\3", 0},
        {"7MODMOD2", "7\\\\2", 0},
        {"2 ** 3", "2^3", 0},
        {"ffh + 1", "FFH+1", 0},
        {"1,000 + 2", "1000+2", 0},
        {"255#h", "255", 0},
        {"1101b#h", "1101B", 0},
        {"2#5", "2", 0},
        {"255,h", "255", 0},
        {"(1+2)(3-4)", "(1+2)*(3-4)", 0},
        {"5--3", "5+3", 0},
        {"5#", "5#", 0},
        {"#5", "", 0},
        {"1,5", "15", 0},
        {"7", "7", 0},
        // Only the last "#" cuts, and never one in position 1 of a longer text.
        {"1#2#3", "1#2", 0},
        {"#12", "#12", 0},
        {"2#q", "2", 0},
        // Only the last comma is looked at; a two-character text has none to cut at.
        {"1,h,5", "1H5", 0},
        {",h", "H", 0},
        {"255,o#b", "255", 0},
        {"2***3", "2^*3", 0},
        {"2****3", "2^^3", 0},
        // Sign pairs never overlap, and only one sweep is made.
        {"5---3", "5+-3", 0},
        {"5+-3", "5-3", 0},
        {"5-+-3", "5--3", 0},
        // A ")" in position 1 is not examined; inserted products do not hide the next pair.
        {")(1)", ")(1)", 0},
        {"(1))(2)", "(1))*(2)", 0},
        {"(1)(2)(3)", "(1)*(2)*(3)", 0},
        {"()()", "()*()", 0},
        // Only the blank is erased; a tab stays.
        {"1\t+ 2", "1\t+2", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(normalise(c.in), c.out) << "input: '" << c.in << "'";
}

TEST_F(ClibTest, ModulusWordMustBeUpperCaseWhenNormalised) {
    // INIT_EXP on its own knows only the upper-case word: the driver upper-cases first.
    std::string s = "12 mod 5";
    int IL1 = 0;
    Clib::INIT_EXP(s, IL1);
    EXPECT_EQ(s, "12mod5");
    EXPECT_EQ(IL1, 6);
    expect_error(0, "12 mod 5");
}

// ---- Operator reduction ----

TEST_F(ClibTest, ArithmeticRoutines) {
    using F = std::int32_t (*)(std::int32_t, std::int32_t);
    struct Case {
        const char* name;
        F f;
        std::int32_t a, b, result;
        std::uint16_t error;
    } cases[] = {
        {"YIX", Clib::YIX, 2, 30, 1073741824, 0},
        {"YIX", Clib::YIX, 2, 31, 0, 36},
        {"YIX", Clib::YIX, -2, 31, 0, 36}, // a magnitude of 2^31 overflows whatever the sign
        {"YIX", Clib::YIX, -2, 30, -1073741824, 0},
        {"YIX", Clib::YIX, -2, 2, -4, 0}, // the sign of the base is carried
        {"YIX", Clib::YIX, -3, 0, -1, 0},
        {"YIX", Clib::YIX, 2, -1, 1, 0},
        {"YIX", Clib::YIX, 0, 0, 1, 0},
        {"YIX", Clib::YIX, 0, -1, 1, 0},
        {"YIX", Clib::YIX, 0, 5, 0, 0},
        {"YIX", Clib::YIX, 1, kMax, 1, 0},
        {"YIX", Clib::YIX, -1, kMax, -1, 0},
        {"YIX", Clib::YIX, -1, 2, -1, 0},
        {"YIX", Clib::YIX, 46340, 2, 2147395600, 0},
        {"YIX", Clib::YIX, 46341, 2, 0, 36},
        {"YIX", Clib::YIX, kMin, 1, 0, 36},
        {"YIX", Clib::YIX, kMin, 0, -1, 0},
        {"YIX", Clib::YIX, 3, kMax, 0, 36},
        {"MULT", Clib::MULT, 65536, 65536, 0, 36},
        {"MULT", Clib::MULT, -65536, 32768, kMin, 0},
        {"MULT", Clib::MULT, 65536, 32768, 0, 36},
        {"MULT", Clib::MULT, -1, kMin, 0, 36},
        {"MULT", Clib::MULT, -6, 7, -42, 0},
        {"DIV_P", Clib::DIV_P, 7, -2, -3, 0},
        {"DIV_P", Clib::DIV_P, -7, 2, -3, 0},
        {"DIV_P", Clib::DIV_P, 100, 7, 14, 0},
        {"DIV_P", Clib::DIV_P, 5, 0, 0, 33},
        {"DIV_P", Clib::DIV_P, kMin, -1, 0, 36},
        {"DIV_P", Clib::DIV_P, kMin, 1, kMin, 0},
        {"MQD", Clib::MQD, -7, 2, -1, 0},
        {"MQD", Clib::MQD, 7, -2, 1, 0},
        {"MQD", Clib::MQD, 10, 3, 1, 0},
        {"MQD", Clib::MQD, 5, 0, 0, 33},
        {"MQD", Clib::MQD, kMin, -1, 0, 0},
        {"ADD", Clib::ADD, kMax, 1, 0, 36},
        {"ADD", Clib::ADD, kMin, -1, 0, 36},
        {"ADD", Clib::ADD, kMax, kMin, -1, 0},
        {"MINUS", Clib::MINUS, kMin, 1, 0, 36},
        {"MINUS", Clib::MINUS, 0, kMin, 0, 36},
        {"MINUS", Clib::MINUS, -1, kMax, kMin, 0},
    };
    for (const auto& c : cases) {
        reset();
        const std::string row =
            std::string(c.name) + "(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")";
        EXPECT_EQ(c.f(c.a, c.b), c.result) << row;
        expect_error(c.error, row);
    }
}

TEST_F(ClibTest, DooperOperandLimits) {
    struct Case {
        std::string in;
        char oper;
        Clib::STRFUNC f;
        std::string out;
        std::uint16_t error;
    } cases[] = {
        // Blanks before either operand are skipped and stay part of the replaced span.
        {"2 * 3", '*', Clib::MULT, "6", 0},
        // The text is not trimmed: a leading blank is a left operand that the reader refuses.
        {" 2*3", '*', Clib::MULT, " 6", 0},
        {" *3", '*', Clib::MULT, "0", 16},
        // One sign on the left only.
        {"2--3*4", '*', Clib::MULT, "2--12", 0},
        // On the right a sign in the last position is not taken.
        {"2*-", '*', Clib::MULT, "0-", 16},
        {"2*-3", '*', Clib::MULT, "-6", 0},
        // The joining "+" follows any character of the integer literal set, letters included.
        {"F-3*-4", '*', Clib::MULT, "F+12", 0},
        {"2!-1*-2", '*', Clib::MULT, "2!+2", 0},
        {"2*-3*4", '*', Clib::MULT, "-24", 0},
        // The scan resumes behind the first character of the result.
        {"1-2-3", '-', Clib::MINUS, "-4", 0},
        {"10-2+3", '+', Clib::ADD, "10+1", 0},
        {"2-3+4+5", '+', Clib::ADD, "2+6", 0},
        // Operators in the first and the last position are never applied.
        {"*3*", '*', Clib::MULT, "*3*", 0},
        // The left operand reads the radix suffix with the literal.
        {"101B*2", '*', Clib::MULT, "10", 0},
        // Results longer than the spans they replace, one after another in one class.
        {"2^30+2^30+2^30", '^', Clib::YIX, "1073741824+1073741824+1073741824", 0},
        {chain("2^30", "-", 400), '^', Clib::YIX, chain("1073741824", "-", 879), 0},
        {"1-2^31-2^30", '^', Clib::YIX, "1+0-1073741824", 36},
    };
    for (const auto& c : cases) {
        reset();
        EXPECT_EQ(Clib::DOOPER(c.in, c.oper, c.f), c.out) << "input: '" << c.in << "'";
        expect_error(c.error, c.in);
    }
}

TEST_F(ClibTest, Reduction) {
    const TextCase cases[] = {
        // The worked examples.
        {"2+3*4", "14", 0},
        {"7*3/2", "7", 0},
        {"100/7/2", "7", 0},
        {"10-2+3", "11", 0},
        {"5-3-1+2", "3", 0},
        {"-2^2", "-4", 0},
        {"-7/2", "-3", 0},
        {"10\\3*2", "4", 0},
        {"2^3^2", "64", 0},
        {"65536*65536", "0", 36},
        // Single literals and the start rule.
        {"0FFH", "255", 0},
        {"7", "7", 0},
        {"  7  ", "7", 0},
        {"+5", "5", 0},
        {"-5", "-5", 0},
        {"-5*2", "-10", 0},
        {"--5", "5", 0},
        {"5!", "120", 0},
        {"3!*2", "12", 0},
        // Classes in their fixed order.
        {"7+5\\3", "9", 0},
        {"2^30", "1073741824", 0},
        {"2^31", "0", 36},
        {"-2^31", "0", 36},
        {"2^-1", "1", 0},
        {"0^0", "1", 0},
        {"7/-2", "-3", 0},
        {"-7\\2", "-1", 0},
        {"7\\-2", "1", 0},
        {"2147483647+1", "0", 36},
        {"-2147483647-1", "-2147483648", 0},
        // Division by zero, for "/" and for the remainder.
        {"5/0", "0", 33},
        {"5\\0", "0", 33},
        {"1+5/0+2", "3", 33},
        // An operator at the end is never applied, and the summation stops before it.
        {"3*", "3", 18},
        {"3+", "3", 18},
        {"-", "0", 18},
        {"+", "0", 16},
        // Illegal characters are reported and the reduction goes on.
        {"2 + 3", "5", 20},
        {"2.5", "2", 16},
        // Terms the reader refuses count as 0.
        {"*5", "0", 16},
        {"13!", "0", 16},
        {"12345678901+1", "1", 16},
        {"1A", "0", 19},
        {"2147483648", "0", 19},
        {"-2147483648", "0", 19},
        // The summation: an overflow stops it at once (the refused "-" term is never read).
        {"2147483647-1+2-", "0", 36},
        {"10-2+3-1+1", "11", 0},
        // An empty text is an error 17 and gives the empty text.
        {"", "", 17},
        {"   ", "", 17},
    };
    for (const auto& c : cases) {
        reset();
        EXPECT_EQ(Clib::SIMPLE_OPERATION(c.in), c.out) << "input: '" << c.in << "'";
        expect_error(c.error, c.in);
    }
}

// ---- Parentheses ----

TEST_F(ClibTest, Parentheses) {
    const TextCase cases[] = {
        // The worked examples.
        {"2*(3+4)", "14", 0},
        {"5-(2-7)", "10", 0},
        {"(0-2)^3", "-8", 0},
        {"(2)^(1+1)", "4", 0},
        {"(3)!", "6", 0},
        // Edge cases.
        {"2+3*4", "14", 0},
        {"2(3)", "23", 0},
        {"2*(3+4", "14", 0},
        {"(2))", "2", 20},
        {"5+(2-7)", "0", 0},
        {"2*(1-3)", "-4", 0},
        {"(0-2)^2", "4", 0},
        {"(0-2)^0", "1", 0},
        {"(0-3)^(0-1)", "-1", 0},
        {"(0-2)^(0-2)", "1", 0}, // -2 is even: the base is made positive first
        {"(2)^10B", "4", 0},
        {"(2)^", "2", 18},
        {"((1+2))", "3", 0},
        {"((((7))))", "7", 0},
        {"  (1+2)  ", "3", 0},
        // Letters before a "(" stay and reach the final evaluation.
        {"SIN(1)", "0", 16},
        {"FF(1)H", "4081", 0},
        // The last splice replaced the whole text: no final evaluation, which would refuse
        // the most negative value ('0-2147483648').
        {"(0-2147483647-1)", "-2147483648", 0},
        {"1*(0-2147483647-1)", "-2147483648", 0},
        // The sign merge made the result's "-" a "+" over the whole text: the final evaluation
        // runs all the same, so no "+" is left and nothing leaves the 32-bit range.
        {"-(0-2)", "2", 0},
        {" - (0-FFH)", "255", 0},
        {"-(0-2147483647-1)", "0", 19},
        // An even exponent makes the most negative base positive too: its powers below 1 are 1,
        // the others overflow.
        {"(0-2147483647-1)^0", "1", 0},
        {"(0-2147483647-1)^(0-2)", "1", 0},
        {"(0-2147483647-1)^2", "0", 36},
        {"(0-2147483647-1)^1", "0", 36}, // a magnitude of 2^31 overflows whatever the sign
        {"(0-1)^2147483647", "-1", 0},
        {"(1)^2147483647", "1", 0},
        // The inside after an error is what the reduction made of it.
        {"()", "", 17},
        {"(1)()", "1", 17},
        {"(3*)+1", "4", 18},
        {"(1/0)+2", "2", 33},
        {"(2^31)", "0", 36},
        // A power operand or base that the reader refuses counts as 0.
        {"()^2", "0", 16},
        {"(2)^12345678901", "1", 16},
        {"(2)^-", "1", 19},
    };
    for (const auto& c : cases) {
        reset();
        std::string BUI = "junk";
        EXPECT_EQ(Clib::OPERATION(c.in, BUI), c.out) << "input: '" << c.in << "'";
        expect_error(c.error, c.in);
    }
}

TEST_F(ClibTest, WorkBufferHoldsTheLastResultBuilt) {
    std::string BUI;
    EXPECT_EQ(Clib::OPERATION("(0-2)^3+(1+1)", BUI), "-6");
    EXPECT_EQ(BUI, "-8");
}

// ---- Driver ----

struct DriverCase {
    std::string in;
    std::uint16_t radix;
    std::string out;
    std::uint16_t error; // decides FMES and ERR; 0 for success
};

class ClibDriver : public ClibTest {
  protected:
    static void run(const DriverCase& c) {
        reset(c.radix);
        std::string OUTP = "junk", FMES = "junk";
        std::int32_t ERR = 99;
        Clib::MAINCALC(c.in, OUTP, FMES, ERR);
        const std::string row = "input: '" + c.in.substr(0, 40) + "' radix " + std::to_string(c.radix);
        EXPECT_EQ(OUTP, c.out) << row;
        EXPECT_EQ(FMES, c.error ? xxxx::error_message(c.error) : "") << row;
        EXPECT_EQ(ERR, c.error ? -1 : 0) << row;
        EXPECT_EQ(xxxx::BIT_HEX_OCT, c.radix) << row << ": the radix is the real evaluator's to set";
    }
};

TEST_F(ClibDriver, Outcomes) {
    const DriverCase cases[] = {
        {"2+3*4", 0, "14", 0},
        {"12 mod 5", 0, "2", 0},
        {"12 Mod 5", 0, "2", 0},
        {"7 MOD 2 MOD 3", 0, "1", 0},
        {"2 ** 3", 0, "8", 0},
        {"ffh + 1", 0, "256", 0},
        {"1,000 + 2", 0, "1002", 0},
        {"(1+2)(3-4)", 0, "-3", 0},
        {"5--3", 0, "8", 0},
        {"1,5", 0, "15", 0},
        {"2#5", 0, "2", 0},
        {"  -7 / 2  ", 0, "-3", 0},
        {"5#", 0, "5", 20},
        {"#5", 0, "", 17},
        // The radix the real evaluator found for the same text.
        {"255#h", 3, "FF", 0},
        {"255#h", 0, "255", 0},
        {"1101b#h", 3, "0D", 0},
        {"255,h", 3, "FF", 0},
        {"5", 1, "101", 0},
        {"8", 2, "10", 0},
        {"5", 4, "5", 21},
        // Errors: the text as far as the evaluation got, converted when a radix is asked for.
        {"2^31", 0, "0", 36},
        {"2^31", 3, "00", 36},
        {"5/0", 0, "0", 33},
        {"5 mod 0", 0, "0", 33},
        {"(0-2147483647-1)/-1", 0, "0", 36},
        {"(0-2147483647-1) mod -1", 0, "0", 0},
        {"-2147483648", 0, "0", 19},
        // Percent signs: the trimmed text as typed.
        {"10%", 0, "10%", 20},
        {"  5%ffh ", 0, "5%ffh", 20},
        {"10%", 3, "00", 19},
        // Empty texts.
        {"   ", 0, "", 17},
        {"", 0, "", 17},
        {"", 3, "", 20},
    };
    for (const auto& c : cases) run(c);
}

TEST_F(ClibDriver, MessagesOfTheEdgeCases) {
    std::string OUTP, FMES;
    std::int32_t ERR = 0;
    Clib::MAINCALC("5%", OUTP, FMES, ERR);
    EXPECT_EQ(FMES, " Error occured. Invalid characters in runstring.");
    EXPECT_EQ(ERR, -1);
    reset();
    Clib::MAINCALC("  ", OUTP, FMES, ERR);
    EXPECT_EQ(FMES, " Error occured. Empty runstring.");
    EXPECT_EQ(OUTP, "");
    EXPECT_EQ(ERR, -1);
}

TEST_F(ClibDriver, ResetsMessageAndFlagButNotTheErrorNumber) {
    xxxx::GERR = 7;
    xxxx::FEJL = "left over";
    xxxx::ERR_OCC = true;
    std::string OUTP, FMES;
    std::int32_t ERR = 99;
    Clib::MAINCALC("1+1", OUTP, FMES, ERR);
    EXPECT_EQ(OUTP, "2");
    EXPECT_EQ(FMES, "");
    EXPECT_EQ(ERR, 0);
    EXPECT_EQ(xxxx::GERR, 7);
}

TEST_F(ClibDriver, OverlongInputIsRefusedBeforeAnythingElse) {
    const std::string blanks(40000, ' ');
    const DriverCase cases[] = {
        {std::string(32768, '1'), 3, "", 39},
        {"1%" + std::string(32766, '1'), 0, "", 39},
        {"x" + std::string(32766, ' ') + "x", 2, "", 39},
        // The limit applies to the trimmed text.
        {blanks + "1+1" + blanks, 0, "2", 0},
        {chain("1", "+", 32767), 0, "16384", 0},
    };
    for (const auto& c : cases) run(c);
}

TEST_F(ClibDriver, LongChainsOfTheLongestText) {
    const std::size_t n = 32767;
    const std::string nested = std::string(16383, '(') + "1" + std::string(16383, ')');
    const DriverCase cases[] = {
        {chain("1", "-", n), 0, "-16382", 0},
        {chain("1", "*", n), 0, "1", 0},
        {"2" + chain("^1", "", n - 1), 0, "2", 0},
        {chain("1", " MOD ", n), 0, "0", 0},
        {chain("1", "/", n), 0, "1", 0},
        {chain("1", "**", n), 0, "1", 0},
        {nested, 0, "1", 0},
        {std::string(n - 1, '(') + "1", 0, "1", 0},
        {chain("(1)", "", n), 0, "1", 0},
        {"(0-1)^2147483647", 0, "-1", 0},
        {"1^2147483647", 0, "1", 0},
    };
    for (const auto& c : cases) run(c);
}

} // namespace
