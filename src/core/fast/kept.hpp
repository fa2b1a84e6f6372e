// SPDX-License-Identifier: GPL-3.0-or-later
// The reduction of a parenthesis-free text, kept so that the next text that shares a long part
// with it (the same text with characters put before and after it, a part of it, or a text that
// begins as it does) is reduced at the cost of what differs. Parentheses that wrap an inside
// without a result text, level after level, give the pass loop exactly such texts.
//
// It tells whether SIMPLE_OPERATION gives a result text for the new text, and what the reduction
// leaves in the status; it does not make the result text (a text with one is reduced plainly).
// See docs/fast-passes.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fast/ring.hpp"
#include "fast/stream.hpp"
#include "text.hpp"

namespace Rlib::fast {

// Where the input of a stage of the new text is the same as the input it last ran on:
// new[new_at, new_at + length) is old[old_at, old_at + length). to_end: both inputs end there;
// from_start: new_at is old_at and the inputs are the same before it too.
struct SharedPart {
    bool any = false;
    std::int64_t new_at = 0, old_at = 0, length = 0;
    bool to_end = false;
    bool from_start = false;
};

// Where the input of a stage of the new text is the same as the input it last ran on, at both
// ends: new[0, start) is old[0, start), and `rest` is another part they share (the new text is the
// old one with characters inserted, or a part replaced, between the two).
struct SharedParts {
    std::int64_t start = 0;
    SharedPart rest;
};

// What the steps of a stage, or the terms of a summation, left in the status, by their order:
// the ones that set an error number and the ones that reported an error, in order. The status
// after them all is set by the last of each.
class Reports {
  public:
    void push_front(std::int64_t id, std::uint16_t gerr, std::uint16_t reported);
    void push_back(std::int64_t id, std::uint16_t gerr, std::uint16_t reported);
    void pop_front(std::int64_t id); // id: the lowest id
    void pop_back(std::int64_t id);  // id: the highest id
    void clear();
    void swap(Reports& other) noexcept;
    std::uint16_t last_gerr() const { return gerr_.empty() ? 0 : gerr_.back().second; }
    std::uint16_t last_reported() const { return reported_.empty() ? 0 : reported_.back().second; }
    // The last of each whose id is at least `id` (0 for none).
    std::uint16_t last_gerr_from(std::int64_t id) const {
        return gerr_.empty() || gerr_.back().first < id ? 0 : gerr_.back().second;
    }
    std::uint16_t last_reported_from(std::int64_t id) const {
        return reported_.empty() || reported_.back().first < id ? 0 : reported_.back().second;
    }

  private:
    Ring<std::pair<std::int64_t, std::uint16_t>> gerr_, reported_;
};

// The least of values kept by id, where ids are added and taken away at both ends: a tree of the
// least of each half, over a block of ids that doubles when it is full.
class LeastOf {
  public:
    LeastOf() = default;
    // A copy's block is just large enough for the ids set (a kept reduction is copied with blocks
    // twice that size, and many copies are never changed); one assigned to keeps its own block
    // where that is large enough.
    LeastOf(const LeastOf& other) { copy_from(other); }
    LeastOf& operator=(const LeastOf& other) {
        if (this != &other) copy_from(other);
        return *this;
    }
    LeastOf(LeastOf&&) noexcept = default;
    LeastOf& operator=(LeastOf&&) noexcept = default;
    ~LeastOf() = default;

    void set(std::int64_t id, std::int64_t value);
    void unset(std::int64_t id) { set(id, kNone); }
    // The least value of the ids from..to-1 (kNone when there is none).
    std::int64_t least(std::int64_t from, std::int64_t to) const;
    // The least value of all the ids set (kNone when there is none).
    std::int64_t least_of_all() const { return size_ == 0 ? kNone : tree_[1]; }
    // The first of the ids from..to-1 whose value is at most `bound` (`to` when there is none).
    std::int64_t first_at_most(std::int64_t from, std::int64_t to, std::int64_t bound) const;
    void clear();
    static constexpr std::int64_t kNone = INT64_MAX;

