// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation request: which text each box, the status line and the colour show after one
// Return, for every combination of outcomes; and the history.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Clib.hpp"
#include "request.hpp"
#include "xxxx.hpp"

using calc::Display;

namespace {

constexpr std::uint32_t kOldColour = 0x123456; // neither green nor red: shows when the colour is kept

// A display left by an earlier request, so that every kept text is visible.
Display previous() {
    Display d;
    d.Edit1 = "old real";
    d.Edit2 = "old default";
    d.Edit3 = "old integer";
    d.StatusBar1 = "old status";
    d.Color = kOldColour;
    return d;
}

Display press_return(Display d, const std::string& text, std::uint16_t radix_before = 0) {
    xxxx::BIT_HEX_OCT = radix_before;
    d.ComboBox1 = text;
    EXPECT_TRUE(calc::ComboBox1KeyDown(d, calc::VK_RETURN));
    return d;
}

const std::string kNotReal = "Not a real expression";

} // namespace

TEST(CalculationRequest, OutcomeTable) {
    struct Case {
        const char* row; // real error, radix requested, integer error
        std::string input, edit2, edit1, edit3, status;
        std::uint32_t colour;
    } cases[] = {
        {"no no no", "2+3*4", "14", "1.400000000000E+001", "14", "No error", calc::clGreen},
        {"no no yes", "2.5", "2.5", "2.500000000000E+000", "2", "No error", calc::clGreen},
        {"no yes no", "255#h", "old default", kNotReal, "FF", "No error", calc::clGreen},
        {"no yes yes", "200%#h", "old default", kNotReal, "200%#h", "old status", kOldColour},
        {"yes no no", "FFH", "255", kNotReal, "255", "No error", calc::clGreen},
        {"yes no yes", "abc", "old default", kNotReal, "old integer",
         " Error occured. Invalid real in string.", calc::clRed},
        {"yes yes no", "FFH#b", "11111111", kNotReal, "11111111", "No error", calc::clGreen},
        {"yes yes yes", "abc#h", "old default", kNotReal, "00",
         " Error occured. Invalid characters in runstring.", calc::clRed},
    };
    for (const auto& c : cases) {
        Display d = press_return(previous(), c.input);
        EXPECT_EQ(d.Edit2, c.edit2) << c.row << " '" << c.input << '\'';
        EXPECT_EQ(d.Edit1, c.edit1) << c.row << " '" << c.input << '\'';
        EXPECT_EQ(d.Edit3, c.edit3) << c.row << " '" << c.input << '\'';
        EXPECT_EQ(d.StatusBar1, c.status) << c.row << " '" << c.input << '\'';
        EXPECT_EQ(d.Color, c.colour) << c.row << " '" << c.input << '\'';
    }
}

TEST(CalculationRequest, IntegerDerivedFromTheDefaultResult) {
    struct Case {
        std::string input, edit2, edit3;
    } cases[] = {
        {"2.5", "2.5", "2"},
        {"3.5", "3.5", "4"},
        {"0-2.5", "-2.5", "-2"},
        {"1/3", "0.3333", "0"},
        {"3000000000", " 3.00000000E+009", "Integer overflow"},
        {"0-3000000000", "-3.00000000E+009", "Integer overflow"},
        // The derivation reads the displayed nine digits, not the value.
        {"2147483601.5", " 2.14748360E+009", "2147483600"},
    };
    for (const auto& c : cases) {
        Display d = press_return(previous(), c.input);
        EXPECT_EQ(d.Edit2, c.edit2) << c.input;
        EXPECT_EQ(d.Edit3, c.edit3) << c.input;
        EXPECT_EQ(d.StatusBar1, "No error") << c.input;
        EXPECT_EQ(d.Color, calc::clGreen) << c.input;
    }
}

TEST(CalculationRequest, EmptyInput) {
    for (const std::string text : {"", "    "}) {
        Display d = press_return(previous(), text);
        ASSERT_EQ(d.history.size(), 1u);
        EXPECT_EQ(d.history[0], text);
        EXPECT_EQ(d.Edit1, kNotReal);
        EXPECT_EQ(d.Edit2, "old default");
        EXPECT_EQ(d.Edit3, "old integer");
        EXPECT_EQ(d.StatusBar1, " Error occured. Empty runstring.");
        EXPECT_EQ(d.Color, calc::clRed);
    }
    // A radix request kept from the line before: the integer box gets the (empty) converted text.
    Display d = press_return(previous(), "", 3);
    EXPECT_EQ(d.Edit3, "");
    EXPECT_EQ(d.Edit2, "old default");
    EXPECT_EQ(d.Color, calc::clRed);
}

TEST(CalculationRequest, HistoryTakesEveryTextInOrder) {
    Display d;
    for (const std::string text : {"1+1", "1+1", "", "abc", "2"}) d = press_return(d, text);
    EXPECT_EQ(d.history, (std::vector<std::string>{"1+1", "1+1", "", "abc", "2"}));
}

