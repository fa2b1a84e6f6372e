// SPDX-License-Identifier: GPL-3.0-or-later
// The shared evaluator services: status and error table, text helpers and primitives, the
// integer literal reader, the radix conversion and the integer text writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Clib.hpp"
#include "Rlib.hpp"
#include "num.hpp"
#include "support.hpp"
#include "text.hpp"
#include "xxxx.hpp"

using namespace xxxx;
using testing_support::reset_status;

namespace {

const std::string kFallback = " ERROR OCCURED ERROR NUMBER :????";

} // namespace

TEST(ErrorTable, EveryNumberHasItsMessage) {
    struct Case {
        std::uint16_t number;
        std::string message;
    } cases[] = {
        {9, " Error occured. Empty runstring."},
        {10, " Error occured. Invalid start value of FOR loop."},
        {11, " Error occured. Invalid end value of FOR loop."},
        {16, " Error occured. Invalid real in string."},
        {17, " Error occured. Empty runstring."},
        {18, " Error occured. Invalid integer in string."},
        {19, " Error occured. Invalid integer in string."},
        {20, " Error occured. Invalid characters in runstring."},
        {21, " NOT IMPLEMENTED YET."},
        {30, " Error occured. Frac. power of neg. reals not allowed."},
        {31, " Error occured. Underflow occured in power."},
        {32, " Error occured. Overflow occured in power."},
        {33, " Error occured. Cannot divide with zero."},
        {34, " Error occured. Negative arg to LN or LOG."},
        {36, " Error occured. Integer overflow."},
        {39, " Error occured. Runstring TOO long."},
    };
    for (const auto& c : cases) {
        reset_status();
        ERR_EXIT(c.number);
        EXPECT_EQ(GERR, c.number);
        EXPECT_EQ(FEJL, c.message) << c.number;
        EXPECT_TRUE(ERR_OCC);
    }
}

TEST(ErrorTable, UnlistedNumbersGetTheLiteralFallback) {
    for (int n : {1, 5, 8, 12, 15, 22, 29, 35, 37, 38, 40, 999, 65535}) {
        reset_status();
        ERR_EXIT(static_cast<std::uint16_t>(n));
        EXPECT_EQ(FEJL, kFallback) << n;
        EXPECT_EQ(GERR, n);
    }
}

TEST(ErrorTable, LastReportWinsAndZeroKeepsTheMessage) {
    reset_status();
    ERR_EXIT(20);
    ERR_EXIT(33);
    EXPECT_EQ(GERR, 33);
    EXPECT_EQ(FEJL, " Error occured. Cannot divide with zero.");
    ERR_EXIT(0);
    EXPECT_EQ(GERR, 0);
    EXPECT_TRUE(ERR_OCC);
    EXPECT_EQ(FEJL, " Error occured. Cannot divide with zero.");
}

TEST(Status, IsPerThread) {
    reset_status();
    ERR_EXIT(33);
    std::uint16_t seen = 1;
    std::thread([&] {
        seen = GERR;
        ERR_EXIT(20);
    }).join();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(GERR, 33);
}

TEST(TextHelpers, TrimOnlyBlanks) {
    EXPECT_EQ(STRLTRIM("  a b  "), "a b  ");
    EXPECT_EQ(STRRTRIM("  a b  "), "  a b");
    EXPECT_EQ(STRLTRIM("   "), "");
    EXPECT_EQ(STRRTRIM("   "), "");
    EXPECT_EQ(STRLTRIM("\t a"), "\t a"); // a tab is no blank
    EXPECT_EQ(STRRTRIM("a \t"), "a \t");
}

