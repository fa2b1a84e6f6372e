// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs that make a naive rewriting evaluator slow: one operator chained to the input limit,
// texts that grow while they are normalised, deep or unbalanced parentheses, long literals and
// runs, parentheses whose inside has no result, and single requests whose arithmetic loops. The
// benchmarks time them; the test suite replays them through the fuzz harness (under the
// sanitizers too).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace traps {

// The longest text the evaluators take.
inline constexpr std::size_t kLimit = 32767;

struct Trap {
    std::string name;
    std::string input;
    // False for the shapes whose cost the fast pass loop does not bound (see docs/fast-passes.md):
    // the speed guard leaves them out.
    bool bounded = true;
};

namespace detail {

inline std::string repeat(const std::string& unit, std::size_t times) {
    std::string s;
    s.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// Builds the inputs of one length limit.
class Maker {
  public:
    explicit Maker(std::size_t limit) : limit_(limit) {}

    // head, then unit as often as fits in the limit with tail after it.
    std::string fill(const std::string& head, const std::string& unit, const std::string& tail = "") const {
        return head + repeat(unit, (limit_ - head.size() - tail.size()) / unit.size()) + tail;
    }
    // "(" as often as fits, then inside, then close after each "(" (a ")" with what goes before it).
    std::string wrapped(const std::string& inside, const std::string& open, const std::string& close) const {
        const std::size_t depth = (limit_ - inside.size()) / (open.size() + close.size());
        return repeat(open, depth) + inside + repeat(close, depth);
    }
    std::string nested(const std::string& inside) const { return wrapped(inside, "(", ")"); }
    // "(" that are never closed, then core, then unit as often as there are "(".
    std::string unclosed(const std::string& core, const std::string& unit) const {
        const std::size_t depth = (limit_ - core.size()) / (1 + unit.size());
        return repeat("(", depth) + core + repeat(unit, depth);
    }
    // Units one after the other, each repeated over its share of the limit.
    std::string runs(const std::vector<std::string>& units) const {
        std::string s;
        for (const auto& u : units) s += repeat(u, limit_ / units.size() / u.size());
        return s;
    }
    // The units in turn, repeated together as often as fits.
    std::string turns(const std::vector<std::string>& units) const {
        std::string turn;
        for (const auto& u : units) turn += u;
        return fill("", turn);
    }
    std::size_t limit() const { return limit_; }

  private:
    std::size_t limit_;
};

} // namespace detail

// Every trap at the given length limit (the single-request traps are short whatever it is).
inline std::vector<Trap> all(std::size_t limit = kLimit) {
    const detail::Maker m(limit);
    using detail::repeat;
    // A long sum whose last term the real literal reader refuses ('1B' is an integer literal):
    // the real side finds no result for the inside of each level of parentheses.
    const std::string unreadable_sum = "1" + repeat("+1", (limit / 2 - 2) / 2) + "B";
    // `open` k times, then `core`, then ")" k times, as long as fits.
    const auto signs_around = [&](const std::string& open, const std::string& core) {
        const std::size_t k = (limit - core.size()) / (open.size() + 1);
        return repeat(open, k) + core + repeat(")", k);
    };
    return {
        {"chain_mul", m.fill("1", "*1")},
        {"chain_pow", m.fill("2", "^1")},
        {"chain_div", m.fill("1", "/1")},
        {"chain_add", m.fill("1", "+1")},
        {"chain_sub", m.fill("1", "-1")},
        {"chain_mod", m.fill("1", " MOD 1")},
        {"chain_implicit_product", m.fill("", "(1)")},
        {"chain_thousands", m.fill("1", ",1")},
        {"percent_run", m.fill("1", "%")},
        {"pi_run", m.fill("", "PI")},
        {"nesting", m.nested("1")},
        {"open_run", repeat("(", limit)},
        {"close_run", repeat(")", limit)},
        {"sqrt_open", m.fill("", "SQRT(", "2")},
        {"sqrt_nested", m.wrapped("2", "SQRT(", ")")},
        {"literal_9", repeat("9", limit)},
        {"literal_binary", m.fill("", "1", "B")},
        {"literal_hex", m.fill("", "1", "H")},
        {"blank_run", repeat(" ", limit)},
        {"blank_run_inside", m.fill("1", " ", "+1")},
        {"sign_run", m.fill("", "+-", "1")},
        {"star_run", m.fill("2", "**")},
        {"hash_run", m.fill("1", "#")},
        {"integer_power_of_one", "1^2147483647"},
        {"integer_power_after_parenthesis", "(0-1)^2147483647"},
        {"real_factorial", "2147483647!"},
        {"nesting_unreadable_sum", m.nested(unreadable_sum)},
        // Each level of parentheses around an inside without result takes that inside and more
        // of the text: the real side reduces a growing inside once per level.
        {"unclosed_digit", m.fill("", "(1")},
        {"unclosed_point", m.fill("", "(.")},
        {"unclosed_pi", m.fill("", "(PI")},
        {"nesting_unreadable_product", m.wrapped("1B", "(", "*1)")},
        {"unclosed_factorial_percent", m.fill("", "!%(")},
        {"unclosed_before_products", m.unclosed("X", "(9)")},
        {"unclosed_products", m.fill("", "(*9")},
        // Each level's run of operators gives other results than the level inside it until they
        // reach zero or infinity; the levels share a long start, which is reused instead.
        {"unclosed_percent", m.fill("", "(1%")},
        {"unclosed_half_percent", m.fill("", "(50%")},
        {"unclosed_divisions", m.fill("", "(/9")},
        // The same with a unit of two levels (or a level whose reduction is put off between
        // them): the levels next to each other share no long start, the levels a unit apart do.
        {"unclosed_two_level_power", m.fill("", "2.(PI^(")},
        {"unclosed_two_level_divisions", m.fill("", "(//PI(9")},
        {"unclosed_two_level_percent", m.fill("", "!(%(")},
        {"unclosed_closing_unit", m.fill("", "(*,)2(")},
        // A minus after each "(" merges with the minus before it: each level's inside goes back
        // with its first character changed.
        {"unclosed_sign_merge", m.fill("", "-+B%-+(")},
        {"unclosed_sign_merge_divisions", m.fill("", "+(//%B-(-")},
        // Levels whose reductions are put off between the passes, or until the end, and then
        // made from the outermost inward: each is a part of the one before, a unit of a few
        // levels shares a long start with the one a unit away.
        {"unclosed_put_off_between", m.fill("", "2..(((%(/(")},
        {"unclosed_put_off_to_the_end", m.fill("", "%%((/.2(%(")},
        {"unclosed_seven_levels", m.fill("", ",%(++(-(!(!(+!((")},
        // A power after ")" takes the first characters of the inside reduced before as its
        // exponent; or takes away the refused character of its own inside, while the one of the
        // level before is still there.
        {"power_cuts_the_front", m.fill("", ",)^- .2((^")},
        {"power_takes_a_refused_character", m.fill("", "^%!2(+(P)^")},
        // Sign levels wrapped around a percent: each level's inside is the one before with two
        // signs more in front (the shapes of issue 12, cubic before).
        {"wrapped_sign_percent", signs_around("++-(", "%%(-")},
        {"wrapped_sign_percent_short", signs_around("--(", "%(-")},
        // Found by the search for slow inputs (bench/find_slow.cpp): a unit of two levels whose
        // products chain through it, before a long run of powers that every level holds; a run of
        // one unit before a long run of another, every level inserting a unit where they meet; and
        // a product chain through the whole inside, wrapped on both sides at every level (its
        // levels are put off and passed at the end by the magnitudes of their factors).
        {"unclosed_percent_before_powers", m.wrapped(".E51!", "(1(%", "^^")},
        {"unclosed_run_before_percent_run", m.runs({"+(%", "%"})},
        {"unclosed_percent_before_products", m.wrapped("+", "(%", "%*")},
        {"wrapped_product_chain", m.wrapped("1", "(*1.1", "*1.1)")},
        // The first of these with a factor near one (1/1.01 in place of about 1/100): the product
        // chain never reaches zero within the text, so that every other level embedded in the
        // level before would run it to the end of the repeated part; each is the level a unit
        // back with a unit inserted before the fixed end.
        {"unclosed_quotient_before_powers", m.wrapped(".E51!", "(1(*1.0/1.0", "^^")},
        // A unit of three levels whose product chain of halves begins with another factor at every
        // level (5, then .5): each level shares a long start with the one a unit back, which must
        // be chosen over embedding in the level before, whose chain runs until it underflows.
        {"unclosed_three_level_halves", m.fill("", "(*(,(5")},
        // The same product chains before a long fixed end (each level a unit back with one
        // inserted before the fixed end), now bounded by the insertion.
        {"wrapped_halves_before_suffixes", m.wrapped("1", "*(,(5", "O")},
        // The chain of halves inside a long run of sign levels: each level's chain takes one sign
        // more of the run into its left operands, and meets the level before under that sign.
        {"wrapped_halves_after_signs", m.wrapped("1", "+(", "*(,(5")},
        // Chains of fives that overflow: once a level's chain does, each next level only puts a
        // factor 5 in front, and its inside surely has no result text (it is put off, and the
        // final evaluation's report makes its own count no more).
        {"wrapped_fives_around_factorial", m.wrapped("!", "(5*", "*5")},
        {"wrapped_fives_before_suffixes", m.wrapped("1", "*(5", "O")},
        // Percent products after a power of a ")" at the core, wrapped on both sides: each new
        // exponent of the chain of fives in front starts the long product chain behind it from
        // another value (the levels are put off by their exponent tail), and once the fives
        // overflow each level only puts "5*" or "*" in front of a kept text whose chain overflows
        // (put off too).
        {"wrapped_percent_products_after_power", m.wrapped("9^)E", "5(*(", "92%*")},
        // A run of unclosed levels, each with a factor 2 more in front of a long product chain of
        // percents that no level reports on below about 6,120 characters (the chain's values stay
        // apart from level to level, and the walk at the end makes every level): the levels are
        // put off and passed by the magnitudes of their factors and quotients. From there on the
        // final evaluation overflows and its report leaves the levels unmade.
        {"unclosed_doublings_before_percent_products", m.runs({"2(*", "9*1%*"})},
        // Unclosed units of three levels ("(*", "(9", "(%") before a long run of "PI%*" (or "PI*"):
        // a product chain runs through the repeated part (about 0.09 a unit), and every level puts
        // one factor more (0.09, 0.01 or 9) in front of that of the level it is embedded in, so
        // that their values stay apart until both underflow, some 310 units (620 operators) in:
        // linear, but about 7,000 characters run again at each of the 9,800 levels. With "PI%*"
        // no level reports anything: every level is put off (the "(9" levels too, whose insides
        // begin with a digit: an operator reads the tail where the repeated part meets the
        // constant) and passed by the magnitudes of its factors. With "PI*" the constants' chain
        // overflows (error 16 at every level): the "(9" levels are put off all the same, as the
        // first summation term then ends with the sign of the "+Inf" written after the first
        // run's "E", and the walk at the end makes the last level only.
        {"unclosed_nine_hundredths_before_pi_percents", m.wrapped(" ", "(*(9(%", "PI%*"), true},
        {"unclosed_nine_hundredths_before_pi_products", m.wrapped("1", "(*(9(%", "PI*"), true},
        // A run of sign levels before a run of levels of factorial, product and percents: the
        // product chain through the inside takes one sign of the run into each left operand, and
        // the levels alternate between a "-" put in front and a sign merge that makes it "+", so
        // that once the run is used up each level's values have the other sign than those of the
        // level before (zeros too). Each level is embedded in the level two back, whose values it
        // has (one sign more in front, or one more after the first), and meets it after about two
        // operators: linear (each level still moves and compares its run of signs).
        {"signs_before_factorial_percents", m.runs({"-(", "!*(5%%("})},
        {"unclosed_signs_before_factorial_percents", m.runs({"(-", "(!*9%%"})},
        // A run of sign levels, then unclosed levels of quotients of fives ("(5/"), then a run of
        // percents with a hexadecimal marker ("%H%", or ".%H%") that no level reads: no inside has
        // a result text. The sign levels meet as above. Each quotient level is the one before with
        // "5/" put in front; reduced, each ran its chain of quotients again (about 0.8 s at the
        // input limit). The kept text's chain comes to a divisor 0 (the empty operand or the "."
        // after the last "5/"), which writes 0 whatever the quotients before it, and the levels'
        // own quotients are no larger: every quotient level after the first is put off.
        {"signs_before_quotient_percents", m.runs({"-(", "(5/", "%H%"})},
        {"unclosed_signs_before_quotient_percents", m.runs({"(-", "(5/", ".%H%"})},
        // Levels of a quotient chain of halves, wrapped on both sides: every inside begins with
        // "/", so that the levels are put off, and none of them reports anything, so that the walk
        // at the end makes every one, from the innermost outward, each embedded in the one before.
        // Each level has one divisor 2 more in front, so that its quotients are half those of the
        // level it is embedded in until both underflow: about 1,075 divisions run again a level
        // (linear, but about 4.7 s at the input limit) until the walk's magnitude bound took
        // insides that begin with "/": each level begins at a divisor 2 of the widest, and the
        // divisors after it are at least 1.
        {"wrapped_halving_quotients", m.wrapped(".", "(/2", "/2")},
        // The same with a sign on each divisor in front: the quotients of a level have the other
        // sign than those of the level it is embedded in, zeros too, so that the two runs never
        // meet and every level runs the chain to its end (quadratic, about 17 s at the input limit)
        // until the walk's bound took a sign and a factorial right after a "/": magnitudes bound
        // the quotients whatever their signs, and every divisor reads as 2 in magnitude.
        {"wrapped_halving_quotients_under_signs", m.wrapped("!", "(/-2", "/2")},
        // Two more of the forms the search found: the inside ends with "/" (its last operator is
        // never applied; linear, but about 4.5 s at the input limit until the walk's bound took an
        // inside that ends with a "/" right after a literal, as the one without it), and a sign
        // after each "/" of the right-hand run (3.5 s until the bound took the signs above).
        {"wrapped_halving_quotients_before_halvings", m.wrapped(".", "(/2", "2/")},
        {"wrapped_halving_quotients_before_signed_halves", m.wrapped("(", "(/2", "/+2")},
        // Unclosed levels of quotients of fives before a run of products of nines ("/5(" k times,
        // "1.1%", "9*" k times): level j is "/5" j - 1 times, "51.1*1.0/100.09", then "*9" k times.
        // Every level begins with "/" and is put off; the outer levels' quotients underflow to
        // zero, so that their products are zeros and the last level reports nothing, and the walk
        // at the end makes every level, each embedded in the one before. The magnitude bound
        // refuses them: the products of nines rise from its floor by far more than the doubles
        // hold (a zero is bounded only by the floor). A level's quotients are a fifth of those of
        // the level it is embedded in, so the two runs meet only when both have underflowed, about
        // 464 divisions a level: linear, about 2 s at the input limit.
        {"unclosed_quotients_of_fives_before_nines", m.wrapped("1.1%", "/5(", "9*"), false},
        // The same with a sign on each divisor ("/-5(" k times, "11((%", "5*" k times): a level's
        // quotients have the other sign than those of the level it is embedded in, zeros too, so
        // that the runs never meet and every level runs to the end of the text: quadratic (as
        // wrapped_halving_quotients_under_signs). The magnitude bound, which takes the signs, refuses
        // them (all but one) as it refuses the unsigned ones.
        {"unclosed_signed_quotients_of_fives", m.wrapped("11((%", "/-5(", "5*"), false},
        // Runs of the two: "/5(" over half the text, then "5*". The levels whose quotients have not
        // underflowed (about the first 464) each run their chains until both runs have underflowed
        // or overflowed (the products of fives; error 16), about a million characters in all
        // whatever the length: 0.2 to 0.4 s from 3,000 characters on. The later levels meet after
        // a few operators.
        {"quotients_of_fives_before_fives", m.runs({"/5(", "5*"}), false},
        // Unclosed units of two levels ("*9(", "%(") before two constants, "*0" and a run of zeros:
        // every level but the first is put off and made by the walk at the end, each embedded in
        // the one before, whose chain of 0.09 (or 9) it has with one factor more in front, so that
        // the runs meet only where both underflow (about 620 operators a level: linear, 3.9 s at
        // the input limit). The percent before the constants leaves a tail of two "." and digits,
        // from which the next operator reads its left operand, a literal of the text: the walk's
        // magnitude bound takes such tails.
        {"unclosed_nine_percents_before_pi_zeros", m.wrapped("PIPI*0", "*9(%(", "0")},
        // Units of three levels ("(%", "(*", "(5") around a literal the passes write, followed by
        // a point and a digit: "(1!)" becomes 1.000000000000E+000 before ".2", and the "5" of
        // the innermost unit joins it (51.000000000000E+000.2; "RSQRT(" takes the first "%)"
        // away, with error 9; "(1).2" alone is as slow). Every level's product chain has one
        // factor more (5 or 0.01) in front of the one it is embedded in, so that their values
        // stay apart until both underflow. The levels that begin with "*" are put off, none
        // reports anything, and the walk at the end passes them by their magnitudes (it made
        // every one before it took a literal with an exponent before a tail). Those that begin
        // with the "5" are still reduced in the passes: the rule for levels that begin with a
        // digit takes them, but looks afresh at each closed level (another end), and those use
        // up its budget. With 5 and 0.01 a unit (0.05) the chains underflow after about 240
        // units: linear; with 55 and 0.01 (0.55) only after about 1,250, about as far as the
        // input limit goes: every level runs to the end of the repeated part, quadratic.
        {"wrapped_percent_fives_before_written_tail", m.wrapped("( 1!).2RSQRT(", "%(*(5(", "%)"), false},
        {"wrapped_percent_fifty_fives_before_written_tail", m.wrapped("( 1!).2RSQRT(", "%(*5(5(", "%)"),
         false},
        // A run of unclosed levels of powers ("1,.1^(", or ".!,1^(", k times) before a run of
        // percents: each level is the one before with its unit inserted where the run of powers
        // ends, and the product chain of percents behind it starts from the power with the empty
        // exponent (1), whose result stands after an exponent that is "E-" at every other level:
        // the chain then takes that "-" into its first left operand, so that its values (zeros
        // too) have the other sign than those of the level the insertion is made into, the runs
        // never meet, and every level runs the whole chain: quadratic.
        {"unclosed_thousands_powers_before_percents", m.runs({"1,.1^(", "%"}), false},
        {"unclosed_point_powers_before_percent_pairs", m.runs({".!,1^(", "%%"}), false},
        // Units of two levels ("(*9(%", or "(/9*9(%", k times) around "1+", with ")5" k times:
        // the inner half of the levels is closed (each adds a "5" to a second summation term),
        // the outer half never. Every inside begins with "*" or "/"; from the first costly one on
        // they are put off, none reports anything, and the walk at the end makes every one, each
        // embedded in the one before, whose product chain it has times a constant (9 or 0.01, one
        // factor more in front), so that the runs meet only where both underflowed: linear. The
        // magnitude bound took none of them, as the chain ends in the summation term "+55...5";
        // it now takes that term of digits after the last factor, and passes every level.
        {"wrapped_nine_percents_before_closing_fives", m.wrapped("1+", "(*9(%", ")5"), true},
        {"wrapped_nine_quotients_before_closing_fives", m.wrapped("1+", "(/9*9(%", ")5"), true},
    };
}

} // namespace traps