  private:
    void grow(std::int64_t id);
    void copy_from(const LeastOf& other);
    std::vector<std::int64_t> tree_; // leaves from size_ on
    std::size_t size_ = 0;
    std::int64_t base_ = 0; // the id of the first leaf
};

// What a reduction leaves: whether it gives a result text, and the error number it set last and
// the error it reported last (0 for none).
struct Outcome {
    bool result = false;
    std::uint16_t gerr = 0, reported = 0;
};

class KeptReduction {
  public:
    // The new text: `head`, then the kept text from `from` on, `length` characters, then `tail`
    // (for a text with nothing in common: all of it in head and length 0). It must be trimmed, not
    // empty, and SIMPLE_OPERATION must accept every character of it. The status is left alone:
    // put_status puts what the outcome says on it, as the reduction would.
    Outcome reduce(std::string_view head, std::size_t from, std::size_t length, std::string_view tail);
    // The new text: the kept text with `inserted` put in before its character `at` (0 < at < its
    // length). Each class takes over its steps of the kept text's start and of its end, and runs
    // over what the insertion changed between them.
    Outcome reduce_insert(std::size_t at, std::string_view inserted);
    static void put_status(const Outcome& o);

    // The text of the last call (empty before the first).
    std::string_view text() const { return text_.view(); }
    bool holds() const { return holds_; }
    // How many characters the last call ran over afresh: the new characters of each class and of
    // the summation, and those it ran over again until it met the kept run.
    std::size_t last_work() const { return work_; }
    // The output of operator class s (0: "^", 1: "/", 2: "*") for the text of the last call.
    std::string_view output(int s) const { return stages_[s].output(); }
    // What the kept stages differ in from fresh runs over the kept text: the first difference, or
    // the empty text.
    std::string differs_from_fresh() const;
    // A number of the last call, one of its own among the calls of all kept reductions of the
    // thread (a copy has that of the one it copies): it tells the text of the call apart.
    std::size_t generation() const { return generation_; }
    // Whether the text of the last call begins with a product chain that overflows: a literal of 1
    // to 13 digits, not all zeros, then "*"; no "^" operator ran; the "*" operators from the first
    // on, each right after the right operand of the one before, each with all of the output so far
    // as its left operand and with a right operand that does not begin with "-", come (within
    // `max_steps` of them) to one that wrote "+Inf", where the output begins, whose right operand is
    // finite; another operator follows right after it; and no "/" result begins before the end of
    // that operator's right operand. A text of digit factors and "*" before such a text reduces as
    // it does from that next operator on (docs/fast-passes.md).
    bool begins_with_overflowing_chain(std::size_t max_steps) const;
    // Whether the text of the last call begins with a quotient chain that comes to a divisor 0: a
    // literal of 1 to 13 digits, then "/"; no "^" operator ran; the "/" operators from the first
    // on, each right after the right operand of the one before and each with all of the output so
    // far as its left operand, come (within `max_steps` of them) to one whose right operand reads
    // as 0 or is refused. The value of that first literal, or none. Digit literals, each with its
    // "/", the first of them at most that value, before such a text reduce as it does from that
    // operator on (docs/fast-passes.md).
    std::optional<std::uint64_t> begins_with_division_by_zero(std::size_t max_steps) const;

  private:
    // One operator class: its last output and what each operator of it did, with the input and
    // output indices of the steps kept less in_off_ and their output offset.
    class Stage {
      public:
        // `work` counts the input characters run over afresh.
        // `copied`: the input's first characters, in which the class has no operator, so that the
        // run only copies them (0: none known).
        SharedPart advance(std::string_view in, const SharedPart& c, char OPER, STRFUNC FUNC,
                           std::size_t& work, std::size_t copied = 0);
        // The same for an input that shares parts at both ends with the one the stage last ran on:
        // it runs as sharing one of them (the one its kept operators lie in) and tells what the
        // output shares at both ends.
        SharedParts advance(std::string_view in, const SharedParts& c, char OPER, STRFUNC FUNC,
                            std::size_t& work);
        // What a fresh run over `in` writes and records differs from what is kept: the first
        // difference, or the empty text.
        std::string differs_from_fresh(std::string_view in, char OPER, STRFUNC FUNC) const;
        const Reports& reports() const { return reports_; }
        std::size_t steps() const { return steps_.size(); }
        std::int64_t step_op(std::size_t k) const { return op(k); }
        std::int64_t step_end(std::size_t k) const { return end(k); }
        std::int64_t step_result_at(std::size_t k) const { return result_at(k); }
        // The output index where the first result of the steps k.. on begins (LeastOf::kNone: none).
        std::int64_t first_result_from(std::size_t k) const { return results_from(k); }
        std::string_view output() const { return out_.view(); }