TEST(TextHelpers, DeleteAndCutFollowTheRangeRules) {
    struct Case {
        long pos, count;
        std::string after;
    } cases[] = {{5, 10, "abcd"},   {7, 1, "abcdef"}, {0, 2, "abcdef"}, {2, 0, "abcdef"},
                 {2, -1, "abcdef"}, {1, 6, ""},       {2, 2, "adef"}};
    for (const auto& c : cases) {
        std::string s = "abcdef";
        STRDELETE(s, c.pos, c.count);
        EXPECT_EQ(s, c.after) << c.pos << "," << c.count;
    }
    std::string s = "1234567890";
    SETSTRLEN(s, 9);
    EXPECT_EQ(s, "123456789");
    SETSTRLEN(s, 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(STRLEN("abc"), 3);
}

TEST(TextPrimitives, InsertAndMoveClampPositions) {
    struct Case {
        std::string ins;
        long pos;
        std::string after;
    } cases[] = {{"XY", 1, "XYabc"}, {"XY", 0, "XYabc"},  {"XY", -5, "XYabc"}, {"XY", 2, "aXYbc"},
                 {"XY", 4, "abcXY"}, {"XY", 99, "abcXY"}, {"", 2, "abc"}};
    for (const auto& c : cases) {
        std::string v = "abc";
        STRINSERT(c.ins, v, c.pos);
        EXPECT_EQ(v, c.after) << c.ins << "@" << c.pos;
    }
    std::string v = "abc";
    STRMOVE(3, "123456", 5, v, 2); // only two characters remain from position 5
    EXPECT_EQ(v, "a56bc");
    v = "abc";
    STRMOVE(2, "123456", 0, v, 1); // a start below 1 counts as 1
    EXPECT_EQ(v, "12abc");
    v = "abc";
    STRMOVE(2, "123", 9, v, 1);
    EXPECT_EQ(v, "abc");
}

TEST(TextPrimitives, EraseEveryOccurrence) {
    std::string s = " 1 + 2 ,3 ";
    int n = 0;
    FJERN_BLANKE(s, n);
    EXPECT_EQ(s, "1+2,3");
    EXPECT_EQ(n, 5);
    CHR_ERASE(s, ',', n);
    EXPECT_EQ(s, "1+23");
    EXPECT_EQ(n, 4);
}

// The searches of a gap text find what a scan by position finds, wherever the gap stands: the
// text is spliced at random places so that the gap moves before, inside and after the matches.
TEST(TextPrimitives, GapTextSearchesMatchAScanByPosition) {
    testing_support::Random random(12);
    for (int round = 0; round < 2000; ++round) {
        txt::GapText t(random.text("(()x", 12));
        for (int splice = 0; splice < 3; ++splice) {
            const int first = 1 + static_cast<int>(random.below(static_cast<std::size_t>(t.size()) + 1));
            t.replace(first, first + static_cast<int>(random.below(3)) - 1, random.text("()y", 4));
            for (long from = -1; from <= t.size() + 2; ++from) {
                long back = std::min<long>(from, t.size());
                while (back > 0 && t.at(back) != '(') --back;
                long forw = std::clamp<long>(from, 1, t.size() + 1);
                while (forw <= t.size() && t.at(forw) != ')') ++forw;
                ASSERT_EQ(t.find_back('(', from), std::max<long>(back, 0)) << t.str() << " from " << from;
                ASSERT_EQ(t.find_forw(')', from), forw) << t.str() << " from " << from;
            }
        }
    }
}

// A replacement in the middle of an ends text moves one side or the other, shifts the text within
// its block and grows the block: whichever it does, the text is what std::string::replace makes.
// Long chains of edits on one text let the room on both sides run out and the block grow while
// the text is shifted; the ends' own edits are mixed in.
TEST(TextPrimitives, EndsTextReplacesAsAStringDoes) {
    testing_support::Random random(7);
    for (int round = 0; round < 300; ++round) {
        txt::EndsText t;
        std::string expected = random.text("abc", 40);
        t.assign(expected);
        for (int edit = 0; edit < 60; ++edit) {
            const std::string s = random.text("XYZ", edit % 7 == 0 ? 90 : 6);
            const std::size_t pos = random.below(expected.size() + 1);
            const std::size_t n = random.below(expected.size() - pos + 1);
            switch (random.below(4)) {
            case 0:
                t.replace_front(n, s);
                expected.replace(0, n, s);
                break;
            case 1:
                t.replace_back(n, s);
                expected.replace(expected.size() - n, n, s);
                break;
            default:
                t.replace(pos, n, s);
                expected.replace(pos, n, s);
            }
            ASSERT_EQ(t.view(), expected) << "round " << round << ", edit " << edit;
        }
    }
}

TEST(ReadInteger, LiteralTable) {
    struct Case {
        std::string text;
        bool ok;
        std::int32_t number;
        std::uint16_t error; // 0: none reported
    } cases[] = {
        {"123", true, 123, 0},
        {"  -123  ", true, -123, 0},
        {"+7", true, 7, 0},
        {"101B", true, 5, 0},
        {"-101B", true, -5, 0},
        {"777O", true, 511, 0},
        {"FFH", true, 255, 0},
        {"0FFH", true, 255, 0},
        {"1BH", true, 27, 0},
        {"1B", true, 1, 0},
        {"12B", false, 0, 0},
        {"8O", false, 0, 0},
        {"FGH", false, 0, 0},
        {"H", true, 0, 0},
        {"-B", true, 0, 0},
        {"5!", true, 120, 0},
        {"-5!", true, -120, 0},
        {"0!", true, 1, 0},
        {"12!", true, 479001600, 0},
        {"13!", false, 0, 0},
        {"2147483647!", false, 0, 0},
        {"-2147483648!", true, -1, 19}, // 2147483648 is no 32-bit number: the argument counts as 0
        {"5!!", true, 1, 19},
        {"-A!", true, -1, 19},
        {"1A", true, 0, 19},
        {"5!3", true, 0, 19},
        {"2147483647", true, 2147483647, 0},
        {"-2147483648", true, -2147483647 - 1, 0},
        {"2147483648", true, 0, 19},
        {"+2147483648", true, 0, 19},
        {"-2147483649", true, 0, 19},
        {"9999999999", true, 0, 19},
        {"-9999999999", true, 0, 19},
        {"12345678901", false, 0, 0},
        {"+1234567890", true, 1234567890, 0},
        {"0000000012", true, 12, 0},
        {"-0", true, 0, 0},
        {"+", true, 0, 19}, // a sign alone passes the scan and fails the conversion
        {"-", true, 0, 19},
        {"1.5", false, 0, 0},
        {"1 2", true, 0, 19}, // the count takes the blank that stopped the scan
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        // Radix literals as long as 32 bits allow, and one digit longer.
        {"111111111111111111111111111111B", true, 1073741823, 0},
        {"0111111111111111111111111111111B", false, 0, 0},
        {"7777777777O", true, 1073741823, 0},
        {"17777777777O", false, 0, 0},
        {"FFFFFFFH", true, 268435455, 0},
        {"0FFFFFFFH", false, 0, 0},
    };
    for (const auto& c : cases) {
        reset_status();
        std::string text = c.text;
        std::int32_t number = -999;
        bool ok = READ_INTEGER(text, number);
        EXPECT_EQ(ok, c.ok) << '\'' << c.text << '\'';
        if (c.ok) {
            EXPECT_EQ(number, c.number) << '\'' << c.text << '\'';
        }
        EXPECT_EQ(GERR, c.error) << '\'' << c.text << '\'';
        EXPECT_EQ(text, trim(c.text)); // the caller's text is trimmed in place
    }
}

TEST(StrRead, SliceIsACount) {
    std::int32_t v = -1;
    reset_status();
    STRREAD("x123y", 2, 3, v);
    EXPECT_EQ(v, 123);
    STRREAD("  -42", 1, 99, v); // a count past the end takes the rest; leading blanks skipped
    EXPECT_EQ(v, -42);
    EXPECT_EQ(GERR, 0);
    STRREAD("12 ", 1, 3, v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(GERR, 19);
    reset_status();
    STRREAD("+", 1, 1, v);
    EXPECT_EQ(GERR, 19);
}

TEST(ConvertExpression, RadixTable) {
    struct Case {
        std::uint16_t radix;
        std::string in, out;
    } cases[] = {
        {1, "5", "101"},
        {1, "2", "10"},
        {1, "1", "01"},
        {1, "0", "00"},
        {2, "8", "10"},
        {2, "7", "07"},
        {2, "511", "777"},
        {3, "255", "FF"},
        {3, "  255  ", "FF"},
        {3, "15", "0F"},
        {3, "16", "10"},
        {3, "4096", "1000"},
        {3, "2147483647", "7FFFFFFF"},
        {3, "FFH", "FF"},
        // Negative values are written as their 32-bit two's complement.
        {3, "-4", "FFFFFFFC"},
        {1, "-1", "11111111111111111111111111111111"},
        {2, "-1", "37777777777"},
    };
    for (const auto& c : cases) {
        reset_status();
        BIT_HEX_OCT = c.radix;
        std::string buff = c.in;
        CONVERT_EXPRESSION(buff);
        EXPECT_EQ(buff, c.out) << c.radix << " '" << c.in << '\'';
        EXPECT_EQ(GERR, 0);
    }
}

TEST(ConvertExpression, FailuresKeepTheTrimmedText) {
    struct Case {
        std::uint16_t radix;
        std::string in, out;
        std::uint16_t error;
    } cases[] = {
        {3, " 1.5 ", "1.5", 20}, {1, "1.000000000000E+000", "1.000000000000E+000", 20},
        {1, "", "", 20},         {4, " 255 ", "255", 21},
        {0, "7", "7", 21},
    };
    for (const auto& c : cases) {
        reset_status();
        BIT_HEX_OCT = c.radix;
        std::string buff = c.in;
        CONVERT_EXPRESSION(buff);
        EXPECT_EQ(buff, c.out) << '\'' << c.in << '\'';
        EXPECT_EQ(GERR, c.error) << '\'' << c.in << '\'';
        EXPECT_EQ(FEJL, error_message(c.error));
    }
}

TEST(StrWrite, AppendsAtTheEnd) {
    struct Case {
        std::string before;
        long ind;
        std::int32_t ta;
        std::string after;
        int out;
        std::uint16_t error;
    } cases[] = {
        {"", 1, 42, "42", 2, 0},
        {"", 1, -7, "-7", 2, 0},
        {"", 1, 0, "0", 1, 0},
        {"", 1, -2147483647 - 1, "-2147483648", 11, 0},
        {"", 1, 2147483647, "2147483647", 10, 0},
        {"AB", 3, 5, "AB5", 3, 0},
        {"AB", 1, 5, "AB5", 3, 999},
    };
    for (const auto& c : cases) {
        reset_status();
        std::string st = c.before;
        int out = -1;
        Clib::STRWRITE(st, c.ind, out, c.ta);
        EXPECT_EQ(st, c.after);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(GERR, c.error);
        if (c.error) {
            EXPECT_EQ(FEJL, kFallback);
        }
    }
}

// A decimal literal is read to the double std::from_chars gives (bit for bit), whether the exact
// short way takes it (digits below 2^53, exponent within 22) or not: on the result texts the
// evaluators write, on random texts of digits, points and exponents, and on the edges of the
// short way.
TEST(NumberTexts, DecimalsReadAsFromCharsReadsThem) {
    std::vector<std::string> texts = {"9007199254740992",
                                      "9007199254740993",
                                      "1E22",
                                      "1E23",
                                      "1E-22",
                                      "1E-23",
                                      "4.9E-324",
                                      "0E999",
                                      "0.0E-99",
                                      "123456789012345678901",
                                      "5.",
                                      ".5",
                                      "1.E5",
                                      "00012.500E+001",
                                      "552811228948083773E9"};
    testing_support::Random random(2026);
    for (int k = 0; k < 20000; ++k) {
        texts.push_back(random.text("0123456789.E+-", 24));
        std::uint64_t bits = 0;
        for (int j = 0; j < 5; ++j) bits = bits << 15 | random.next();
        const double x = std::bit_cast<double>(bits);
        if (std::isfinite(x)) texts.push_back(Rlib::real_literal(x));
        texts.push_back(Rlib::real_literal(static_cast<double>(random.next()) / (1 + random.below(1000))));
        // 15 to 19 digits with an exponent near the edge of the short way.
        std::string long_digits = std::to_string(1 + random.below(9)) + random.text("0123456789", 18);
        while (long_digits.size() < 15) long_digits += '7';
        texts.push_back(long_digits + "E" + (random.below(2) ? "-" : "") + std::to_string(random.below(30)));
    }
    for (const std::string& t : texts) {
        const std::string_view body =
            std::string_view(t).substr(!t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0);
        if (body.empty() || !(body[0] == '.' || (body[0] >= '0' && body[0] <= '9'))) continue;
        double expected = 0.0;
        const auto r = std::from_chars(body.data(), body.data() + body.size(), expected);
        if (r.ec != std::errc{} || r.ptr != body.data() + body.size()) continue;
        if (t[0] == '-') expected = -expected;
        double got = 0.0;
        ASSERT_TRUE(num::parse_real(t, got)) << t;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << t;
        double plain = 0.0;
        if (num::parse_plain_decimal(t, plain)) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(expected)) << t;
        }
    }
}

