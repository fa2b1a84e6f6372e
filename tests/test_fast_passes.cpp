// SPDX-License-Identifier: GPL-3.0-or-later
// The fast pass loop against the plain one: every text and every status the same, on the long
// inputs of traps.hpp at a few lengths, and on texts of the shapes that exercise its shortcuts
// (units repeated, in runs, in turn, wrapped around a core; with noise and foreign units; grown,
// cut and re-ended). Each is evaluated once more with the kept reductions used from 4 characters
// on and the reductions put off always. The test build checks the fast loop's own claims as it runs
// (TAVRENOS_CHECK_CONTRACTS).
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Rlib.hpp"
#include "fast/stream.hpp"
#include "fast/tuning.hpp"
#include "harness.hpp"
#include "shapes.hpp"
#include "traps.hpp"

namespace {

std::string shown(const std::string& text) {
    return "'" + text.substr(0, 80) +
           (text.size() > 80 ? "...' (" + std::to_string(text.size()) + " characters)" : "'");
}

// The plain and the fast loop agree on the text, with the kept reductions from their usual length
// and from 4 characters on, and with the reductions put off always.
void expect_agree(const std::string& text) {
    const std::string plain = fuzzing::evaluated(text, false);
    EXPECT_EQ(fuzzing::evaluated(text, true), plain) << shown(text);
    const Rlib::fast::tuning::TuningScope tuning(4, 0);
    EXPECT_EQ(fuzzing::evaluated(text, true), plain)
        << shown(text) << " (kept from 4 characters on, put off always)";
}

// From 1 to 40 levels of `open` around `core`, each with `close` after it (none when it is empty),
// as `c` chooses.
std::string random_levels(shapes::Choices& c, const std::string& open, const std::string& core,
                          const std::string& close) {
    const std::size_t levels = 1 + c.below(40);
    return traps::detail::repeat(open, levels) + core + traps::detail::repeat(close, levels);
}

struct TrapAt {
    traps::Trap trap;
    std::size_t length;
};

void PrintTo(const TrapAt& t, std::ostream* os) {
    *os << t.trap.name << " at " << t.length;
}

std::vector<TrapAt> traps_at_lengths() {
    std::vector<TrapAt> cases;
    for (std::size_t length : {300, 1000, 3000}) {
        for (auto& t : traps::all(length)) cases.push_back({std::move(t), length});
    }
    return cases;
}

} // namespace

class FastPassesOnTraps : public testing::TestWithParam<TrapAt> {};

TEST_P(FastPassesOnTraps, AgreeWithThePlainPasses) {
    expect_agree(GetParam().trap.input);
}

INSTANTIATE_TEST_SUITE_P(Traps, FastPassesOnTraps, testing::ValuesIn(traps_at_lengths()),
                         [](const testing::TestParamInfo<TrapAt>& p) {
                             return p.param.trap.name + "_" + std::to_string(p.param.length);
                         });

// Random shapes: most of 300 to 2,000 characters, one in eight up to 8,000; a third with noise
// and foreign units mixed in; each with the texts grown, cut and re-ended from it. Eight groups
// of shapes, each from a seed of its own.
class FastPassesOnShapes : public testing::TestWithParam<int> {};