      private:
        struct Resync;
        // Where a run of the new text stands among the old steps, as meets follows it from state to
        // state: the first old step at or after the last state looked at (SIZE_MAX before the
        // first), and the last step results_from was found for (SIZE_MAX: none yet) with what it
        // gave. The old steps do not change during the run.
        struct Cursor {
            std::size_t step = SIZE_MAX;
            std::size_t from_step = SIZE_MAX;
            std::int64_t results_from = 0;
        };
        // results_from(k), where k is at or after the step the cursor found it for last.
        std::int64_t results_from(std::size_t k, Cursor& cursor) const;
        std::int64_t op(std::size_t k) const { return steps_[k].op + in_off_; }
        std::int64_t end(std::size_t k) const { return steps_[k].end + in_off_; }
        // The first step whose operator stands at input index `at` or after it (steps() for none).
        std::size_t first_step_from(std::int64_t at) const;
        std::int64_t readable_from(std::size_t k) const { return steps_[k].readable_from + off_at(k); }
        std::int64_t result_at(std::size_t k) const { return steps_[k].result_at + off_at(k); }
        // The output offset of the step with id `id`, and of step k.
        std::int64_t off_of(std::int64_t id) const { return id < split_ ? front_off_ : out_off_; }
        std::int64_t off_at(std::size_t k) const { return off_of(first_id_ + static_cast<std::int64_t>(k)); }
        // Step k stored with another output offset, its positions as they were.
        void restore(std::size_t k, std::int64_t from_off, std::int64_t to_off);
        // under_signs: whether a meeting under signs may be taken (it is tried once a run: the
        // flag is set then), or null.
        template <class Out>
        bool meets(std::string_view in, const SharedPart& c, const Out& out, std::int64_t i, Cursor& cursor,
                   Resync& r, bool* under_signs) const;
        // meets, where the old output at the state, from its start, ends the new one after a sign.
        [[gnu::noinline]] bool meets_under_signs(std::string_view in, const SharedPart& c,
                                                 std::string_view out, std::int64_t i, std::size_t q,
                                                 std::int64_t at, std::int64_t hi, Resync& r,
                                                 bool& tried) const;
        void restart(std::string_view out, std::vector<Step>& steps);
        // After a stretch taken over: what the input shares with the old one from there on, with
        // the rest of the run made afresh.
        SharedPart after_stretch(std::string_view in, const Resync& r, std::int64_t head, std::int64_t d_in,
                                 bool from_start, char OPER, STRFUNC FUNC);
        // advance, after the new run met the old one under a longer run of signs.
        SharedPart advance_under_signs(std::string_view in, const SharedPart& c, char OPER, STRFUNC FUNC,
                                       std::size_t& work, const Resync& r);
        // Keeps of what step k wrote only what it and the later steps read: from the character
        // before its result, or before the first result of the later steps, `later`
        // (results_from(k + 1), kNone for none).
        void trim(std::size_t k, std::int64_t later);
        // Trims steps a .. b - 1, from the last, following the first result of the steps after each.
        void trim_between(std::size_t a, std::size_t b);
        // Trims steps a .. b - 1 again, from the last, after the steps that followed them went: they
        // were trimmed while those steps read back as far as `gone` (where the first result of them
        // began, kNone for none), and the steps after them now may read less.
        void trim_again(std::size_t a, std::size_t b, std::int64_t gone);
        void push_front(Step&& s);
        void push_back(Step&& s);
        void pop_front();
        void pop_back();