// The plain reader takes only digits with an optional point between digit runs and a short
// exponent; the forms the real reader judges otherwise (the decimal comma, "!", radix letters,
// long exponents, empty digit runs, blanks) go the general way.
TEST(NumberTexts, PlainDecimalsLeaveOtherFormsToTheGeneralReader) {
    for (const char* t : {"", "+", "1,5", "5!", "1B", "1 5", ".5", "5.", "1E", "1E+", "1E1234", "1.5.2",
                          "--1", "1E999", "99999999999999999999", "1e23"}) {
        double v = 0.0;
        EXPECT_FALSE(num::parse_plain_decimal(t, v)) << '\'' << t << '\'';
    }
    double v = 0.0;
    ASSERT_TRUE(num::parse_plain_decimal("-0.000000000000E+000", v));
    EXPECT_TRUE(std::signbit(v));
    ASSERT_TRUE(num::parse_plain_decimal("+1.234567890123E+003", v));
    EXPECT_EQ(v, 1234.567890123);
}

// The 17 digits every real result text is rounded from are those std::to_chars gives, whether
// the exact integer way takes the value or not: random doubles of every magnitude, the values
// next to powers of ten, and values whose 18th digit is an exact 5 (the ties, rounded to even).
TEST(NumberTexts, SeventeenDigitsAsToCharsGivesThem) {
    std::vector<double> values = {1.0, 0.1, 0.3, 2.0 / 3.0, 1e-15, 1e30, 9.999999999999999e29, 123456.789};
    for (int e = -16; e <= 31; ++e) {
        const double p = std::pow(10.0, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)});
    }
    testing_support::Random random(17);
    for (int k = 0; k < 100000; ++k) {
        std::uint64_t bits = 0;
        for (int j = 0; j < 5; ++j) bits = bits << 15 | random.next();
        const double any = std::bit_cast<double>(bits);
        if (std::isfinite(any) && any != 0.0) values.push_back(any);
        const double exponent = -16.0 + 47.0 * random.next() / 32768.0 + random.next() / (32768.0 * 32768.0);
        values.push_back(std::pow(10.0, exponent));
        // m / 2^j with m odd and 18 significant digits: the 18th is 5.
        const std::uint64_t m = (std::uint64_t{1} << 52) + ((bits >> 12) | 1);
        values.push_back(std::ldexp(static_cast<double>(m), -static_cast<int>(1 + random.below(4))));
    }
    for (const double x : values) {
        const num::Digits17 got = num::digits17(x), expected = num::digits17_by_to_chars(x);
        EXPECT_EQ(got.n, expected.n) << x;
        EXPECT_EQ(got.exp, expected.exp) << x;
    }
}