TEST_P(FastPassesOnShapes, AgreeWithThePlainPasses) {
    shapes::Choices c(static_cast<std::uint64_t>(GetParam()) * 1000003u + 17u);
    for (int k = 0; k < 12; ++k) {
        const shapes::Shape shape = shapes::random_shape(c);
        const std::size_t length = c.below(8) == 0 ? 2000 + c.below(6001) : 300 + c.below(1701);
        std::string text = shapes::render(shape, length);
        if (c.below(3) == 0) text = shapes::noisy(text, c, 5 + c.below(40));
        expect_agree(text);
        if (text.size() > 3000) continue; // the plain passes take long on the long ones
        for (const auto& v : shapes::variants(text, c)) expect_agree(v);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FastPassesOnShapes, testing::Range(0, 8));

// Pairs nested right around an inside without a result text, with a name, a power, a sign to
// merge or blanks at some level, closed or not: the levels that are alike go together.
class FastPassesOnNestedPairs : public testing::TestWithParam<const char*> {};

TEST_P(FastPassesOnNestedPairs, AgreeWithThePlainPasses) {
    expect_agree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastPassesOnNestedPairs,
                         testing::Values("((((1B))))", "-((((-1B))))", "-(-((-1B)))", "SQRT((((1B))))",
                                         "((((1B))))^2", "((((1B)))^2)", "2*((((-1B)))", "((( (1B) )))",
                                         "((((%1B))))", "((((1B)) ))", "(((((", "((((1B", "2-((-(-1B",
                                         "((((1B))))))", "((((1B)((1B))))"));

// Units repeated and never closed whose operators report at every level (a division by zero, a
// power out of range, an operand the reader refuses), alone or next to ones that do not: the
// operators met again with the same operands report again what they reported the first time.
class FastPassesOnOperatorReports : public testing::TestWithParam<const char*> {};

TEST_P(FastPassesOnOperatorReports, AgreeWithThePlainPasses) {
    expect_agree(traps::detail::Maker(1200).fill("", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Units, FastPassesOnOperatorReports,
                         testing::Values("(2/0", "(0/0*3", "(9^999", "(.5^-9999", "(1/0*3", "(2*1B", "(2^1B",
                                         "(4/2*0/0", "(%/0(", "(3*2^999/0"));

// Reports made before the first reduction put off (they go on the status at once) and after it
// (they wait in the log): a message and an error number without one, from reductions, names,
// powers and the final evaluation, before and after insides that begin with a character no
// operator reads.
class FastPassesOnReportsAroundPutOff : public testing::TestWithParam<const char*> {};

TEST_P(FastPassesOnReportsAroundPutOff, AgreeWithThePlainPasses) {
    expect_agree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, FastPassesOnReportsAroundPutOff,
                         testing::Values("((%5/0)+1B)*(2/0*1)", "(1+1B)*((%2^999)+(1/0))",
                                         "((%1B*2)+(3/0))+2^999", "(2/0)((%(%(%1B*2", "SQRT(0-1)+((%5/0))^1B",
                                         "(1+1B)+(((%1*1B)))", "LN(0)*((%2/0)+(1+2B))", "((%2/0)+1)^(1+1B)",
                                         "(%1B*2)+(1/0+1)+(2^999)", "((%1*2)+1)*ASIN(0*11)",
                                         "((%1*2)+1)*(0*11)^1B"));

// A product chain of one factor in front of a core, and a long fixed chain of percent products
// behind it whose first left operand takes the exponent digits of the first chain's product,
// wrapped on both sides (the shape of wrapped_percent_products_after_power): every level whose
// exponent grows starts the fixed chain from another value, until the first chain overflows, by
// its product with the core and then before it, and the fixed chain begins with an operand the
// reader refuses or with zeros written after other characters. The trap itself overflows only
// from about 3,500 characters on; these factors do within a few levels (and a core near the
// largest real within a dozen, after its exponent has grown level by level).
namespace {

struct Wrapped {
    const char* core;
    const char* open;
    const char* close;
};

void PrintTo(const Wrapped& w, std::ostream* os) {
    *os << w.open << " " << w.core << " " << w.close;
}

} // namespace

class FastPassesOnChainsToOverflow : public testing::TestWithParam<Wrapped> {};

TEST_P(FastPassesOnChainsToOverflow, AgreeWithThePlainPasses) {
    for (std::size_t length : {400, 1500}) {
        const Wrapped& w = GetParam();
        expect_agree(traps::detail::Maker(length).wrapped(w.core, w.open, w.close));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastPassesOnChainsToOverflow,
                         testing::Values(Wrapped{"9^)E", "1E77(*(", "92%*"},
                                         Wrapped{"9^)E", "5E99(*(", "92%*"},
                                         Wrapped{"9E300^)E", "5(*(", "92%*"},
                                         Wrapped{"9^)E", "1E77(*(", "2%*"}));

// Levels that alternate a digit factor and "*" in front of a long fixed chain of percent products
// or quotients (the shape of wrapped_percent_products_after_power, with factors that overflow
// within a few dozen levels, and the trap itself past its overflow): once the factors' chain
// overflows with an operator right after its "+Inf", the kept text begins with a chain that
// overflows and its "/" operators run after that operator, so that the digit levels are told by it
// (the "*" levels between them are put off while the kept reductions are costly). Percents, two a
// unit; a divisor 0 (error 33 at every level); a signed dividend; a divisor right after the core,
// whose "/" takes the core's exponent digits, a part of the next operator's right operand at the
// levels that overflow at the last factor (refused there, taken at the others). Also with the kept
// reductions' cost left out (put off only by the rules that do not look at it).
class FastPassesOnLevelsBeforeOverflowingChains : public testing::TestWithParam<Wrapped> {};

TEST_P(FastPassesOnLevelsBeforeOverflowingChains, AgreeWithThePlainPasses) {
    const Wrapped& w = GetParam();
    for (std::size_t length : {300, 600, 1500}) {
        const std::string text = traps::detail::Maker(length).wrapped(w.core, w.open, w.close);
        expect_agree(text);
        const std::string plain = fuzzing::evaluated(text, false);
        const Rlib::fast::tuning::TuningScope tuning(4, std::numeric_limits<std::size_t>::max());
        EXPECT_EQ(fuzzing::evaluated(text, true), plain)
            << shown(text) << " (kept from 4 characters on, put off by the rules alone)";
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastPassesOnLevelsBeforeOverflowingChains,
                         testing::Values(Wrapped{"9^)E", "9999999999999(*(", "92%*"},
                                         Wrapped{"9^)E", "9999999999999(*(", "92/0*"},
                                         Wrapped{"9^)E", "9999999999999(*(", "92*-6/3*"},
                                         Wrapped{"9^)E", "99999999999(*(", "92%%*"},
                                         Wrapped{"9^)E", "1000000000000(*(", "92/3*"}));

// Other levels around such levels (the trap's shape, and levels around a chain that overflows at
// the core, before a percent and a factor): each ends with the kept text whose chain overflows, and
// only those that begin with one of the characters that end the first term at once, or with digit
// factors, may be put off for it; "(0*" around the second has a result text.
TEST(FastPassesOnLevelsBeforeOverflowingChains, OtherLevelsAroundThem) {
    const traps::detail::Maker m(600);
    for (const std::string& levels : {m.wrapped("9^)E", "9999999999999(*(", "92%*"),
                                      m.wrapped("5*1E300*1E300*5*1.0/100.0*3", "9999999999999(*(", "")}) {
        for (const char* outer : {"(0*", "(1E-300*", "(2^", "(1+", "(-", "(0.5*", "(1B*", "(.5*", "(%"}) {
            for (const char* after : {"", ")", ")+1", ")*2"}) {
                const std::string text = std::string(outer) + levels + after;
                expect_agree(text);
                const std::string plain = fuzzing::evaluated(text, false);
                const Rlib::fast::tuning::TuningScope tuning(4, std::numeric_limits<std::size_t>::max());
                EXPECT_EQ(fuzzing::evaluated(text, true), plain) << shown(text);
                if (HasFailure()) return;
            }
        }
    }
}

TEST(FastPassesOnLevelsBeforeOverflowingChains, TheTrapPastItsOverflow) {
    expect_agree(traps::detail::Maker(4000).wrapped("9^)E", "5(*(", "92%*"));
}

// Product chains wrapped on both sides, whose levels are put off and made at the end or by a pass
// that takes them away (the kept reductions from 4 characters on, put off always): a level whose
// factors' magnitudes bound its products reports nothing without being reduced, and one just
// outside that rule is reduced. Levels of `open` around `core` and as many `close`, then `after`.
namespace {

struct WrappedChain {
    const char* name;
    std::string open, core, close;
    std::size_t levels;
    std::string before = {}, after = {};
};

void PrintTo(const WrappedChain& c, std::ostream* os) {
    *os << c.name;
}

const std::string kTen20 = "1" + std::string(20, '0');
const std::string kTen305 = "1" + std::string(305, '0');

} // namespace

class FastPassesOnWrappedChains : public testing::TestWithParam<WrappedChain> {};

TEST_P(FastPassesOnWrappedChains, AgreeWithThePlainPasses) {
    const WrappedChain& c = GetParam();
    using traps::detail::repeat;
    expect_agree(c.before + repeat(c.open, c.levels) + c.core + repeat(c.close, c.levels) + c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FastPassesOnWrappedChains,
    testing::Values(
        // Within the bound: at every level, with the chain taken away by a level with a result
        // text, with leading zeros, a point with no digits after it and a long literal, with each
        // inside ending in an operator that the level around it applies, with each inside's last
        // literal the first digits of the next level's, and with products that go below the
        // smallest normal double down to zero.
        WrappedChain{"bounded", "(*1.1", "1", "*1.1)", 40},
        WrappedChain{"bounded_taken_away", "(*1.1", "1", "*1.1)", 30, "(2", ")+1"},
        WrappedChain{"bounded_odd_literals", "(*007.", "5", "*" + std::string(60, '1') + ".25)", 2},
        WrappedChain{"bounded_ends_with_an_operator", "(*2", "1", "*)1", 20},
        WrappedChain{"bounded_literal_goes_on", "(*2", "1", ")5", 20},
        WrappedChain{"bounded_underflow", "(*0.5", "*0." + std::string(300, '0') + "1", "*0.5)", 40},
        // Products of 10^(40 j + 1) at level j: the ninth, outermost, reads an infinite product
        // (error 16); at eight levels only its last operator writes one, which nothing reads, and
        // which the final evaluation reads when an operator follows. With a small factor in front
        // of them all, only the ninth level overflows, not the outermost one, though the outermost
        // one's factors are beyond the bound.
        WrappedChain{"outermost_overflows", "(*" + kTen20, "1", "*" + kTen20 + ")", 9},
        WrappedChain{"last_product_infinite", "(*" + kTen20, "1", "*" + kTen20 + ")", 8},
        WrappedChain{"infinite_product_read_after", "(*" + kTen20, "1", "*" + kTen20 + ")", 8, "", "*1"},
        WrappedChain{"inner_overflows", "(*" + kTen20, "1", "*" + kTen20 + ")", 9,
                     "(*0." + std::string(40, '0') + "1", ")"},
        WrappedChain{"literal_beyond_the_doubles", "(*1.1", "*1" + std::string(320, '0'), "*1.1)", 6},
        // Factors with divisors (a percent is "*1.0/100.0"): unclosed levels, each a factor 2 more
        // in front of percent products, within the bound and with one level more than it takes
        // (its chain overflows, and so does the final evaluation's); quotients of a few divisors
        // at every level; a quotient below one before the big factors of the levels within it,
        // which overflow at an inner level only, the small quotient keeping the outer ones finite;
        // a quotient that overflows by itself; a product below the smallest normal double, which
        // its rounding makes twice the exact one, before factors that take the exact one just
        // below the largest double (the rounded one overflows); a divisor 0 at every level, in the innermost
        // only, and one that a level cuts short to its 0 (the levels around it read 05, 055, ...) or to a
        // digit before the point or after it; and a level that ends with a "/".
        WrappedChain{"percent_products", "2(*", traps::detail::repeat("9*1%*", 12), "", 30},
        WrappedChain{"percent_products_overflow", "1" + std::string(30, '0') + "(*", "9*1%*9", "", 12},
        WrappedChain{"quotients", "(*3/7/1.5", "1", "*2.5/0.5/0.25)", 30},
        WrappedChain{"small_quotient_first", "(*" + kTen20, "1", "*" + kTen20 + ")", 9,
                     "(*1/1" + std::string(40, '0'), ")"},
        WrappedChain{"small_quotient_within", "(*1/1" + std::string(25, '0') + "*" + kTen20, "1",
                     "*" + kTen20 + ")", 12},
        WrappedChain{"small_quotient_within_overflows", "(*1/1" + std::string(5, '0') + "*" + kTen20, "1",
                     "*" + kTen20 + ")", 10},
        WrappedChain{"quotient_overflows", "(*1.1", "1",
                     "*1" + std::string(200, '0') + "/0." + std::string(150, '0') + "1)", 3},
        WrappedChain{"subnormal_before_big_factors", "(*1",
                     "*0." + std::string(162, '0') + "5*0." + std::string(161, '0') + "5*1" +
                         std::string(300, '0') + "*1" + std::string(300, '0') + "*38" + std::string(30, '0') +
                         "*1",
                     ")", 3},
        WrappedChain{"zero_divisor", "(*3/7", "1", "*2/0.0)", 10},
        WrappedChain{"zero_divisor_innermost", "(*1.1/2", "*5/0", "*1.1)", 10},
        WrappedChain{"divisor_cut_to_zero", "(*3", "(*4(*7777)/0", ")5", 10, "", ")"},
        WrappedChain{"divisor_cut_before_the_point", "(*3", "(*4(*7777)/2", ")5", 10, "", ")"},
        WrappedChain{"divisor_cut_after_the_point", "(*" + kTen20, "(*1(*7777)/0.0001", ")01", 8, "", ")"},
        WrappedChain{"ends_with_a_divisor_sign", "(*2/3", "1/", "2)", 20},
        // Factors with a tail (a second "." and digits after a last literal with a "."): the next
        // operator's left operand is read from the exponent digits of the product before it, with
        // their sign, and the tail, and the chain runs on from there. Products of one and more
        // (a positive restart); below one, so that the chain runs on negative and underflows to
        // a negative zero; a product below the smallest normal double and a zero before a factor
        // that takes the restart just below the largest double; one that takes it beyond (an
        // operator after it reads "+Inf"); levels that end within the tail, with digits and just
        // after its "."; a tail after a quotient, as where a percent meets the constant; two
        // tails; a first factor with a tail; a tail before a "/", an exponent letter or a "*"; a
        // tail after a divisor that reads as 0, and after a tiny one whose quotient overflows.
        WrappedChain{"tail_positive_restart", "(*9", "*1.5.25*3", "*1.1)", 30},
        WrappedChain{"tail_negative_restart_to_zero", "(*0.5",
                     "(*1.5.5*0." + std::string(200, '0') + "1*0." + std::string(200, '0') + "1", "*0.5)",
                     30},
        WrappedChain{"tail_after_subnormal_and_zero", "(*0." + std::string(160, '0') + "1",
                     "*1.5.9*3" + std::string(305, '0'), "*1)", 5},
        WrappedChain{"tail_restart_overflows", "(*10",
                     "*0." + std::string(99, '0') + "15.5*1" + std::string(307, '0'), "*1)", 90},
        WrappedChain{"tail_cut_by_levels", "(*3", "*1.5.5", ")5*2", 20},
        WrappedChain{"tail_cut_after_its_point", "(*3", "*1.5.", ")5*2", 20},
        WrappedChain{"tail_after_a_quotient", "(*9*1.0/100.0", "3.14159265359*2", "*1.5)", 30},
        WrappedChain{"two_tails", "(*9", "*1.5.5*2.5.25*3", "*1.1)", 30},
        WrappedChain{"tail_first", "(*1", "(*1.999999.5*1" + std::string(303, '0'), "*1)", 10, "",
                     ")+(2+3+4)"},
        WrappedChain{"tail_before_a_divisor", "(*1.1", "*1.5.5/2", "*1.1)", 30},
        WrappedChain{"tail_before_a_zero_divisor", "(*1.1", "*1.5.5/0", "*1.1)", 30},
        WrappedChain{"tail_before_an_exponent", "(*1.1", "*1.5.5E2", "*1.1)", 30},
        WrappedChain{"tail_without_digits", "(*1.1", "*1.5.*2", "*1.1)", 30},
        WrappedChain{"zero_divisor_with_tail", "(*1.1", "*1/0.0.5", "*1.1)", 30},
        WrappedChain{"tiny_divisor_with_tail", "(*1.1",
                     "*1" + std::string(300, '0') + "/0." + std::string(100, '0') + "1.5*2", "*1.1)", 30},
        // Tails of more than one "." and digits: the next operator's left operand is the last two
        // groups, whatever the product before them, and the chain runs on from their value. Two
        // and three groups, the last without digits, after a quotient (a percent before two
        // constants), a run from them just within the bound and overflowing, groups beyond the
        // doubles, a first group without digits (".5" reads, ".25" is refused), levels that end within the
        // second group, and levels from a digit whose first tail read has two groups or one.
        WrappedChain{"tail_groups", "(*9", "*1.5.25.75*3", "*1.1)", 30},
        WrappedChain{"tail_three_groups", "(*9", "*1.5.5.25.125*3", "*0.5)", 30},
        WrappedChain{"tail_groups_last_without_digits", "(*9", "*1.5.5.*3", "*1.1)", 30},
        WrappedChain{"tail_groups_after_a_quotient", "(*9*1.0/100.0", "3.141592653593.14159265359*0", "*1.5)",
                     30},
        WrappedChain{"tail_groups_restart_within", "(*0.5",
                     "*1.5.5.2" + std::string(300, '0') + ".5*1" + std::string(7, '0') + "*3", "*1)", 20},
        WrappedChain{"tail_groups_restart_overflows", "(*0.5",
                     "*1.5.5.2" + std::string(300, '0') + ".5*1" + std::string(8, '0') + "*3", "*1)", 20},
        WrappedChain{"tail_groups_beyond_the_doubles", "(*0.5", "*1.5.1" + std::string(310, '0') + ".5*2",
                     "*1)", 10},
        WrappedChain{"tail_groups_first_without_digits", "(*9", "*1.5..5*1.5..25*3", "*1.1)", 30},
        WrappedChain{"tail_groups_cut_by_levels", "(*3", "*1.5.5.5", ")5*2", 20},
        WrappedChain{"digit_levels_tail_groups_read", "(9*", "1.5.25.5*3", "", 30},
        WrappedChain{"digit_levels_tail_then_groups", "(9*", "1.5.25*3*1.5.5.5*2", "", 30},
        // A literal with an exponent before a "." tail (as where "(1)" is written before ".2"): the
        // operator before it writes its product in its place, and the next one reads the tail back
        // over that product's exponent digits and their sign. A written literal before products
        // and percents; a negative exponent (the next run negative); no sign and no point; a tail
        // without digits; a "." without digits before the "E" and eight exponent digits (the reader
        // refuses both, error 16); a restart from a large exponent that a factor takes beyond the doubles
        // (error 16); the literal before a divisor (not taken); and levels that end within it: in
        // the part before the "E" (which reads larger than the whole when the exponent is
        // negative), at the "E" (refused, error 20), at its sign (error 16) and within the
        // exponent digits.
        WrappedChain{"exponent_point_tail", "(*5", "*51.000000000000E+000.2*3", "*1.0/100.0)", 30},
        WrappedChain{"exponent_point_tail_negative", "(*0.5", "*1.5E-003.25*2*3", "*0.5)", 30},
        WrappedChain{"exponent_point_tail_unsigned", "(*9", "*15E3.5*2", "*1.1)", 30},
        WrappedChain{"exponent_point_tail_without_digits", "(*9", "*1.5E+003.*2", "*1.1)", 30},
        WrappedChain{"exponent_point_tail_point_without_digits", "(*9", "*1.E+003.5*2", "*1.1)", 30},
        WrappedChain{"exponent_point_tail_eight_exponent_digits", "(*9", "*1.5E-00000003.5*2", "*1.1)", 30},
        WrappedChain{"exponent_point_tail_restart_overflows", "(*10", "*1.5E-100.5*1" + std::string(307, '0'),
                     "*1)", 90},
        WrappedChain{"exponent_point_tail_before_a_divisor", "(*1.1", "*1.5E+003.5/2", "*1.1)", 30},
        WrappedChain{"exponent_point_tail_cut_by_levels", "", "(*3(*3(*3(*3(*3(*3(*1.5)E)-)3)00).5*2)", "",
                     1},
        WrappedChain{"exponent_point_tail_cut_unsigned", "", "(*3(*3(*3(*3(*9(*1.5)E)3)00).5*2)", "", 1},
        // Levels whose insides begin with a digit: the first summation term is not empty, and the
        // level gives no result text only because an operator reads a tail, after which the next
        // term begins with the "." of a product. Unclosed levels with the tail read, with the tail
        // in the last factor (".5" after it is a term that reads, ".25" one that does not) or in
        // the first; the first run's value just within the bound (10^307.18), just beyond it (its
        // value still finite, 10^308.18) and overflowing; a run after the tail from a large
        // exponent just within the bound and overflowing; runs after a tail from a negative
        // exponent, from zero and from a subnormal; a divisor 0; levels within levels that begin
        // with "*" (units of both, as where a percent meets the constant), closed, and a level that
        // a closed one cuts within a factor.
        WrappedChain{"digit_levels_tail_read", "(9*", "1.5.25*3", "", 30},
        WrappedChain{"digit_levels_tail_last", "(9*", "1.5.5", "", 30},
        WrappedChain{"digit_levels_tail_last_unread", "(9*", "1.5.25", "", 30},
        WrappedChain{"digit_levels_tail_last_star", "(9*", "1.5.5*", "", 30},
        WrappedChain{"digit_levels_tail_first", "(1.5.25*", "3*1.5.5*2", "", 30},
        WrappedChain{"digit_levels_within_bound", "(1" + std::string(100, '0') + "*",
                     "1" + std::string(7, '0') + "*1.5.5*2", "", 3},
        WrappedChain{"digit_levels_beyond_bound", "(1" + std::string(100, '0') + "*",
                     "1" + std::string(8, '0') + "*1.5.5*2", "", 3},
        WrappedChain{"digit_levels_overflow", "(1" + std::string(100, '0') + "*",
                     "1" + std::string(9, '0') + "*1.5.5*2", "", 3},
        WrappedChain{"digit_levels_restart_within_bound", "(1" + std::string(100, '0') + "*",
                     "1.5.5*1" + std::string(305, '0') + "*1", "", 3},
        WrappedChain{"digit_levels_restart_overflows", "(1" + std::string(100, '0') + "*",
                     "1.5.5*1" + std::string(306, '0') + "*1", "", 3},
        WrappedChain{"digit_levels_negative_restart", "(0.5*", "1.5.5*3*7", "", 40},
        WrappedChain{"digit_levels_zero_restart", "(0*", "1.5.5*2", "", 10},
        WrappedChain{"digit_levels_subnormal_restart", "(0." + std::string(160, '0') + "1*", "1.5.5*2", "",
                     3},
        WrappedChain{"digit_levels_zero_divisor", "(9*", "1.5.5*2/0", "", 20},
        WrappedChain{"digit_levels_among_star_levels", "(*(9(*1.0/100.0", "3.14159265359*1.0/100.0*", "", 30},
        WrappedChain{"digit_levels_exponent_point_tail", "(5*", "51.000000000000E+000.2*1.0/100.0*3", "", 30},
        WrappedChain{"digit_levels_exponent_point_tail_negative", "(0.5*", "1.5E-003.5*3*7", "", 40},
        WrappedChain{"digit_levels_exponent_point_tail_among_star_levels", "%(*(5(", "(1).2", "%)", 30},
        // A later run that overflows (error 16 at the operators after it): the value written
        // after the first run's "E" is "+Inf", and the first term ends with the exponent's sign.
        // At the last factor, one before it, with a tail right after the "+Inf", negative
        // ("-Inf"), a later run's overflow after a finite one, among levels that begin with "*"
        // (as where a percent meets the constant), and a first run beyond the bound before it.
        WrappedChain{"digit_levels_overflow_at_last_factor", "(9*", "1.5.5*" + kTen305 + "*" + kTen305, "",
                     30},
        WrappedChain{"digit_levels_overflow_before_last_factor", "(9*",
                     "1.5.5*" + kTen305 + "*" + kTen305 + "*2", "", 30},
        WrappedChain{"digit_levels_tail_after_overflow", "(9*",
                     "1.5.5*" + kTen305 + "*" + kTen305 + "*2.5.25*3", "", 30},
        WrappedChain{"digit_levels_overflow_in_its_tail", "(9*",
                     "1.5.5*" + kTen305 + "*" + kTen305 + ".0.5*3", "", 30},
        WrappedChain{"digit_levels_negative_overflow", "(0.5*", "1.5.5*" + kTen305 + "*" + kTen305 + "*3", "",
                     30},
        WrappedChain{"digit_levels_third_run_overflows", "(9*",
                     "1.5.5*2.5.5*" + kTen305 + "*" + kTen305 + "*2", "", 30},
        WrappedChain{"digit_levels_overflow_among_star_levels", "(*(9(*1.0/100.0",
                     "3.14159265359*" + kTen305 + "*3.14159265359*" + kTen305 + "*2*", "", 30},
        WrappedChain{"digit_levels_beyond_bound_then_overflow", "(1" + std::string(100, '0') + "*",
                     "1" + std::string(8, '0') + "*1.5.5*" + kTen305 + "*" + kTen305, "", 3},
        // The same with exponent tails: first (the level is put off only when every run is bound),
        // after the overflow, and in a third run that overflows after the first tail's ".".
        WrappedChain{"exponent_tail_first_then_overflow", "(9*", "9.0E+0E1*" + kTen305 + "*" + kTen305 + "*3",
                     "", 30},
        WrappedChain{"exponent_tail_after_overflow", "(9*",
                     "1.5.5*" + kTen305 + "*" + kTen305 + "*7.0E+0E2*3", "", 30},
        WrappedChain{"exponent_tail_then_third_run_overflows", "(9*",
                     "1.5.5*7.0E+0E2*" + kTen305 + "*" + kTen305 + "*3", "", 30},
        WrappedChain{"digit_levels_first_run_from_the_floor_overflows", "(1*",
                     "0." + std::string(162, '0') + "5*0." + std::string(161, '0') + "5*1" +
                         std::string(300, '0') + "*1" + std::string(300, '0') + "*38" + std::string(30, '0') +
                         "*1.5.5*" + kTen305 + "*2",
                     "", 3},
        WrappedChain{"digit_levels_closed", "(*3(9*1.5.5*", "2", "*4)*5)", 20},
        WrappedChain{"digit_levels_cut_within_a_factor", "(*3(9*1.5.5*", "2", ")5)", 20},
        // Exponent tails: a factor that is a literal with an exponent, then "E" and digits, which
        // the forward scan leaves out; the next operator's left operand is the exponent digits of
        // the product before it and the tail (never negative), and the one after it takes the
        // exponent's sign. The fixed chain of the wrapped power and percents, behind levels of fives
        // (their exponent grows) and closed; a product below 1 (a negative run after it), zero and a
        // subnormal; runs from a tail just within the bound and overflowing (3E308); the tail last
        // and unread, in the first factor; literals the reader refuses (eight exponent digits, a "."
        // with no digit after it, an exponent with none), a tail of eight digits, before a "/";
        // levels cut within the literal and within the tail.
        WrappedChain{"exponent_tail_fives", "(5*", "9.000000000000E+000E92*1.0/100.0*92*1.0/100.0*2", "", 40},
        WrappedChain{"exponent_tail_fives_closed", "(*(5*", "9.000000000000E+000E92*1.0/100.0*92*", "*3)",
                     30},
        WrappedChain{"exponent_tail_negative_run", "(0.5*", "1.5E-3E5*3*7", "", 40},
        WrappedChain{"exponent_tail_zero", "(0*", "9E5E92*2", "", 10},
        WrappedChain{"exponent_tail_subnormal", "(0." + std::string(160, '0') + "1*", "1.0E-5E9*2", "", 3},
        WrappedChain{"exponent_tail_within_bound", "(1" + std::string(100, '0') + "*", "1.0E+0E305*1*1", "",
                     3},
        WrappedChain{"exponent_tail_overflows", "(1" + std::string(100, '0') + "*", "1.0E+0E306*1*1", "", 3},
        WrappedChain{"exponent_tail_two_runs", "(9*", "9.0E+0E1*7.0E+0E2*3", "", 30},
        WrappedChain{"exponent_tail_after_point_tail", "(9*", "1.5.5*7.0E+0E2*3", "", 30},
        WrappedChain{"exponent_tail_last_unread", "(9*", "1.5E+0E5", "", 30},
        WrappedChain{"exponent_tail_last_star", "(9*", "1.5E+0E5*", "", 30},
        WrappedChain{"exponent_tail_first", "(1.5E+0E5*", "3*2", "", 30},
        WrappedChain{"exponent_eight_digits", "(9*", "1.5E+00000001E5*2", "", 30},
        WrappedChain{"exponent_tail_eight_digits", "(9*", "1.5E+0E00000005*2", "", 30},
        WrappedChain{"exponent_point_without_digits", "(9*", "1.E+0E5*2", "", 30},
        WrappedChain{"exponent_without_digits", "(9*", "1.5E+E5*2", "", 30},
        WrappedChain{"exponent_tail_before_a_divisor", "(9*", "1.5E+0E5/0*2", "", 30},
        WrappedChain{"exponent_tail_cut_in_literal", "(*3(9*1.5E-1", "3E5*2", ")5)", 20},
        WrappedChain{"exponent_tail_cut_in_tail", "(*3(9*1.5E-3E", "5*2", ")5)", 20},
        // Levels that begin with a "/" (each reduced as the one with a "*" there): every level after
        // the first begins at a divisor of the widest, which is its first literal. Halves to the
        // innermost literal and after it, unclosed, closed and around a level with a result text;
        // quotients through the subnormals to zero; a first literal just within the bound and just
        // beyond it; a divisor below 1 after the level's first literal, whose quotient overflows
        // (an operator after it reads "+Inf"), and one that only the levels within it begin at; a
        // divisor that reads as 0, and one with a tail; products after the quotients and levels of
        // both; levels that end within a divisor, before its first digit other than 0, before the
        // point and after it.
        WrappedChain{"halving_quotients", "(/2", ".", "/2", 40},
        WrappedChain{"halving_quotients_closed", "(/2", ".", "/2)", 40},
        WrappedChain{"halving_quotients_taken_away", "(/2", ".", "/2)", 30, "(2", ")+1"},
        WrappedChain{"quotients_through_subnormals", "(/1" + std::string(10, '0'), ".",
                     "/1" + std::string(10, '0'), 40},
        WrappedChain{"quotient_first_literal_within", "(/9" + std::string(307, '0'), "", "/2", 6},
        WrappedChain{"quotient_first_literal_beyond", "(/1" + std::string(308, '0'), "", "/2", 6},
        WrappedChain{"quotient_overflows_through_a_tiny_divisor", "(/2", "/0." + std::string(320, '0') + "1",
                     "/2", 20},
        WrappedChain{"quotient_level_overflows_within", "(/1",
                     "(/1" + std::string(200, '0') + "/0." + std::string(199, '0') + "1/2(/2(/2.", "", 4},
        WrappedChain{"quotient_level_then_products_overflow", "(/1",
                     "(/1" + std::string(300, '0') + "/2*1" + std::string(9, '0') + "*2(/2(/2.", "", 4},
        WrappedChain{"quotient_level_then_products_within", "(/1",
                     "(/1" + std::string(300, '0') + "/2*1" + std::string(7, '0') + "*2(/2(/2.", "", 4},
        WrappedChain{"quotient_grows_within", "(/1" + std::string(100, '0') + "/0.5", "1", "/2", 30},
        WrappedChain{"quotient_divisor_zero", "(/2", "/0", "/2", 20},
        WrappedChain{"quotient_divisor_zero_point_zero", "(/2", "/0.0*3", "/2", 20},
        WrappedChain{"quotient_divisor_zero_with_tail", "(/2", "*3/0.0.5", "/2", 20},
        WrappedChain{"quotient_divisor_with_tail", "(/2", "*3/2.5.5*1" + std::string(300, '0'), "/2", 20},
        WrappedChain{"quotients_then_products", "(/2", "*1" + std::string(300, '0'), "/2*9", 30},
        WrappedChain{"quotients_then_products_overflow", "(/2", "*1" + std::string(300, '0'),
                     "*1" + std::string(8, '0') + "/2", 3},
        WrappedChain{"quotient_and_product_levels", "(/2(*3", ".", "/2*3", 30},
        WrappedChain{"quotient_divisor_cut_to_zero", "(/3", "(/4(/7777)/0", ")5", 10, "", ")"},
        WrappedChain{"quotient_divisor_cut_before_the_point", "(/3", "(/4(/7777)/2", ")5", 10, "", ")"},
        WrappedChain{"quotient_divisor_cut_after_the_point", "(/" + kTen20, "(/1(/7777)/0.0001", ")01", 8, "",
                     ")"},
        // Insides that end with a "/" right after a literal (no class applies it, and the forward
        // scan of the operand before it stops there as at the end; a level that ends there holds its
        // last factor whole): the halves, unclosed, closed and around a level with a result text;
        // quotients through the subnormals to zero; a first literal just within the bound and just
        // beyond it; a tiny divisor after the level's first literal, whose quotient overflows and is
        // read, and one right before the last "/", whose "+Inf" nothing reads; a divisor 0 before
        // it; a first literal alone before it; products before it, the last one overflowing (not
        // read) at three levels and one before it (read: error 16) at four; levels of both kinds;
        // levels that end within a divisor (before its first digit other than 0, before the point
        // and after it) while the widest ends with "/". Then the endings next to it that the rule
        // does not take: "*/" and "/*" and "//" (an operator with no right operand: error 16), a tail
        // before the "/", and digit levels before it.
        WrappedChain{"halving_quotients_before_halvings", "(/2", ".", "2/", 40},
        WrappedChain{"halving_quotients_before_halvings_closed", "(/2", ".", "2/)", 40},
        WrappedChain{"halving_quotients_before_halvings_taken_away", "(/2", ".", "2/)", 30, "(2", ")+1"},
        WrappedChain{"quotients_through_subnormals_before_slash", "(/1" + std::string(10, '0'), ".",
                     "1" + std::string(10, '0') + "/", 40},
        WrappedChain{"slash_first_literal_within", "(/9" + std::string(307, '0'), "/", "2/", 6},
        WrappedChain{"slash_first_literal_beyond", "(/1" + std::string(308, '0'), "/", "2/", 6},
        WrappedChain{"slash_quotient_overflows_through_a_tiny_divisor", "(/2",
                     "/0." + std::string(320, '0') + "1/", "2/", 20},
        WrappedChain{"slash_after_an_overflow_nothing_reads", "(/2", ".", "2/", 20, "",
                     "0." + std::string(320, '0') + "1/"},
        WrappedChain{"slash_after_a_divisor_zero", "(/2", ".", "2/", 20, "", "0/"},
        WrappedChain{"slash_after_a_first_literal", "(*3", "*5/", "", 20},
        WrappedChain{"slash_after_products_that_overflow", "(*1" + std::string(100, '0'),
                     "*1" + std::string(100, '0') + "/", "", 4},
        WrappedChain{"slash_after_quotient_and_product_levels", "(/2(*3", ".", "2*3/", 30},
        WrappedChain{"slash_divisor_cut_to_zero", "(/3", "(/4(/7777)/0", ")5/", 10, "", ")"},
        WrappedChain{"slash_divisor_cut_before_the_point", "(/3", "(/4(/7777)/2", ")5/", 10, "", ")"},
        WrappedChain{"slash_divisor_cut_after_the_point", "(/" + kTen20, "(/1(/7777)/0.0001", ")01/", 8, "",
                     ")"},
        WrappedChain{"slash_after_a_star", "(/2", ".", "2/", 20, "", "2*/"},
        WrappedChain{"star_after_a_slash", "(/2", ".", "2/", 20, "", "2/*"},
        WrappedChain{"slash_after_a_slash", "(/2", ".", "2/", 20, "", "2//"},
        WrappedChain{"slash_after_a_tail", "(/2", ".", "2/", 20, "", "2.5.5/"},
        WrappedChain{"slash_after_digit_levels", "(9*", "1.5.5*2/", "", 30},
        WrappedChain{"slash_after_digit_and_star_levels", "(*3(9*1.5.5*", "2", "/)5/)", 20},
        // Signs right after a "/" (the forward scan takes them into the divisor, the back scan into
        // a level's first literal) and factorial divisors: the two shapes, closed and around a level
        // with a result text; quotients of either sign through the subnormals to zeros of either
        // sign; a divisor that reads as -0 or +0, one that is a sign only (error 20, then 33), and
        // levels that end within a signed divisor, after its sign, before its first digit other than
        // 0 and before its factorial mark; a signed first literal whose products overflow (the
        // operator after it reads "-Inf") and one just within the bound; a signed divisor below 1
        // whose quotient overflows; signs and factorials before tails; factorials of zeros (1 whole,
        // 0 cut); factorials the rule leaves out (171!, with a point, before a point, twice, of four
        // digits), and a sign after a "*".
        WrappedChain{"signed_halves", "(/2", "(", "/+2", 40},
        WrappedChain{"halves_under_signs", "(/-2", "!", "/2", 40},
        WrappedChain{"halves_under_signs_closed", "(/-2", "!", "/2)", 40},
        WrappedChain{"halves_under_signs_taken_away", "(/-2", "!", "/2)", 30, "(2", ")+1"},
        WrappedChain{"signed_quotients_through_subnormals", "(/-1" + std::string(10, '0'), "(",
                     "/+1" + std::string(10, '0'), 40},
        WrappedChain{"signed_first_literal_within", "(/-9" + std::string(307, '0'), "", "/-2", 6},
        WrappedChain{"signed_first_literal_beyond", "(/-1" + std::string(308, '0'), "", "/-2", 6},
        WrappedChain{"signed_first_literal_products_overflow", "(/2", "", "/2", 10,
                     "(/-1" + std::string(300, '0') + "*1" + std::string(10, '0') + "*2"},
        WrappedChain{"factorial_first_literal_products_overflow", "(/2", "", "/2", 10,
                     "(/-170!*1" + std::string(10, '0') + "*2"},
        WrappedChain{"factorial_first_literal_products_near_the_limit", "(/2", "(/-170!*10*2", "/2", 10},
        WrappedChain{"signed_first_literal_products_within", "(/2",
                     "(/-1" + std::string(300, '0') + "*1" + std::string(7, '0') + "*2", "/2", 10},
        WrappedChain{"signed_quotient_overflows_through_a_tiny_divisor", "(/-2",
                     "/-0." + std::string(320, '0') + "1", "/2", 20},
        WrappedChain{"signed_divisor_minus_zero", "(/-2", "/-0", "/2", 20},
        WrappedChain{"signed_divisor_plus_zero_point_zero", "(/-2", "/+0.0*3", "/2", 20},
        WrappedChain{"signed_divisor_sign_only", "(/-2", "*3/-", "/2", 20},
        WrappedChain{"signed_divisor_cut_after_its_sign", "(/3", "(/4(/7777)/-", ")5", 10, "", ")"},
        WrappedChain{"signed_divisor_cut_to_zero", "(/3", "(/4(/7777)/-0", ")5", 10, "", ")"},
        WrappedChain{"signed_divisor_cut_after_its_first_digit", "(/3", "(/4(/7777)/+2", ")5", 10, "", ")"},
        WrappedChain{"factorial_divisor_cut_before_its_mark", "(/3", "(/4(/7777)/-12)!", ")*2", 10},
        WrappedChain{"factorial_of_zero_cut_before_its_mark", "(/3", "(/4(/7777)/0)!", ")*2", 10},
        WrappedChain{"signed_divisor_with_tail", "(/-2", "*3/-2.5.5*1" + std::string(300, '0'), "/2", 20},
        WrappedChain{"signed_divisor_with_tail_of_two_groups", "(/-2",
                     "*3/-2.5.5.25*1" + std::string(300, '0'), "/2", 20},
        WrappedChain{"signed_quotients_then_products", "(/-2", "*1" + std::string(300, '0'), "/-2*9", 30},
        WrappedChain{"signed_quotient_and_product_levels", "(/-2(*3", "!", "/2*3", 30},
        WrappedChain{"factorial_divisors", "(/-3!", "/170!", "/+2!", 20},
        WrappedChain{"factorial_of_zero_divisors", "(/0!", "/-00!", "/2", 20},
        WrappedChain{"factorial_beyond_the_doubles", "(/-2", "/171!", "/2", 20},
        WrappedChain{"factorial_with_point", "(/-2", "/2.5!", "/2", 20},
        WrappedChain{"factorial_before_point", "(/-2", "*3/2!.5*3", "/2", 20},
        WrappedChain{"factorial_twice", "(/-2", "/2!!", "/2", 20},
        WrappedChain{"factorial_four_digits", "(/-2", "/0003!", "/2", 20},
        WrappedChain{"sign_after_a_star", "(/-2", "*-2", "/2", 20},
        WrappedChain{"signed_halves_before_a_slash", "(/-2", "!/", "-2/", 30},
        WrappedChain{"signed_halves_before_a_slash_after_a_sign", "(/-2", "!/", "-2/-", 30},
        // A summation term of digits after the last factor, the level beginning with "*" or "/":
        // its first term is empty, so the levels report what their factors do; each level adds a
        // "5" to the term, or none. Then the same ends with the "+" signed (after an operator),
        // with operators after the term's digits, from a digit, with a divisor that reads as 0,
        // and with a last factor with a tail, an exponent or a sign.
        WrappedChain{"sum_term_after_nines", "(*9", "+", ")5", 30},
        WrappedChain{"sum_term_empty_after_nines", "(*9", "+", ")", 30},
        WrappedChain{"sum_term_after_percents", "(*1.0/100.0", "1+5", ")5", 30},
        WrappedChain{"sum_term_after_quotients", "(/9*9*1.0/100.0", "1+", ")5", 30},
        WrappedChain{"sum_term_after_large_products", "(*" + kTen20, "+", ")5", 20},
        WrappedChain{"sum_term_after_overflow", "(*" + kTen20, "+", ")5", 9},
        WrappedChain{"nine_percents_before_closing_fives", "(*9(%", "1+", ")5", 40},
        WrappedChain{"nine_quotients_before_closing_fives", "(/9*9(%", "1+", ")5", 40},
        WrappedChain{"sum_term_signed_after_a_slash", "(*9", "/+0", ")0", 20},
        WrappedChain{"sum_term_signed_after_a_slash_then_zeros", "(*9", "/+", ")0", 20},
        WrappedChain{"sum_term_signed_after_a_star_then_nines", "(*" + kTen20, "*+", ")9", 15},
        WrappedChain{"sum_term_then_a_zero_divisor", "(*9", "+5/", ")0", 20},
        WrappedChain{"sum_term_then_a_power", "(*9", "+5^", ")9", 20},
        WrappedChain{"sum_term_from_a_digit_then_nines", "(9*9", "+", ")9", 20},
        WrappedChain{"sum_term_after_an_exponent_then_nines", "(*9", "E30+", ")9", 20},
        WrappedChain{"sum_term_after_a_tail_then_nines", "(*9", ".5.3+", ")9", 20},
        WrappedChain{"sum_term_signed_after_a_star", "(*" + kTen20, "*+5", ")0", 15},
        WrappedChain{"sum_term_before_a_zero_divisor", "(*9", "+5/0", ")0", 20},
        WrappedChain{"sum_term_before_a_product", "(*" + kTen20, "+5*2", ")0", 15},
        WrappedChain{"sum_term_before_a_power", "(*9", "+5^9", ")9", 20},
        WrappedChain{"sum_term_from_a_digit", "(9*9", "+", ")5", 20},
        WrappedChain{"sum_term_after_a_zero_divisor", "(*9", "/0+5", ")5", 20},
        WrappedChain{"sum_term_after_a_tail", "(*9", ".5.3+", ")5", 20},
        WrappedChain{"sum_term_after_an_exponent", "(*9", "E5+", ")5", 20},
        WrappedChain{"sum_term_after_an_exponent_with_tail", "(*9", "E5.3+", ")5", 20},
        WrappedChain{"sum_term_after_a_signed_divisor", "(/-9", "+", ")5", 20},
        WrappedChain{"sum_term_after_a_factorial", "(/9", "/3!+", ")5", 20},
        WrappedChain{"sum_term_after_a_point", "(*9.", "+", ")5", 20},
        // Literals the reader refuses or reads otherwise, and other operators in the chain. "(*1.1", "1",
        // "*.25)", 30},
        WrappedChain{"point_first", "(*.5", "1", "*1.1)", 30},
        WrappedChain{"two_points", "(*1.1", "1.1", "*1.1)", 30},
        WrappedChain{"factorial", "(*1.1", "3!", "*1.1)", 30},
        WrappedChain{"exponent", "(*1.1", "1E2", "*1.1)", 30},
        WrappedChain{"quotient", "(*1.1", "1", "/1.1)", 30}, WrappedChain{"power", "(*1.1", "1", "^1.1)", 30},
        WrappedChain{"sum", "(*1.1", "1", "+1.1)", 30}),
    [](const testing::TestParamInfo<WrappedChain>& p) { return std::string(p.param.name); });

// Levels that end within a divisor with a sign or a factorial mark, every cut against every way the
// levels around them go on with it: the inner level's divisor is `cut` (a sign only, a sign and
// zeros, a sign and a digit, with a point), and each level around it adds `rest` after its ")"
// (digits, a factorial mark, a point and digits, another factor).
class FastPassesOnSignedCuts : public testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(FastPassesOnSignedCuts, AgreeWithThePlainPasses) {
    const auto& [cut, rest] = GetParam();
    using traps::detail::repeat;
    expect_agree(repeat("(/3", 10) + "(/4(/7777)/" + cut + repeat(")" + rest, 10) + ")");
    expect_agree(repeat("(/-3", 10) + "(/-4(/7777)/" + cut + ")" + rest + repeat(")*2", 10));
}

INSTANTIATE_TEST_SUITE_P(Cuts, FastPassesOnSignedCuts,
                         testing::Combine(testing::Values("-", "+", "-0", "+00", "-1", "+2", "-0.", "-1.5",
                                                          "-12"),
                                          testing::Values("5", "0", "!", ".5", "0!", "*2", "/2")));

// Random product chains with tails, wrapped in levels put off (closed or never closed): factors
// with and without divisors, with tails after a literal or a quotient, large, small and zero
// factors, so that runs start from either sign, go below the smallest normal double, and reach
// the overflow; the contract checks hold every verdict against SIMPLE_OPERATION.
class FastPassesOnRandomTails : public testing::TestWithParam<int> {};

TEST_P(FastPassesOnRandomTails, AgreeWithThePlainPasses) {
    static const std::vector<std::string> factors = {"9",
                                                     "0.5",
                                                     "1.0/100.0",
                                                     "3.14159265359",
                                                     "1.5.25",
                                                     "1.0/100.03.14159265359",
                                                     "1.999999.5",
                                                     "2.5.",
                                                     "1" + std::string(150, '0'),
                                                     "1" + std::string(305, '0'),
                                                     "0." + std::string(160, '0') + "1",
                                                     "0." + std::string(200, '0') + "1.5",
                                                     "5" + std::string(305, '0'),
                                                     "0",
                                                     "6/0.5",
                                                     "1.0/100.0.5",
                                                     "7.7.7/2",
                                                     "1.5.5/0",
                                                     "1.5.5E2",
                                                     "3!.5"};
    shapes::Choices c(static_cast<std::uint64_t>(GetParam()) * 7919u + 3u);
    const auto factor = [&] { return factors[c.below(factors.size())]; };
    for (int k = 0; k < 40; ++k) {
        std::string open = "(*" + factor(), core = "*" + factor(), close;
        for (std::size_t i = c.below(3); i > 0; --i) core += "*" + factor();
        if (c.below(2) == 0) close = "*" + factor() + ")";
        std::string text = random_levels(c, open, core, close);
        if (c.below(4) == 0) text = "(2+3+4)+" + text;
        expect_agree(text);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FastPassesOnRandomTails, testing::Range(0, 16));

// Forty texts of levels that begin with "/" and a divisor drawn from `divisors`, around `inner` or
// one to three more divisors, each level closed by a divisor (with its ")" or never closed),
// sometimes after a level with a result text, each run by the fast and the plain passes.
void expect_quotient_levels_agree(shapes::Choices& c, const std::vector<std::string>& divisors,
                                  const std::string& inner) {
    const auto divisor = [&] { return divisors[c.below(divisors.size())]; };
    for (int k = 0; k < 40; ++k) {
        std::string open = "(/" + divisor(), core = c.below(2) == 0 ? inner : "/" + divisor(), close;
        for (std::size_t i = c.below(3); i > 0; --i) core += "/" + divisor();
        close = "/" + divisor() + (c.below(2) == 0 ? ")" : "");
        std::string text = random_levels(c, open, core, close);
        if (c.below(4) == 0) text = "(2+3+4)+" + text;
        expect_agree(text);
        if (testing::Test::HasFailure()) return;
    }
}

// Random quotient chains wrapped in levels that begin with "/", each at a divisor of the widest
// (closed or never closed): divisors of at least 1 and below it, large, tiny, zero and with a
// tail, and products after them, so that quotients underflow, overflow through a small divisor and
// meet a 0; the contract checks hold every verdict against SIMPLE_OPERATION.
class FastPassesOnRandomQuotientLevels : public testing::TestWithParam<int> {};

TEST_P(FastPassesOnRandomQuotientLevels, AgreeWithThePlainPasses) {
    static const std::vector<std::string> divisors = {"2",
                                                      "2.",
                                                      "1",
                                                      "0.5",
                                                      "7.25",
                                                      "1" + std::string(150, '0'),
                                                      "9" + std::string(306, '0'),
                                                      "0." + std::string(150, '0') + "1",
                                                      "0." + std::string(320, '0') + "1",
                                                      "0",
                                                      "0.0",
                                                      "1.5.5",
                                                      "2*3",
                                                      "2*1" + std::string(200, '0'),
                                                      "2*0.5.5"};
    shapes::Choices c(static_cast<std::uint64_t>(GetParam()) * 6151u + 11u);
    expect_quotient_levels_agree(c, divisors, ".");
}

INSTANTIATE_TEST_SUITE_P(Seeds, FastPassesOnRandomQuotientLevels, testing::Range(0, 16));

// Random quotient chains wrapped in levels that begin with "/" and end with a "/" right after a
// literal (closed or never closed), with the divisors and products of the ones above, and a last
// divisor of at least 1, below it, tiny, zero or after a "*", so that the last quotient before the
// "/" underflows, overflows unread and meets a 0.
class FastPassesOnRandomQuotientsBeforeSlash : public testing::TestWithParam<int> {};

TEST_P(FastPassesOnRandomQuotientsBeforeSlash, AgreeWithThePlainPasses) {
    static const std::vector<std::string> divisors = {"2",
                                                      "2.",
                                                      "1",
                                                      "0.5",
                                                      "7.25",
                                                      "9" + std::string(306, '0'),
                                                      "0." + std::string(150, '0') + "1",
                                                      "0." + std::string(320, '0') + "1",
                                                      "0",
                                                      "00.0",
                                                      "1.5.5",
                                                      "2*3",
                                                      "2*1" + std::string(200, '0')};
    shapes::Choices c(static_cast<std::uint64_t>(GetParam()) * 4099u + 29u);
    const auto divisor = [&] { return divisors[c.below(divisors.size())]; };
    for (int k = 0; k < 40; ++k) {
        std::string open = "(/" + divisor(), core = "/" + divisor();
        for (std::size_t i = c.below(3); i > 0; --i) core += "/" + divisor();
        core += "/";
        const std::string close = divisor() + "/" + (c.below(2) == 0 ? ")" : "");
        std::string text = random_levels(c, open, core, close);
        if (c.below(4) == 0) text = "(2+3+4)+" + text;
        if (c.below(4) == 0) text += divisor() + "/";
        expect_agree(text);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FastPassesOnRandomQuotientsBeforeSlash, testing::Range(0, 16));

// The same with signs right after the "/" and factorial divisors: quotients and zeros of either
// sign from level to level, divisors that read as -0, a sign with no digits after it, signed
// divisors below 1, factorials of 0 and beyond the doubles, and a sign after a "*".
class FastPassesOnRandomSignedQuotientLevels : public testing::TestWithParam<int> {};

TEST_P(FastPassesOnRandomSignedQuotientLevels, AgreeWithThePlainPasses) {
    static const std::vector<std::string> divisors = {"-2",
                                                      "+2",
                                                      "-2!",
                                                      "2!",
                                                      "+3!",
                                                      "-170!",
                                                      "171!",
                                                      "0!",
                                                      "-1",
                                                      "-0.5",
                                                      "+7.25",
                                                      "-1" + std::string(150, '0'),
                                                      "-0." + std::string(320, '0') + "1",
                                                      "-0",
                                                      "+0.0",
                                                      "-",
                                                      "-1.5.5",
                                                      "-2*3",
                                                      "2*-3",
                                                      "-2*1" + std::string(200, '0'),
                                                      "2"};
    shapes::Choices c(static_cast<std::uint64_t>(GetParam()) * 5153u + 17u);
    expect_quotient_levels_agree(c, divisors, "!");
}

INSTANTIATE_TEST_SUITE_P(Seeds, FastPassesOnRandomSignedQuotientLevels, testing::Range(0, 16));

// The same factors in levels whose insides begin with a digit (a factor and its "*" before the
// level within), alone or in units with a level that begins with "*", closed or never closed.
class FastPassesOnRandomDigitTails : public testing::TestWithParam<int> {};

TEST_P(FastPassesOnRandomDigitTails, AgreeWithThePlainPasses) {
    static const std::vector<std::string> factors = {"9",
                                                     "0.5",
                                                     "1.0/100.0",
                                                     "3.14159265359",
                                                     "1.5.25",
                                                     "1.0/100.03.14159265359",
                                                     "1.5.",
                                                     "1" + std::string(150, '0'),
                                                     "1" + std::string(305, '0'),
                                                     "0." + std::string(160, '0') + "1",
                                                     "0",
                                                     "6/0.5",
                                                     "1.5.5/0",
                                                     "1.5.5E2",
                                                     "9.000000000000E+000E92",
                                                     "1.5E-3E5",
                                                     "1E+300E7"};
    shapes::Choices c(static_cast<std::uint64_t>(GetParam()) * 6271u + 11u);
    const auto factor = [&] { return factors[c.below(factors.size())]; };
    for (int k = 0; k < 40; ++k) {
        std::string open = std::string(c.below(2) == 0 ? "(*" : "") + "(" + factor() + "*", core = factor(),
                    close;
        for (std::size_t i = c.below(3); i > 0; --i) core += "*" + factor();
        if (c.below(3) == 0) core += "*";
        if (c.below(3) == 0)
            close = std::string(open[1] == '*' ? "*" + factor() + ")" : "") + "*" + factor() + ")";
        std::string text = random_levels(c, open, core, close);
        expect_agree(text);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FastPassesOnRandomDigitTails, testing::Range(0, 16));

// Levels that each put a digit factor and "*" before a product chain that overflows (their insides
// give no result text whatever the factors are, and are put off), and the shapes that just miss
// that: a factor 0, a negative factor, a factor of 14 digits, a negative factor in the chain, a
// "/" in it, a first literal with a point, closed levels (a factor after the chain too), the
// largest written value with factors 1 before it, a name or a power at some level, a sign merge,
// and an outer level with a result text that takes the levels put off away.
class FastPassesOnOverflowingChains : public testing::TestWithParam<const char*> {};

TEST_P(FastPassesOnOverflowingChains, AgreeWithThePlainPasses) {
    const std::string text = GetParam();
    // "@" stands for 60 levels of the factor after it, "#" for 60 factors "*5" after the core.
    std::string expanded;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '@') {
            const std::size_t end = text.find(' ', k);
            const std::string unit = text.substr(k + 1, end - k - 1);
            for (int j = 0; j < 60; ++j) expanded += "(" + unit + "*";
            k = end;
        } else if (text[k] == '#') {
            for (int j = 0; j < 60; ++j) expanded += "*5";
        } else {
            expanded += text[k];
        }
    }
    expect_agree(expanded);
}

INSTANTIATE_TEST_SUITE_P(Texts, FastPassesOnOverflowingChains,
                         testing::Values("@9999999999999 !#", "@9999999999999 (0*@9999999999999 !#",
                                         "@9999999999999 (-5*@5 !#", "@99999999999999 !#",
                                         "@9999999999999 !*-5#", "@9999999999999 !/3#", "@99999999999.5 !#",
                                         "@9999999999999 !#)", "@9999999999999 !)#",
                                         "@1 1797693134862*1E295*10#", "@1 1797693134862*1E295*10*1.000001#",
                                         "@9999999999999 SQRT(@5 !#", "@9999999999999 !#)^2",
                                         "2-(-@9999999999999 !#", "(0*@9999999999999 !#",
                                         "(1+@9999999999999 !#)", "@7 !#", "@5 @1E300 !#"));

// Levels that each put a digit literal and "/" before a quotient chain that comes to a divisor 0
// (their insides give no result text, and are put off when the first literal is no larger than
// the kept text's), and the shapes next to that: a first literal larger than the kept one, a kept
// first literal 1 or of 14 digits, divisors 0 in the levels, a chain whose values come near the
// largest double (and overflow from a larger first literal), a negative divisor, a tail or a power
// in the chain, a divisor the reader refuses, closed levels, runs of signs before the levels, a
// name and a power at an outer level, and an outer level that takes the levels put off away.
struct QuotientLevels {
    std::string open, core, close;
    std::string before = "", after = "";
};

void PrintTo(const QuotientLevels& q, std::ostream* os) {
    *os << shown(q.before + q.open + q.core.substr(0, 40) + q.close + q.after);
}

class FastPassesOnQuotientsBeforeDivisionByZero : public testing::TestWithParam<QuotientLevels> {};

TEST_P(FastPassesOnQuotientsBeforeDivisionByZero, AgreeWithThePlainPasses) {
    const QuotientLevels& q = GetParam();
    for (std::size_t levels : {1, 2, 5, 60}) {
        expect_agree(q.before + traps::detail::repeat(q.open, levels) + q.core +
                     traps::detail::repeat(q.close, levels) + q.after);
        if (HasFailure()) return;
    }
}

const std::string kTiny1 = "0." + std::string(307, '0') + "1";   // 1E-308: 2 / it overflows
const std::string kTiny12 = "0." + std::string(307, '0') + "12"; // 1.2E-308: 2 / it is near the largest

INSTANTIATE_TEST_SUITE_P(
    Shapes, FastPassesOnQuotientsBeforeDivisionByZero,
    testing::Values(
        QuotientLevels{"(5/", "5/0+1B", ""}, QuotientLevels{"(5/", "5/.*1%H%*1%H%", ""},
        QuotientLevels{"(5/", "5/*1%H%*1%H%", ""}, QuotientLevels{"(9/", "5/0+1B", ""},
        QuotientLevels{"(2/(9/", "5/0+1B", ""}, QuotientLevels{"(1/", "1/0+1B", ""},
        QuotientLevels{"(5/", "1/0+1B", ""}, QuotientLevels{"(0/", "5/0+1B", ""},
        QuotientLevels{"(5/(0/", "5/0+1B", ""}, QuotientLevels{"(9999999999999/", "9999999999999/0+1B", ""},
        QuotientLevels{"(99999999999999/", "99999999999999/0+1B", ""},
        QuotientLevels{"(2/", "2/" + kTiny12 + "/0+1B", ""},
        QuotientLevels{"(5/", "2/" + kTiny12 + "/0+1B", ""},
        QuotientLevels{"(2/", "2/" + kTiny12 + "/3/0.25", ""},
        QuotientLevels{"(2/", "2/" + kTiny12 + "/.25", ""},
        // Kept chains that the levels' own would make give a result text: a first
        // literal larger than the kept one overflows where the kept chain does not
        // (the "+Inf" stays in front of the "Nan" of 0 times 1E999, whose terms the
        // summation reads); a chain of the kept text that overflows itself (with no
        // divisor 0, or before it), where the levels' smaller values do not.
        QuotientLevels{"(5/", "(2/" + kTiny12 + "/0*1E999", ""},
        QuotientLevels{"(2/", "(2/" + kTiny1 + "*1", ""}, QuotientLevels{"(2/", "(2/" + kTiny1 + "/0+1", ""},
        QuotientLevels{"(5/", "5/-2/0+1B", ""}, QuotientLevels{"(5/", "5/2.5.5/0+1B", ""},
        QuotientLevels{"(5/", "5/2^2/0+1B", ""}, QuotientLevels{"(5/", "5/2/1B/3+1B", ""},
        QuotientLevels{"(5/", "5/5!/0*1B", ""}, QuotientLevels{"(5/", "5/0", ")"},
        QuotientLevels{"(5/", "5/0+1B", ")"}, QuotientLevels{"(5/", "5/0+1B", "", "-(-(-(-(", ""},
        QuotientLevels{"(5/", "5/0+1B", "", "(-(-(-(-", ""},
        QuotientLevels{"(5/", "5/0+1B", "", "SQRT(", ")"}, QuotientLevels{"(5/", "5/0+1B", ")", "SQRT(", ")"},
        QuotientLevels{"(5/", "5/0+1B", ")", "(", ")^2"},
        QuotientLevels{"(5/", "5/0+1B", "", "(1+(", ")+1)*3"},
        QuotientLevels{"(5/", "5/0/0+1B", "", "2-", ""}));

// Units wrapped around a core and never closed, before a fixed end that every level holds: each
// level's inside is the one a unit back with a unit inserted where the units meet the fixed end.
// Operators of a class on both sides of the insertion, chains that run on after it, terms of the
// summation on both sides, signs and digits where the two meet, and reports in the fixed end.
struct Insertion {
    const char* core;
    const char* open;
    const char* close;
};

void PrintTo(const Insertion& i, std::ostream* os) {
    *os << i.open << " " << i.core << " " << i.close;
}

class FastPassesOnInsertions : public testing::TestWithParam<Insertion> {};

TEST_P(FastPassesOnInsertions, AgreeWithThePlainPasses) {
    for (std::size_t length : {300, 700, 1500}) {
        const Insertion& i = GetParam();
        expect_agree(traps::detail::Maker(length).wrapped(i.core, i.open, i.close));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, FastPassesOnInsertions,
                         testing::Values(Insertion{".E51!", "(1(%", "^^"}, Insertion{"2^3", "(1(^2*3", "^2"},
                                         Insertion{"1/7", "(2(/3*5", "/7*1.5"},
                                         Insertion{"1+1B", "(1(*2+3", "+4"},
                                         Insertion{"5", "(1(*1.0/1.0", "^^"},
                                         Insertion{"9^999", "(*(,(5", "O"}, Insertion{"1", "(-(+-5*", "*-2"},
                                         Insertion{"0", "(2(/", "/0"}, Insertion{"1", "(11(%", "1"},
                                         Insertion{"1", "*(5", "O"}, Insertion{"3!", "(2(*.5", "^-1*2"},
                                         Insertion{".5", "(1(%", "%%"}, Insertion{"1", "(5(+", "*2+1"},
                                         Insertion{"2", "(1E(-", "E5"}));

// Units of three levels never closed, before a run of the constant with percents, whose product
// chain runs through the units (a factor 9 and two to four percents a unit): the insertions of a
// unit before the fixed end run the units again and cost more at every level, and give way to
// embedding again once they cost twice what the first of them did (at 3,000 characters).
class FastPassesOnInsertionsGivingWay : public testing::TestWithParam<Insertion> {};

TEST_P(FastPassesOnInsertionsGivingWay, AgreeWithThePlainPasses) {
    for (std::size_t length : {1500, 3000}) {
        const Insertion& i = GetParam();
        expect_agree(traps::detail::Maker(length).wrapped(i.core, i.open, i.close));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, FastPassesOnInsertionsGivingWay,
                         testing::Values(Insertion{" ", "(*(9(%%%%", "PI%%%%*"},
                                         Insertion{" ", "(*(9(%%", "PI%%*"},
                                         Insertion{"1", "(*(9(%%%", "PI%%%*"}));

// Levels of signs wrapped around a product chain, so that each operator of the chain takes one
// sign more of the run into its left operand: runs of one sign and of both, chains of halves and
// of quotients, runs longer than the chain, and chains whose operators report (an operand the
// reader refuses, a division by zero, a factor that overflows).
class FastPassesOnSignRunsBeforeChains : public testing::TestWithParam<std::vector<const char*>> {};

TEST_P(FastPassesOnSignRunsBeforeChains, AgreeWithThePlainPasses) {
    const auto& p = GetParam();
    expect_agree(traps::detail::Maker(1200).wrapped(p[0], p[1], p[2]));
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastPassesOnSignRunsBeforeChains,
                         testing::Values(std::vector<const char*>{"1", "-(", "*(,(5"},
                                         std::vector<const char*>{"1", "+(-(", "*(,(5"},
                                         std::vector<const char*>{"1", "+(", "*(5"},
                                         std::vector<const char*>{"2", "+(", "/(,(5"},
                                         std::vector<const char*>{"1*.5*.5", "+(", ")"},
                                         std::vector<const char*>{"1", "2*+(", "*(,(5"},
                                         std::vector<const char*>{"-1", "+(", "*(,(5"},
                                         std::vector<const char*>{"1", "+(", "*-(,(5"},
                                         std::vector<const char*>{"1B", "+(", "*(,(5"},
                                         std::vector<const char*>{"1", "+(", "*(2/0"},
                                         std::vector<const char*>{"1", "+(", "*(,(5E999"}));

// A run of sign levels before a run of factorial, product and percent levels: the sign merge
// makes the levels alternate between a "-" put in front of the run of signs and the run with its
// first sign changed, so that a level is the one two back with one sign more after the first one
// or in front. Both shapes and close ones: runs of one sign, levels of both signs, no factorial,
// quotients, a chain whose operators report (a division by zero, a factor that overflows, an
// operand the reader refuses), and lengths where the run of signs outlasts the chain.
class FastPassesOnSignLevelsBeforeChains
    : public testing::TestWithParam<std::tuple<std::vector<std::string>, std::size_t>> {};

TEST_P(FastPassesOnSignLevelsBeforeChains, AgreeWithThePlainPasses) {
    const auto& [units, length] = GetParam();
    expect_agree(traps::detail::Maker(length).runs(units));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FastPassesOnSignLevelsBeforeChains,
    testing::Combine(
        testing::Values(std::vector<std::string>{"-(", "!*(5%%("}, std::vector<std::string>{"(-", "(!*9%%"},
                        std::vector<std::string>{"+(", "!*(5%%("},
                        std::vector<std::string>{"-(+(", "!*(5%%("}, std::vector<std::string>{"-(", "*(5%%("},
                        std::vector<std::string>{"(-", "(!/9%%"}, std::vector<std::string>{"-(", "!*(5%("},
                        std::vector<std::string>{"-(", "!*(0/0%("},
                        std::vector<std::string>{"(-", "(!*9E99%"}, std::vector<std::string>{"(-", "(!*9B%"},
                        std::vector<std::string>{"(-", "(-1", "(!*9%%"}),
        testing::Values(std::size_t{120}, std::size_t{400}, std::size_t{1500})));

namespace {

struct RunCase {
    std::string in;
    char OPER;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << "'" << c.in.substr(0, 60) << "'";
}

} // namespace

// What each step of an operator class records of what it wrote: from the character before the
// run of signs in front of its result (as far back as the input left lets later operators read),
// to the end of the result, as the output holds it after that step. Runs of one sign are held as
// their length, and found once for the steps that take one sign of them each.
class StepTexts : public testing::TestWithParam<RunCase> {};

TEST_P(StepTexts, HoldTheOutputFromWhereLaterStepsRead) {
    const RunCase& c = GetParam();
    const std::string_view in = c.in;
    std::string out(1, in[0]);
    std::vector<Rlib::fast::Step> steps;
    std::vector<std::string> states; // the output at the first state and after each operator
    Rlib::fast::run(out, in, 1, 1, c.OPER, c.OPER == '*' ? Rlib::MULT : Rlib::DIV_P, steps,
                    [&](const std::string& o, std::size_t) {
                        states.push_back(o);
                        return false;
                    });
    ASSERT_EQ(states.size(), steps.size() + 1);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Rlib::fast::Step& s = steps[k];
        const std::string& o = states[k + 1];
        const auto first = static_cast<std::size_t>(s.result_at);
        const std::size_t readable_signs = in.size() - static_cast<std::size_t>(s.end) + 2;
        std::size_t j = first;
        while (j > 0 && first - j < readable_signs && txt::is_sign(o[j - 1])) --j;
        EXPECT_EQ(s.readable_from, static_cast<std::int64_t>(j) - 1) << "step " << k;
        EXPECT_EQ(s.written.str(), o.substr(j)) << "step " << k;
        EXPECT_EQ(s.written.size(), o.size() - j) << "step " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StepTexts,
    testing::Values(RunCase{"++++1*.5*.5*.5*.5*.5*.5", '*'}, RunCase{"--1*2*3*4*5", '*'},
                    RunCase{"+-+-+1*.5*.5*.5*.5*.5", '*'}, RunCase{"+++++++++1*2", '*'},
                    RunCase{"1-+++2*.5*.5*.5*.5", '*'}, RunCase{"++2*.5+++3*.5*.5*.5", '*'},
                    RunCase{"+++.5*-2*-2*-2*-2", '*'}, RunCase{"++++8/2/2/2/2/2", '/'},
                    RunCase{"+++1*.5*.5/++2*.5*.5", '*'},
                    RunCase{std::string(40, '+') + "1" + traps::detail::repeat("*.5", 50), '*'},
                    RunCase{std::string(40, '-') + "1" + traps::detail::repeat("*.5", 50), '*'},
                    RunCase{traps::detail::repeat("+-", 20) + "1" + traps::detail::repeat("*.5", 50), '*'},
                    RunCase{std::string(60, '+') + "1" + traps::detail::repeat("*.5", 10), '*'}));