        // The output index where the first result of the steps k.. on begins (the output before it
        // is as it was when step k began; the steps read from the character before it on).
        std::int64_t results_from(std::size_t k) const;
        // How many characters end the output after the last result: a copy of the input's last
        // characters (all of it when there is no step).
        std::int64_t copied_tail() const;
        // The least output index where a result of the steps a .. b - 1 begins (kNone for none).
        std::int64_t results_between(std::size_t a, std::size_t b) const;
        // The first step from a on whose result begins at output index `at` or before it (steps()
        // for none).
        std::size_t first_result_at_most(std::size_t a, std::int64_t at) const;
        // The first step of a .. b - 1 whose place in `places` (a tree by step id of output places,
        // each less its output offset) is at `at` or before it (b for none).
        std::size_t first_at_most(const LeastOf& places, std::size_t a, std::size_t b, std::int64_t at) const;
        // The least readable_from of the steps a .. b - 1 (kNone for none).
        std::int64_t held_between(std::size_t a, std::size_t b) const;
        // The least output index that `places` (a tree by step id of output places, each less its
        // output offset) holds for the steps a .. b - 1 (kNone for none).
        std::int64_t least_between(const LeastOf& places, std::size_t a, std::size_t b) const;

        txt::EndsText out_;
        Ring<Step> steps_;
        LeastOf results_at_; // by step id: where each result begins, less its output offset
        // By step id: the character before what each step holds of what it wrote (readable_from),
        // less its output offset; kept only from the first meeting under signs put in after the
        // output's first characters on (held_kept_), until the stage is made anew.
        LeastOf held_at_;
        bool held_kept_ = false;
        // The steps with ids below split_ have their output indices kept less front_off_, the
        // others less out_off_: the steps taken over under a longer run of signs in front moved
        // by other than the ones after them.
        std::int64_t in_off_ = 0, out_off_ = 0, front_off_ = 0;
        std::int64_t split_ = INT64_MIN;
        std::int64_t first_id_ = 0; // the id of steps_.front(); ids go up with the input index
        Reports reports_;
        OperatorMemo memo_;
        std::vector<Step> scratch_steps_, scratch_between_;
        std::string scratch_output_, scratch_under_, scratch_joined_;
    };

    // The summation, with the last readings of its terms kept: a new reading that comes to a term
    // start of one of them goes on as it went. A few are kept, since terms may be read in more
    // than one phase (two dots are one term: a level that adds one dot reads the others in the
    // other phase, the level after it again in the first).
    class Sum {
      public:
        // `work` counts the terms read afresh.
        Outcome run(std::string_view in, const SharedPart& c, std::size_t& work);

      private:
        // A term of a reading: the index of the character before its literal (-1 for the first
        // term, whose literal is searched from the start), the index where the next one begins
        // (just past it), what reading it left in the status, and whether it could not be read.
        // Indices less off_.
        struct Term {
            std::int64_t at, next;
            std::uint16_t gerr, reported;
            bool unreadable;
        };
        // Terms one after the other, with what they report.
        struct Reading {
            Ring<Term> terms;
            std::int64_t first_id = 0; // the id of terms.front()
            Reports reports;
            void pop_front();
            void pop_back();
            void push_front(const Term& t);
            void push_back(const Term& t);
            void clear();
            void swap(Reading& other) noexcept;
        };
        std::vector<Reading> readings_; // the one used last first; those from in_use_ on are empty
        std::size_t in_use_ = 0;
        std::int64_t off_ = 0;
        std::vector<Term> scratch_before_, scratch_after_;
    };

    // With the contract checks: what a plain reduction of the text gives against the outcome, and
    // the kept runs against fresh ones (the calls are counted, to check long texts now and then).
    void check_outcome(const Outcome& o);
    // Gives the new text its number (generation).
    void number_text();
    // With the contract checks: the new text is trimmed and the reduction accepts it.
    void check_text() const;
    // The classes' reports and the summation's outcome, as the reduction leaves them.
    Outcome outcome_of(const Outcome& sum);

    txt::EndsText text_;
    Stage stages_[3];
    Sum sum_;
    bool holds_ = false;
    std::size_t work_ = 0;
    std::size_t calls_ = 0;
    std::size_t generation_ = 0;
};

} // namespace Rlib::fast