TEST(CalculationRequest, OnlyReturnStartsIt) {
    Display d = previous();
    d.ComboBox1 = "2+2";
    for (int key : {0, 10, 27, 32, 65, 108, 0x10D}) EXPECT_FALSE(calc::ComboBox1KeyDown(d, key)) << key;
    EXPECT_TRUE(d.history.empty());
    EXPECT_EQ(d.Edit2, "old default");
    EXPECT_EQ(d.Color, kOldColour);
}

TEST(CalculationRequest, RadixRequestCarriesOverToAnEmptyLine) {
    Display d;
    d = press_return(d, "255#h");
    EXPECT_EQ(d.Edit3, "FF");
    EXPECT_EQ(xxxx::BIT_HEX_OCT, 3);
    d.ComboBox1 = "";
    calc::Outcome o;
    calc::ComboBox1KeyDown(d, calc::VK_RETURN, &o);
    EXPECT_EQ(xxxx::BIT_HEX_OCT, 3);
    EXPECT_EQ(o.real_error, 17);
    EXPECT_EQ(o.integer_error, -1);
    EXPECT_EQ(d.Edit3, "");
}

TEST(CalculationRequest, RoadOfOneRequest) {
    Display d;
    calc::Outcome o;
    d.ComboBox1 = "2+3*4";
    calc::ComboBox1KeyDown(d, calc::VK_RETURN, &o);
    EXPECT_EQ(o.real_out, "14");
    EXPECT_EQ(o.real_message, "1.400000000000E+001");
    EXPECT_EQ(o.real_error, 0);
    EXPECT_EQ(o.integer_out, "14");
    EXPECT_EQ(o.integer_message, "");
    EXPECT_EQ(o.integer_error, 0);
    EXPECT_EQ(d.Edit2, "14");
    EXPECT_EQ(d.Edit1, "1.400000000000E+001");
    EXPECT_EQ(d.Edit3, "14");
    EXPECT_EQ(d.StatusBar1, "No error");
    EXPECT_EQ(d.Color, calc::clGreen);
}

// An outcome evaluated into once more takes over nothing of the request before it: every field,
// the derived integer too, is what a fresh evaluation gives.
TEST(CalculationRequest, OutcomeEvaluatedIntoAgain) {
    calc::Outcome reused;
    for (const std::string text : {"2.5", "2+3*4", "1E10", "abc", "255#h", "", "3.5", "FFH", "1/3", "2.5"}) {
        xxxx::BIT_HEX_OCT = 0;
        const calc::Outcome fresh = calc::evaluate(text);
        xxxx::BIT_HEX_OCT = 0;
        calc::evaluate(text, reused);
        EXPECT_EQ(reused.real_out, fresh.real_out) << text;
        EXPECT_EQ(reused.real_message, fresh.real_message) << text;
        EXPECT_EQ(reused.real_error, fresh.real_error) << text;
        EXPECT_EQ(reused.integer_out, fresh.integer_out) << text;
        EXPECT_EQ(reused.integer_message, fresh.integer_message) << text;
        EXPECT_EQ(reused.integer_error, fresh.integer_error) << text;
        EXPECT_EQ(reused.radix, fresh.radix) << text;
        EXPECT_EQ(reused.derived, fresh.derived) << text;
    }
}

// A set cancel flag ends a calculation at its next pass, in either evaluator; an unset one, or
// none, changes nothing.
TEST(CalculationRequest, CancelFlagEndsTheEvaluationAtAPass) {
    std::atomic<bool> flag = false;
    xxxx::cancel_request = &flag;
    EXPECT_EQ(calc::evaluate("(1+2)*3").real_out, "9");
    flag = true;
    EXPECT_THROW(calc::evaluate("(1+2)*3"), xxxx::Cancelled);
    std::string OUTP, FMES;
    std::int32_t ERR = 0;
    EXPECT_THROW(Clib::MAINCALC("(1+2)*3", OUTP, FMES, ERR), xxxx::Cancelled);
    xxxx::cancel_request = nullptr;
    EXPECT_EQ(calc::evaluate("(1+2)*3").integer_out, "9");
}

// A cancelled request leaves the evaluation status as it found it, the radix requested before
// included (the real normalisation, which runs before the first pass, would have reset it).
TEST(CalculationRequest, CancelledEvaluationLeavesTheStatusAsItWas) {
    std::atomic<bool> cancel = false;
    ASSERT_TRUE(calc::evaluate_unless_cancelled("1/0", cancel));
    ASSERT_EQ(calc::evaluate_unless_cancelled("255#h", cancel)->integer_out, "FF");
    const xxxx::Status before = xxxx::saved_status();
    cancel = true;
    EXPECT_FALSE(calc::evaluate_unless_cancelled("(1+2)*3", cancel));
    EXPECT_EQ(xxxx::BIT_HEX_OCT, 3);
    EXPECT_TRUE(xxxx::saved_status() == before);
    EXPECT_EQ(xxxx::cancel_request, nullptr);
    cancel = false;
    const std::optional<calc::Outcome> empty = calc::evaluate_unless_cancelled("", cancel);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->radix, 3);
    EXPECT_EQ(empty->integer_out, "");
}
