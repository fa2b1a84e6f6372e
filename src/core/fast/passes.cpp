// SPDX-License-Identifier: GPL-3.0-or-later
// The fast pass loop: the passes of the plain loop, with what is known of the text between passes
// kept, so that parentheses that wrap an inside without a result text again and again cost what
// differs from the last inside (see docs/fast-passes.md).
#include "fast/passes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "Rlib.hpp"
#include "fast/contract.hpp"
#include "fast/kept.hpp"
#include "fast/status_aside.hpp"
#include "fast/tuning.hpp"
#include "num.hpp"
#include "rlib_pass.hpp"

namespace Rlib::fast {

namespace {

using tuning::kMargin;
using tuning::kRuns;

// The bounds of an inside without the blanks around it (first > last when nothing is left).
struct Inside {
    int first, last;
    int length() const { return last - first + 1; }
};

Inside trimmed(const txt::GapText& t, int first, int last) {
    while (first <= last && t.at(first) == ' ') ++first;
    while (last >= first && t.at(last) == ' ') --last;
    return {first, last};
}

// A change of the text: positions first..last (none when last < first) replaced by `length`
// characters.
struct Splice {
    int first, last, length;
    int delta() const { return length - (last - first + 1); }
    // Where a position stands after it (0: it went with it).
    int operator()(int p) const {
        if (p < first) return p;
        if (p <= last) return 0;
        return p + delta();
    }
};

// A kept reduction and where its text stands in the text: first..last holds `front` and then its
// text from character `cut` on, less its last `back_cut` characters (first > last: it is not in
// the text any more).
struct Slot {
    std::unique_ptr<KeptReduction> red;
    int first = 0, last = -1;
    std::string front;
    std::size_t cut = 0, back_cut = 0;
    // The text goes on as it begins after its first `period` characters: text[0, repeat) is
    // text[period, period + repeat), for `repeat` characters at least (when repeat_known).
    std::size_t period = 0, repeat = 0;
    bool repeat_known = false;
    // What its last reduction gave.
    Outcome outcome;
    // What its last reduction of an inside that held its text ran over afresh beyond the
    // characters around the text (0: none yet): the runs until they met the kept ones.
    std::size_t resync_work = 0;
    // Whether that was its last reduction: after a reduction from the start or afresh, resync_work
    // is older than the text it holds, and may be far short of what embedding in it costs now.
    bool resync_current = false;
    // What its last reduction of an inside that was its text with characters inserted ran over
    // afresh beyond those characters (kNoEstimate: none yet), and whether that was its last
    // reduction.
    static constexpr std::size_t kNoEstimate = std::numeric_limits<std::size_t>::max();
    std::size_t insert_work = kNoEstimate;
    bool inserted = false;
    // What the first insertion into it since it was last embedded (or made afresh) ran over
    // (kNoEstimate: none since). While insertions are taken, resync_work is not measured again:
    // when they have come to cost twice that, embedding is tried again (see choose).
    std::size_t insert_work_first = kNoEstimate;

    bool live() const { return red && red->holds() && first <= last; }
    bool in(Inside in) const { return live() && first >= in.first && last <= in.last; }
    // The text stands as it was kept (no characters changed or cut since).
    bool as_kept() const { return front.empty() && cut == 0 && back_cut == 0; }
    // Follows the text through a change of the text. When the change takes characters at one end
    // of it, the rest stays (a power after a ")" takes the first characters of what follows as
    // its exponent, a name or a sign merge before a "(" the last of what goes before); when it
    // changes the middle of it, or all of it, it is gone.
    void follow(const Splice& s) {
        if (first > last) return;
        if (s.last < first) {
            first += s.delta();
            last += s.delta();
        } else if (s.first > last) {
        } else if (s.first <= first && s.last < last) {
            std::size_t gone = static_cast<std::size_t>(s.last - first + 1);
            const std::size_t from_front = std::min(gone, front.size());
            front.erase(0, from_front);
            gone -= from_front;
            cut += gone;
            first = s.first + s.length;
            last += s.delta();
        } else if (s.first > first && s.last >= last) {
            std::size_t gone = static_cast<std::size_t>(last - s.first + 1);
            back_cut += gone;
            last = s.first - 1;
            // The changed first characters stay apart from the kept text only while it is not cut
            // into them from the back.
            if (red->text().size() <= cut + back_cut) last = first - 1;
        } else {
            last = first - 1;
        }
    }
};

// How a long inside is reduced: with which kept reduction (none: afresh), and which part of the
// inside is the kept text: the inside is head, then the kept text from `from` on for `length`
// characters, then tail (as positions of the text: head_last and tail_first).
struct Choice {
    std::size_t slot = 0;
    bool fresh = true;
    int head_last = 0, tail_first = 0;
    std::string head_extra; // the changed first characters of the kept text, after the head
    std::size_t from = 0, length = 0;
    bool from_start = false; // the inside begins as the kept text does (the kept text is not in it)
    // From the start and from the end: the inside is the kept text with the characters at
    // inserted_first..inserted_last put in before its character `from` (tail_first is
    // inserted_first).
    bool insert = false;
    int inserted_last = 0;
    std::size_t period = 0, repeat = 0;
    bool repeat_known = false;
};

// What the fast loop knows of the text between passes, kept at its place as the text is spliced.
struct Bookkeeping {
    // Characters the reduction refuses, the last one found first (0: none known). Two are kept:
    // when a pass takes the last one away, an inside that holds the one found before it still goes
    // without its reduction.
    std::array<int, 2> refused{};
    // Every ")" right of where the search for the next "(" stands, the leftmost last, each as its
    // distance from the end of the text: a pass changes the text only left of them (the pair it
    // takes ends at the leftmost), so that distance stays as it is until a pass takes it away.
    std::vector<int> closings;
    // The kept reductions of the last long insides, the one used last first; how many times one
    // was copied to keep the inside it held as well; and how many characters may still be
    // compared to tell how far a kept text goes on as it begins.
    std::vector<Slot> slots;
    int copies = 0;
    std::int64_t compare_budget = 0;
    // The characters a kept reduction gets around its kept text, kept between passes so that
    // gathering them does not allocate.
    std::string head_scratch, tail_scratch;
    // What the passes left in the status, in order, from the first reduction put off on (a pass
    // that only lost its parentheses, whose inside surely gives no result text): the inside of
    // each reduction put off, and what each reduction and each name or power reported. Only the
    // last error number and the last message count, so a reduction put off is made only when
    // nothing after it sets them (see Log). While no reduction is put off, the log is empty and
    // what the passes report goes on the status at once, as in the plain passes.
    struct Event {
        Outcome status;
        Inside put_off;
        bool made;
    };
    std::vector<Event> log;
    // Digit literals, each with its operator, before the kept text used last, that passes put off
    // since that text was reduced (see literals_before_kept): first..end - 1, where end is where
    // the kept text began then (0: none); and what the reduction of that kept text, as its
    // generation tells, begins with.
    template <class Verdict> struct LiteralsBeforeKept {
        int first = 0, end = 0;
        const KeptReduction* of = nullptr;
        std::size_t generation = 0;
        Verdict verdict{};
        void follow(const Splice& s) {
            if (end == 0) return;
            if (s.last < first) {
                first += s.delta();
                end += s.delta();
            } else if (s.first < end) {
                end = 0;
            }
        }
        void changed(int p) {
            if (p >= first && p < end) end = 0;
        }
    };
    // Factors with their "*" before a chain that overflows (surely_overflows), and literals with
    // their "/" before a quotient chain that comes to a divisor 0, with the value of the kept
    // text's first literal (surely_divides_by_zero).
    LiteralsBeforeKept<bool> overflowing;
    LiteralsBeforeKept<std::optional<std::uint64_t>> dividing;
    // A product chain that begins with a digit, looked at by a pass before (see
    // digits_before_tail): digit_chain.first..digit_chain.last (first 0: none), what its factors
    // bound, from its first one on; and how many characters may still be looked at afresh.
    struct DigitChain {
        int first = 0, last = 0;
        bool any = false;        // whether it holds a factor
        double highest = 0.0;    // the largest bound of log10 of a value of its first run
        double first_rise = 0.0; // the largest sum of the bounds of consecutive factors of that run
        double later = 0.0;      // that of any value of a later run (-inf: none)
        double reach = 0.0;      // the largest sum of the factors' bounds from its first one on
        double rise = 0.0;       // the largest sum of the bounds of consecutive factors (or 0)
        double cut = 0.0;        // the largest bound of a factor cut short
        bool doubt = false;      // whether a factor may report (a divisor that reads as 0)
        bool tail_first = false, tail_read = false; // a tail in its first factor; one an operator reads
        bool exponent_first = false; // whether the first tail (from its first factor on) is an exponent tail
    } digit_chain;
    std::int64_t digit_budget = 0;
    std::string digit_scratch;

    void note_refused(int p) {
        if (refused[0] == p) return;
        refused[1] = refused[0];
        refused[0] = p;
    }
    bool refused_in(Inside in) const {
        for (int p : refused) {
            if (p != 0 && p >= in.first && p <= in.last) return true;
        }
        return false;
    }
    // Follows every known position through a change of the text.
    void follow(const Splice& s) {
        for (int& p : refused) {
            if (p != 0) p = s(p);
        }
        if (refused[0] == 0) std::swap(refused[0], refused[1]);
        for (Slot& slot : slots) slot.follow(s);
        overflowing.follow(s);
        dividing.follow(s);
        if (digit_chain.first != 0) {
            if (s.last < digit_chain.first) {
                digit_chain.first += s.delta();
                digit_chain.last += s.delta();
            } else if (s.first <= digit_chain.last) {
                digit_chain.first = 0;
            }
        }
        if (put_off_leftmost == kNoneLeft || s.last < put_off_leftmost + put_off_shift) {
            put_off_shift += s.delta();
            return;
        }
        // A change right of them all (the ")" of a pair around them) leaves them where they are.
        if (s.first > put_off_rightmost + put_off_shift) {
            if constexpr (kCheckContracts) {
                for (const Event& e : log) {
                    check(e.made || put_off_at(e).last < s.first, "a reduction put off",
                          "its inside reaches a change right of the last one known");
                }
            }
            return;
        }
        put_off_leftmost = kNoneLeft;
        put_off_rightmost = std::numeric_limits<int>::min();
        for (Event& e : log) {
            if (e.made) continue;
            const Inside in = put_off_at(e);
            const int f = s(in.first), l = s(in.last);
            if constexpr (kCheckContracts)
                check(f != 0 && l != 0, "a reduction put off", "its inside was changed");
            e.put_off = {f - put_off_shift, l - put_off_shift};
            put_off_leftmost = std::min(put_off_leftmost, e.put_off.first);
            put_off_rightmost = std::max(put_off_rightmost, e.put_off.last);
        }
    }
    // The insides of the reductions put off stand put_off_shift from where their events say: a
    // change left of them all (the usual one: passes go leftward) moves them together.
    // put_off_leftmost is at most the first of them, as the events say (kNoneLeft: none), and
    // put_off_rightmost, while there is one, at least the last of them.
    static constexpr int kNoneLeft = std::numeric_limits<int>::max();
    int put_off_shift = 0, put_off_leftmost = kNoneLeft, put_off_rightmost = 0;
    Inside put_off_at(const Event& e) const {
        return {e.put_off.first + put_off_shift, e.put_off.last + put_off_shift};
    }
    void clear_log() {
        log.clear();
        put_off_leftmost = kNoneLeft;
    }
    // Changes the text and follows it.
    void replace(txt::GapText& t, int first, int last, std::string_view text) {
        const int size = t.size();
        while (!closings.empty() && size - closings.back() <= last) {
            if constexpr (kCheckContracts)
                check(size - closings.back() >= first, "the \")\" right of the search",
                      "one is left of a change");
            closings.pop_back();
        }
        if constexpr (kCheckContracts)
            check(text.find_first_of("()") == std::string_view::npos, "a change of the text",
                  "it puts a parenthesis in");
        t.replace(first, last, text);
        follow({first, last, txt::len(text)});
        last_change = first + txt::len(text);
    }
    // Where the text was changed last (where its gap stands).
    int last_change = 0;
    // Changes the character at p, the first of a kept text that stands there: the text keeps its
    // length, the kept text begins with another character.
    void change_first(txt::GapText& t, int p, char c) {
        t.replace(p, p, std::string_view(&c, 1));
        last_change = p + 1;
        overflowing.changed(p);
        dividing.changed(p);
        if (p >= digit_chain.first && p <= digit_chain.last) digit_chain.first = 0;
        for (Slot& slot : slots) {
            if (slot.first != p || slot.first > slot.last) continue;
            if (slot.front.empty()) {
                ++slot.cut;
                slot.front = std::string(1, c);
            } else {
                slot.front[0] = c;
            }
        }
    }

    // The rightmost "(" at or left of search_from, and the first ")" after it (K1 = length + 1
    // when there is none). Each search goes on left of the one before (nothing right of a splice
    // holds a "("), so the text is searched once over all passes: the ")" it passes are noted in
    // closings, the leftmost of which is the first after the "(". False when no "(" is left.
    bool find(const txt::GapText& t, int search_from, int& J1, int& K1) {
        const int I1 = t.size();
        J1 = std::min(search_from, I1);
        for (; J1 > 0 && t.at(J1) != '('; --J1) {
            if (t.at(J1) == ')') closings.push_back(I1 - J1);
        }
        if constexpr (kCheckContracts) check_known(t, J1);
        if (J1 == 0) return false;
        K1 = closings.empty() ? I1 + 1 : I1 - closings.back();
        return true;
    }

    Choice choose(const txt::GapText& t, Inside in);

    // With the contract checks: the ")" noted are those right of the "(" found at `paren`, and
    // no "(" is right of it; a refused character known is one; and a kept text stands where it is
    // said to (now and then, for long texts).
    std::size_t checks = 0;
    void check_known(const txt::GapText& t, int paren) {
        if (!affordable(++checks, static_cast<std::size_t>(t.size()))) return;
        std::size_t noted = closings.size();
        for (int p = paren + 1; p <= t.size(); ++p) {
            if (t.at(p) == '(') contract_failed("the search for the innermost pair", "a \"(\" right of it");
            if (t.at(p) != ')') continue;
            if (noted == 0 || t.size() - closings[noted - 1] != p)
                contract_failed("the \")\" right of the search", "not noted at " + std::to_string(p));
            --noted;
        }
        if (noted != 0) contract_failed("the \")\" right of the search", "one noted is not there");
        for (int p : refused) {
            if (p != 0 && LEGAL_CHARS(t.at(p)))
                contract_failed("a refused character", "at " + std::to_string(p));
        }
        std::string scratch;
        for (const Slot& slot : slots) {
            if (!slot.live()) continue;
            const std::string_view kept = slot.red->text();
            const std::string stands =
                slot.front + std::string(kept.substr(slot.cut, kept.size() - slot.cut - slot.back_cut));
            if (t.view(slot.first, slot.last, scratch) != stands) {
                contract_failed("a kept text's place",
                                "at " + std::to_string(slot.first) + ".." + std::to_string(slot.last));
            }
        }
    }
};

// How far `text` goes on as it begins after its first `period` characters (at most the budget
// allows; the budget pays for the characters compared).
std::size_t repeat_of(std::string_view text, std::size_t period, std::int64_t& budget) {
    std::size_t k = 0;
    const std::size_t n = text.size() - std::min(period, text.size());
    while (k < n && budget > 0 && text[k] == text[period + k]) {
        ++k;
        --budget;
    }
    return k;
}

// Chooses how to reduce the long inside `in` at the least cost: embedded, the inside holding a
// kept text with characters before and after it (it costs those characters and what the classes
// run over again until they meet the kept runs, about what that kept reduction ran over afresh
// last); or from the start, the inside beginning as a kept text does (it costs what follows the
// common start). A unit of a few levels wrapped again and again makes the inside a unit back begin
// as the new one does, for as long as the text repeats the unit: that length is known from the
// kept text's own repetition, which is followed from level to level.
Choice Bookkeeping::choose(const txt::GapText& t, Inside in) {
    Choice best;
    std::size_t best_cost = static_cast<std::size_t>(in.length());
    // Whether the inside begins with the other sign than the kept text used last (see below).
    bool slot0_other_sign = false;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        Slot& s = slots[k];
        if (!s.in(in)) continue;
        const std::size_t head = static_cast<std::size_t>(s.first - in.first);
        const std::size_t around = head + static_cast<std::size_t>(in.last - s.last);
        const std::size_t size = s.red->text().size();
        // Embedded in the kept text used last, or in the one used before it when the inside begins
        // with the other sign than the one used last (below): each class and the summation run over
        // the characters around it. That is a unit of two levels that goes on in two kept texts
        // side by side (a level with a sign more in front of the level two back, which still stands
        // whole in the text, and one whose first character the sign merge changed, with its sign
        // put back in front and one more after it), so that each level leaves the kept text the
        // next level but one needs as it is.
        // After insertions into a kept text, its estimate is as old as the last embedding, and one
        // level that ran long then (a chain whose zeros change sign there runs to the end once)
        // would keep the insertions on however much they come to cost: once they cost twice what
        // the first of them did, embedding is taken as costing what the last one did (the
        // insertion, at the same cost, then gives way) and measured.
        std::size_t resync = s.resync_work;
        if (!s.resync_current && s.inserted && s.insert_work_first != Slot::kNoEstimate &&
            s.insert_work > 2 * s.insert_work_first)
            resync = std::min(resync, s.insert_work);
        // A kept text whose first character is a sign, in an inside that begins with the other
        // sign (one put in front of it, or its first character changed to it by a sign merge): the
        // steps that read back to the start take the other sign, and every value after them may
        // be the negative of the kept one, whatever the estimate measured with that sign said. So
        // the whole kept text is counted, and of two kept texts that stand over the same part of
        // the text, the one that begins with the inside's sign is taken.
        const char first_new = head > 0           ? t.at(in.first)
                               : !s.front.empty() ? s.front[0]
                                                  : s.red->text()[s.cut];
        const char first_kept = s.red->text()[0];
        const bool other_sign =
            txt::is_sign(first_new) && txt::is_sign(first_kept) && first_new != first_kept;
        if (other_sign) resync = std::max(resync, kRuns * size);
        if (k == 0) slot0_other_sign = other_sign;
        const std::size_t embed_cost = around + resync / kRuns;
        if ((k == 0 || (k == 1 && slot0_other_sign)) && embed_cost <= best_cost) {
            best = Choice{};
            best.slot = k;
            best.fresh = false;
            best.head_last = s.first - 1;
            best.tail_first = s.last + 1;
            best.head_extra = s.front;
            best.from = s.cut;
            best.length = size - s.cut - s.back_cut;
            best.period = head + s.front.size() - s.cut;
            best_cost = embed_cost;
        }
        if (head == 0 || !s.as_kept() || head >= size) continue;
        // A common start is at most the kept text, and an insertion costs at least the head: when
        // neither could be taken at the cost so far (which only goes down), the characters before
        // the kept text are not compared. The choice is the same; a kept text far inside a long
        // one was compared level after level.
        const std::size_t margin = slots.front().resync_current ? kMargin : tuning::kOlderMargin;
        const std::size_t least_start =
            static_cast<std::size_t>(in.length()) - std::min(size, static_cast<std::size_t>(in.length()));
        const std::size_t start_allowed = best.fresh || best.from_start ? best_cost : 2 * best_cost + margin;
        if (least_start > start_allowed && (in.last != s.last || head > 2 * best_cost + margin)) continue;
        // From the start: the characters before the kept text must be its first ones.
        const std::string_view kept = s.red->text();
        bool same = true;
        for (std::size_t j = 0; j < head && same; ++j) same = t.at(in.first + static_cast<int>(j)) == kept[j];
        if (!same) continue;
        const bool known = s.repeat_known && s.period == head;
        const std::size_t repeat = known ? s.repeat : repeat_of(kept, head, compare_budget);
        const std::size_t common = std::min(head + repeat, size);
        const std::size_t start_cost = static_cast<std::size_t>(in.length()) - common;
        // What follows the common start is known exactly; what the classes run over until they
        // meet the kept runs, only from the last time: a start that costs not much more is taken,
        // and more so when that time is not the last.
        if (start_cost <= (best.fresh || best.from_start ? best_cost : 2 * best_cost + margin)) {
            best = Choice{};
            best.slot = k;
            best.fresh = false;
            best.from_start = true;
            best.head_last = in.first - 1;
            best.tail_first = in.first + static_cast<int>(common);
            best.from = 0;
            best.length = common;
            best.period = head;
            best.repeat = head + repeat;
            best.repeat_known = true;
            best_cost = start_cost;
        }
        // When the kept text ends the inside, the inside is also the kept text with the head's
        // length of characters inserted where the common start ends (inside[head, end) is the
        // kept text, so what follows the insertion is the kept text's end from there). It costs the
        // characters inserted and what the classes run over until they meet the kept runs again:
        // what they did at the last insertion into this kept text (nothing is counted before the
        // first, which is taken when that is less than the choice so far). Each class copies one
        // of the two shared parts, so the kept text's end after the insertion must be long, as a
        // kept inside is: for a short one the common start, which runs over it again and copies
        // nothing, costs less. An insertion into another kept text than the one used last leaves
        // that one as it is: when it was made by an insertion too, a unit of levels goes on with
        // two chains of insertions side by side, and embedding in it would lose the one a unit
        // back for the next level. Such an insertion, when it costs no more than a kept inside is
        // long, is taken as a common start is; any other must cost no more than the choice so far
        // (less, into the one used last).
        const auto long_end = static_cast<std::size_t>(tuning::kept_from.load(std::memory_order_relaxed));
        if (in.last != s.last || common >= size || size - common < long_end) continue;
        const bool tried = s.insert_work != Slot::kNoEstimate;
        const std::size_t insert_cost = head + (tried ? s.insert_work / kRuns : 0);
        const bool keeps_a_chain = k != 0 && slots.front().inserted && insert_cost <= long_end;
        const bool take =
            k == 0 || !tried ? insert_cost < best_cost
            : keeps_a_chain
                ? insert_cost <= (best.fresh || best.from_start ? best_cost : 2 * best_cost + margin)
                : insert_cost <= best_cost;
        if (take) {
            best = Choice{};
            best.slot = k;
            best.fresh = false;
            best.from_start = true;
            best.insert = true;
            best.head_last = in.first - 1;
            best.tail_first = in.first + static_cast<int>(common);
            best.inserted_last = best.tail_first + static_cast<int>(head) - 1;
            best.from = common;
            best.length = size;
            best.period = head;
            best.repeat = common;
            best.repeat_known = true;
            best_cost = insert_cost;
        }
    }
    return best;
}

// Whether the reduction accepts every character of first..last; notes the first it refuses.
bool accepted(const txt::GapText& t, int first, int last, Bookkeeping& k) {
    for (int p = first; p <= last; ++p) {
        if (!LEGAL_CHARS(t.at(p))) {
            k.note_refused(p);
            return false;
        }
    }
    return true;
}

// Reduces the long inside `in` with a kept reduction, when the reduction accepts every character of
// it; the one chosen then holds the inside.
std::optional<Outcome> reduce_kept(txt::GapText& t, Inside in, Bookkeeping& k) {
    // The kept text used last, as it was kept, again: it reduces as it did.
    if (!k.slots.empty()) {
        const Slot& last = k.slots.front();
        if (last.live() && last.as_kept() && last.first == in.first && last.last == in.last) {
            if constexpr (kCheckContracts) {
                std::string scratch;
                check(last.red->text() == t.view(in.first, in.last, scratch),
                      "the kept text used last, again");
            }
            return last.outcome;
        }
    }
    const Choice c = k.choose(t, in);
    // The part of the inside that is kept text has been accepted: the rest is looked at.
    if (!accepted(t, in.first, c.fresh ? in.last : c.head_last, k) ||
        (!c.fresh && !accepted(t, c.tail_first, c.insert ? c.inserted_last : in.last, k))) {
        return std::nullopt;
    }
    if (c.fresh) {
        // A new kept reduction, in place of one that is gone, else of the one used longest ago.
        std::size_t free = k.slots.size();
        for (std::size_t j = 0; j < k.slots.size(); ++j) {
            if (!k.slots[j].live()) free = j;
        }
        if (free == k.slots.size()) {
            if (k.slots.size() < tuning::kSlots) {
                k.slots.emplace_back();
            } else {
                free = k.slots.size() - 1;
            }
        }
        Slot& s = k.slots[free];
        if (!s.red) s.red = std::make_unique<KeptReduction>();
        std::rotate(k.slots.begin(), k.slots.begin() + static_cast<std::ptrdiff_t>(free),
                    k.slots.begin() + static_cast<std::ptrdiff_t>(free) + 1);
    } else {
        // The inside the chosen one holds is kept aside too, for a unit of a few levels to find
        // later (in place of one that is gone, else of the one used longest ago).
        if (!c.from_start && k.copies < tuning::kCopies) {
            std::size_t j = 0;
            while (j < k.slots.size() && (j == c.slot || k.slots[j].live())) ++j;
            if (j == k.slots.size() && k.slots.size() < tuning::kSlots) k.slots.emplace_back();
            if (j == k.slots.size()) j = k.slots.size() - 1;
            if (j != c.slot) {
                Slot& copy = k.slots[j];
                const Slot& from = k.slots[c.slot];
                // Into the kept reduction the slot lets go, when it has one: its blocks are in
                // use already, where new ones would be pages the heap has not used yet.
                if (copy.red)
                    *copy.red = *from.red;
                else
                    copy.red = std::make_unique<KeptReduction>(*from.red);
                copy.first = from.first;
                copy.last = from.last;
                copy.front = from.front;
                copy.cut = from.cut;
                copy.back_cut = from.back_cut;
                copy.period = from.period;
                copy.repeat = from.repeat;
                copy.repeat_known = from.repeat_known;
                copy.resync_work = from.resync_work;
                copy.resync_current = from.resync_current;
                copy.insert_work = from.insert_work;
                copy.inserted = from.inserted;
                copy.insert_work_first = from.insert_work_first;
                copy.outcome = from.outcome;
                ++k.copies;
            }
        }
        std::rotate(k.slots.begin(), k.slots.begin() + static_cast<std::ptrdiff_t>(c.slot),
                    k.slots.begin() + static_cast<std::ptrdiff_t>(c.slot) + 1);
    }
    Slot& s = k.slots.front();
    Outcome o;
    if (c.fresh) {
        o = s.red->reduce(t.span(in.first, in.last), 0, 0, {});
    } else if (c.insert) {
        o = s.red->reduce_insert(c.from, t.view(c.tail_first, c.inserted_last, k.tail_scratch));
    } else {
        std::string& head = k.head_scratch;
        head.clear();
        head.append(t.view(in.first, c.head_last, k.tail_scratch));
        head.append(c.head_extra);
        o = s.red->reduce(head, c.from, c.length, t.view(c.tail_first, in.last, k.tail_scratch));
    }
    if constexpr (kCheckContracts) {
        // The kept text and the characters claimed around it make the inside.
        std::string scratch;
        if (s.red->text() != t.view(in.first, in.last, scratch)) {
            contract_failed("a claim of what an inside shares with a kept text",
                            "the inside at " + std::to_string(in.first) + ".." + std::to_string(in.last) +
                                (c.insert       ? " with an insertion"
                                 : c.from_start ? " from the start"
                                                : " embedded") +
                                ", " + std::to_string(c.length) + " characters kept from " +
                                std::to_string(c.from));
        }
    }
    s.first = in.first;
    s.last = in.last;
    s.front.clear();
    s.cut = 0;
    s.back_cut = 0;
    s.period = c.period;
    s.repeat = c.repeat;
    s.repeat_known = c.repeat_known;
    s.outcome = o;
    if (c.fresh) s.resync_work = 0;
    s.resync_current = !c.fresh && !c.from_start;
    if (c.fresh) s.insert_work = Slot::kNoEstimate;
    s.inserted = c.insert;
    if (c.insert) {
        const std::size_t inserted = static_cast<std::size_t>(c.inserted_last - c.tail_first + 1);
        s.insert_work = s.red->last_work() - std::min(s.red->last_work(), kRuns * inserted);
        if (s.insert_work_first == Slot::kNoEstimate) s.insert_work_first = s.insert_work;
    } else if (!c.from_start) {
        s.insert_work_first = Slot::kNoEstimate;
    }
    if (!c.fresh && !c.from_start) {
        const std::size_t around =
            static_cast<std::size_t>(c.head_last - in.first + 1 + in.last - c.tail_first + 1);
        s.resync_work = s.red->last_work() - std::min(s.red->last_work(), kRuns * around);
    }
    return o;
}

// What the reduction of an inside gives: its result text (none: the inside goes back), and what
// it leaves in the status.
struct Reduced {
    std::optional<std::string> result;
    Outcome status;
};

// SIMPLE_OPERATION of a text. While no reduction is put off, what it reports goes on the status
// (nothing is left for the log); otherwise it is told apart, for the log, and the status is left
// as it was.
Reduced reduced_plainly(const std::string& text, const Bookkeeping& k) {
    if (k.log.empty()) {
        Reduced r;
        r.result = SIMPLE_OPERATION(text);
        r.status.result = r.result.has_value();
        return r;
    }
    Reduced r;
    const StatusAside aside(StatusAside::Numbers::cleared);
    r.result = SIMPLE_OPERATION(text);
    r.status = {r.result.has_value(), xxxx::GERR, xxxx::reported_error};
    return r;
}

// Reduces the inside at first..last as SIMPLE_OPERATION does, leaving the status alone. A long one
// with a kept reduction (see reduce_kept), unless it has a result text: the pass takes that inside
// away, so it is reduced plainly. One that holds a character the reduction refuses (a known one,
// or one among the characters the kept text does not cover) stops at the first with error 20 and
// no result text, which is done without the reduction; a refused character of an inside without a
// result text is noted for the passes that wrap it again.
Reduced reduce_inside(txt::GapText& t, int first, int last, Bookkeeping& k) {
    const Inside in = trimmed(t, first, last);
    const Reduced refused{std::nullopt, {false, 20, 20}};
    if (in.first <= in.last && k.refused_in(in)) {
        if constexpr (kCheckContracts) {
            bool is_refused = false;
            for (int p : k.refused)
                is_refused = is_refused || (p >= in.first && p <= in.last && !LEGAL_CHARS(t.at(p)));
            check(is_refused, "an inside known to hold a refused character");
        }
        return refused;
    }
    if (in.first <= in.last && in.length() >= tuning::kept_from.load(std::memory_order_relaxed)) {
        const auto o = reduce_kept(t, in, k);
        if (!o) return refused;
        if (!o->result) return {std::nullopt, *o};
    }
    Reduced r = reduced_plainly(t.span(first, last), k);
    if (!r.result) {
        for (int p = in.first; p <= in.last; ++p) {
            if (!LEGAL_CHARS(t.at(p)) && t.at(p) != ' ') {
                k.note_refused(p);
                break;
            }
        }
    }
    return r;
}

// Product chains put off whose magnitudes bound them. The reduction of a text that begins with
// "*" and then holds factors, each after a "*": a literal of digits with at most one "." (the
// first a digit), or such a literal and divisors of that form, each after a "/". The "/" class
// turns each factor's quotients, from the left, into one written literal, each divisor read
// whole and its left operand the literal written before it; the "*" class then runs one chain from
// left to right, whose every operator takes the literal the one before it wrote as its left
// operand and the next factor as its right one, so that which characters each operand holds does
// not depend on the values. What it can report is error 33 for a divisor that reads as 0 and error
// 16 when a value written as "+Inf" is read by the next operator; its first summation term is
// empty, so it gives no result text. Every value read back from a literal an operator wrote is at
// most the exact result of its operands times 1 + 1.0000003e-12, or at most the smallest normal
// double times that; so bounds on the logarithms, with that floor at each operator, bound every
// quotient and every partial product. A level within the widest inside begins at one of its "*"
// and ends anywhere in it: its partial products are the widest's prefix products divided by the
// one before its start (with the floor), and its last factor may be cut short (a cut literal is
// no larger; a cut divisor must hold its first digit other than 0, and is then at least 1, or at
// least that digit's power of ten when it follows the point). A factor whose last literal holds a
// "." may have a tail, a second "." and digits, before the next "*" or the end: the forward scan
// stops at that ".", so the operator before it takes the factor without it and writes the
// product; the next operator's left operand is then read back from the tail over the exponent
// digits of that product and their sign (the rest of the product stays, and nothing reads it), a
// value below 325 of either sign, and the chain runs on from there. So a tail ends a run of the
// chain, and the next run is bounded from 325 on (written values are rounded alike whatever their
// sign). A level may also begin right after a "*", with the factor's first digit: its chain is
// the same, but its first summation term is not empty, and it gives no result text only when an
// operator reads a tail (see digits_before_tail). A text that begins with "/" is reduced as the
// one with a "*" there: the character in position 1 is no operator of any class, and every scan
// stops at it as at a "*". So a level may begin at a divisor's "/", that divisor then being its
// first literal: when every divisor after it in its factor reads as at least 1, no quotient of
// that factor is larger than the literal (or the floor). A "/" in the last position, right after a
// literal, is no operator of its class, and the forward scan of the operand before it stops there as
// at the end: the text reduces as the one without it, which stays after the output, and a level
// that ends there holds its last factor whole. The walk also takes a literal right after a "/"
// with a sign, or of 1 to 3 digits and "!" (a factorial of at most 170): the forward scan takes the
// sign and the "!" into the divisor, the back scan into a level's first literal (it stops at the
// "/" before the sign), a quotient written has either sign (a negative zero too), its "-" is taken
// back whole by the next operator, and no "+" is joined (the character before each result is a
// "*" or the "/" in position 1); so the operands are as without signs, and magnitudes bound the
// values as before. The widest is looked at once and decides those within it
// (docs/fast-passes.md).
class QuietChains {
  public:
    // Whether the reduction put off of `in` surely gives no result text and reports nothing.
    bool quiet(const txt::GapText& t, const Bookkeeping& k, Inside in, int first, int last);

    // What the look at a widest inside keeps, by its factors (positions in the text).
    struct Chain {
        std::vector<int> star;       // the "*" before each factor
        std::vector<int> end;        // each factor's last position
        std::vector<double> prefix;  // prefix[i]: the bounds of log10 of factors 0..i - 1, summed
        std::vector<bool> tail;      // whether each factor has a tail, after which the chain restarts
        std::vector<double> restart; // for a tail, the bound of log10 of the value the next run starts from
        std::vector<bool> groups;    // whether a tail holds more than one "." and its digits
        std::vector<std::size_t> segment; // the first factor of each factor's run of the chain
        std::vector<double> highest;      // highest[i]: the largest of prefix[i + 1..] within factor i's run
        std::vector<double> later; // later[i]: the bound of any value of a run that starts after factor i
        std::vector<double> cut;   // log10 bound of a factor cut short anywhere
        std::vector<int> unsure;   // unsure[i]: factors among 0..i - 1 that may report or overflow
        std::vector<double> bound; // each factor's bound of log10 of its value
        std::vector<bool> doubt;   // whether each factor may report (a divisor that reads as 0)
        std::vector<std::size_t> next_tail; // next_tail[i]: the first factor from i on with a tail
        std::vector<int> slash;             // each divisor's "/"
        std::vector<int> digit;             // and its first digit other than 0 (-1: it is 0)
        std::vector<double> dividend;       // each divisor's bound of log10 of its value
        std::vector<bool> halving; // whether every divisor after it in its factor reads as at least 1
        // Each factor that is a literal with an exponent before a "." tail, by its index, with the
        // positions of its "E" and of the last character before its exponent digits (its sign, or
        // the "E"): a level that ends there is refused by the reader or reports.
        struct ExponentCut {
            std::size_t factor;
            int first, last;
        };
        std::vector<ExponentCut> exponent_cuts;
        bool signs = false; // whether a literal after a "/" has a sign or a factorial mark
        double rise = 0.0;  // the largest prefix[t] - prefix[j] with j <= t
        double limit = 0.0; // log10 of the largest double less the roundings
        std::size_t near_first = 0, near_last = 0, near_slash = 0; // what the last verdict found
        // `in` begins at a factor's "*" (or the "/" that stands first in the widest); from_digit:
        // the level begins right after it, with the factor's first digit; from_slash: it begins at
        // a divisor's "/", and the divisor is its first factor's first literal.
        bool verdict(Inside in, bool from_digit, bool from_slash);
    };
    // The factors of `text` (at position `base` of the text): a "*" or a "/" first, or a factor's
    // first digit (its "*" then counts as standing at base - 1).
    // exponent_tails: a factor may also be a literal with an exponent followed by an exponent tail
    // (see digits_before_tail); the walk does not take them (a level cut within one is not bounded).
    // A literal with an exponent followed by a "." tail is taken by both.
    // signs: a literal right after a "/" (a divisor, or the first literal of a text that begins
    // with "/") may have a sign, and may be 1 to 3 digits with a factorial mark (the walk only).
    static bool bounded_chain(std::string_view text, int base, Chain& c, bool exponent_tails = false,
                              bool signs = false);

  private:
    struct Widest {
        Inside range;
        bool scanned = false, chain = false;
        std::size_t at = 0; // its Chain in chains_
        // The "+" before a run of digits that ends it, after a last factor of digits, "." and "/"
        // with no tail (-1: none); its chain is then that of the text before the "+".
        int plus = -1;
    };
    void gather(const Bookkeeping& k, int first, int last);

    bool gathered_ = false;
    std::vector<Widest> widest_; // by their first positions
    std::vector<Chain> chains_;
    std::string scratch_;
    std::int64_t budget_ = 0; // the characters that may still be looked at
    std::size_t checks_ = 0;
};

// log10 of the largest double (308.25...) less what the sums of the logarithms may be off by, and
// what each operator's rounding may add: log10(1 + 1.0000003e-12) is 4.4e-13. The floor: log10 of
// the smallest normal double is -307.65; an operator's value below it is read back as at most that
// double times 1 + 1.0000003e-12, and -307.6 is above that with every operator's rounding added.
// A literal's bound is its log10, or -400 when it is smaller (0 included).
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kLargestLog10 = 308.0;
constexpr double kRoundingLog10 = 1e-12;
constexpr double kFloorLog10 = -307.6;
constexpr double kSmallestLog10 = -400.0;
// A run of the chain after a tail starts from the exponent digits of the value written before it,
// with their sign, and the tail's digits: at most 324.99..., below 325, whose log10 is 2.51188...
constexpr double kRestartLog10 = 2.5119;

bool QuietChains::bounded_chain(std::string_view text, int base, Chain& c, bool exponent_tails, bool signs) {
    const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (text.empty() || (text[0] != '*' && text[0] != '/' && !digit(text[0]))) return false;
    // A literal from p on: a digit first, then digits with at most one "." up to a "*", a "/", the
    // end or a second "." (the reader takes every such literal whole, whatever its length and its
    // leading zeros, and reports nothing for it; the forward scan stops at a second "."); false
    // for any other, or one beyond the doubles. With `signs`, a literal right after a "/"
    // (after_slash) may begin with a sign, which the forward scan takes into the divisor and the
    // back scan into a left operand (the character before it is the "/"); or it may be a sign or
    // none, 1 to 3 digits of at most 170 and "!" before a "*", a "/" or the end, which both scans
    // take whole ("!" is of the digit class) and the reader reads as the factorial, with the sign,
    // reporting nothing (the digits are a 32-bit integer), finite. value: the literal's magnitude
    // (every bound below is one of magnitudes).
    const auto literal = [&](std::size_t& p, double& value, bool after_slash = false) {
        const std::size_t start = p;
        const bool sign = signs && after_slash && p < text.size() && (text[p] == '+' || text[p] == '-');
        if (sign) ++p;
        if (p >= text.size() || !digit(text[p])) return false;
        if (signs && after_slash) {
            std::size_t q = p;
            int n = 0;
            while (q < text.size() && digit(text[q]) && q - p < 4) n = 10 * n + (text[q++] - '0');
            if (q < text.size() && text[q] == '!' && q - p <= 3 && n <= 170 &&
                (q + 1 == text.size() || text[q + 1] == '*' || text[q + 1] == '/')) {
                if (!Rlib::parse_real(text.substr(start, q + 1 - start), value)) return false;
                value = std::fabs(value);
                p = q + 1;
                c.signs = true;
                return value <= kLargest;
            }
        }
        c.signs = c.signs || sign;
        bool point = false;
        for (; p < text.size() && text[p] != '*' && text[p] != '/'; ++p) {
            if (text[p] == '.' && !point) {
                point = true;
            } else if (text[p] == '.') {
                break;
            } else if (!digit(text[p])) {
                return false;
            }
        }
        if (!num::parse_real(text.substr(start, p - start), value)) return false;
        value = std::fabs(value);
        return value <= kLargest;
    };
    const auto log_of = [](double v) {
        return v > 0.0 ? std::max(std::log10(v), kSmallestLog10) : kSmallestLog10;
    };
    // From p on, the digits of a run of 1 to `most` digits (any number with most 0); false if none.
    const auto digits = [&](std::size_t& p, std::size_t most) {
        const std::size_t start = p;
        while (p < text.size() && digit(text[p])) ++p;
        return p > start && (most == 0 || p - start <= most);
    };
    // From p on, a factor that is a literal with an exponent, then an exponent tail, up to the next
    // "*" or the end: digits, maybe a "." and digits, "E", maybe a sign, 1 to 7 digits (the reader
    // takes it whole and reports nothing), then "E" and 1 to 7 digits, which the forward scan leaves
    // out. The next operator's left operand is read back from the tail over the exponent digits of
    // the product written before it (below 325, never negative: their sign stays in front of it),
    // so the next run starts from below 325 times ten to the tail's digits. value and restart: the
    // literal's value and the bound of log10 of that start.
    const auto exponent_factor = [&](std::size_t& p, double& value, double& restart) {
        std::size_t q = p;
        if (!digits(q, 0)) return false;
        if (q < text.size() && text[q] == '.' && !digits(++q, 0)) return false;
        if (q >= text.size() || text[q] != 'E') return false;
        ++q;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        if (!digits(q, 7)) return false;
        const std::size_t literal_end = q;
        if (q >= text.size() || text[q] != 'E') return false;
        const std::size_t tail_first = ++q;
        if (!digits(q, 7) || (q < text.size() && text[q] != '*')) return false;
        double tail_value = 0.0;
        if (!num::parse_real(text.substr(p, literal_end - p), value) || !(value <= kLargest) ||
            !num::parse_real(text.substr(tail_first, q - tail_first), tail_value))
            return false;
        restart = kRestartLog10 + tail_value;
        p = q;
        return true;
    };
    // From p on, a factor that is a literal with an exponent, then a "." tail, up to the next "*"
    // or the end: digits, maybe a "." and digits, "E", maybe a sign, 1 to 7 digits (the reader
    // takes it whole and reports nothing), then "." and digits or none (the forward scan stops at
    // that "."). The operator before it writes its product in its place, before the tail, and the
    // next operator's left operand is read back from the tail over that product's exponent digits
    // and their sign, as after a "." tail: below 325. value: the literal's; mantissa: that of the
    // part before the "E", which bounds any cut of it (fewer digits before the "E" read no larger;
    // fewer exponent digits read no larger when the exponent is positive, and no larger than the
    // part before the "E" when it is negative). e_first, e_last: the "E" and the character before
    // the exponent digits.
    const auto exponent_point_factor = [&](std::size_t& p, double& value, double& mantissa,
                                           std::size_t& e_first, std::size_t& e_last) -> std::size_t {
        std::size_t q = p;
        if (!digits(q, 0)) return 0;
        if (q < text.size() && text[q] == '.' && !digits(++q, 0)) return 0;
        if (q >= text.size() || text[q] != 'E') return 0;
        e_first = q;
        const std::size_t mantissa_end = q++;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        e_last = q - 1;
        if (!digits(q, 7)) return 0;
        const std::size_t literal_end = q;
        if (q >= text.size() || text[q] != '.') return 0;
        for (++q; q < text.size() && digit(text[q]);) ++q;
        if (q < text.size() && text[q] != '*') return 0;
        if (!num::parse_real(text.substr(p, literal_end - p), value) || !(value <= kLargest) ||
            !num::parse_real(text.substr(p, mantissa_end - p), mantissa) || !(mantissa <= kLargest))
            return 0;
        p = q;
        return literal_end;
    };
    std::vector<double>& bound = c.bound;
    std::vector<bool>& unsure = c.doubt;
    std::size_t operators = 0;
    std::size_t p = text[0] == '*' || text[0] == '/' ? 1 : 0;
    // A factor ends at `last`, p at the "*" after it (or the end): whether a tail follows it, the
    // bound its run restarts from after the tail, and the bounds of its value whole and cut short.
    const auto end_factor = [&](std::size_t last, bool tail, double restart, double u, double cut, bool doubt,
                                bool groups = false) {
        c.end.push_back(base + static_cast<int>(last) - 1);
        c.tail.push_back(tail);
        c.groups.push_back(groups);
        c.restart.push_back(restart);
        bound.push_back(u);
        c.cut.push_back(cut);
        unsure.push_back(doubt);
        // The "*" after it is an operator unless it is the last character (so is a last "/").
        if (p + 1 < text.size()) ++operators;
        ++p;
    };
    while (p < text.size()) {
        c.star.push_back(base + static_cast<int>(p) - 1);
        double value = 0.0, restart = 0.0;
        if (exponent_tails && exponent_factor(p, value, restart)) {
            // A whole factor: the passes look at whole insides only.
            const double u = log_of(value);
            end_factor(p, true, restart, u, u, false);
            continue;
        }
        if (const std::size_t start = p; !literal(p, value, start == 1 && text[0] == '/')) {
            // Not a literal of digits with at most one ".": maybe one with an exponent before a tail
            // (every such one fails at its "E" above).
            std::size_t e_first = 0, e_last = 0;
            double mantissa = 0.0;
            p = start;
            const std::size_t literal_end = exponent_point_factor(p, value, mantissa, e_first, e_last);
            if (literal_end == 0) return false;
            const double u = log_of(value);
            end_factor(literal_end, true, kRestartLog10, u, std::max(u, log_of(mantissa)), false);
            c.exponent_cuts.push_back(
                {bound.size() - 1, base + static_cast<int>(e_first), base + static_cast<int>(e_last)});
            continue;
        }
        double u = log_of(value); // a bound of log10 of the quotient so far
        double cut = u;           // and of any the factor gives when cut short
        bool doubt = false;
        const std::size_t divisors = c.slash.size();
        bool tailed = false;
        while (!tailed && p < text.size() && text[p] == '/') {
            // A "/" in the last position, right after a literal: no class applies an operator
            // there, and the forward scan of the operand before it stops at it as at the end; so the
            // factor and the text end before it (end_factor counts no operator for it).
            if (p + 1 == text.size()) break;
            const std::size_t at = ++p;
            if (!literal(p, value, true)) return false; // also a "/" before a "*", a "/" or a "."
            // A divisor with a tail (a second "."): the forward scan stops there, so it divides by
            // the literal before it, as any divisor does, and the factor ends.
            tailed = p < text.size() && text[p] != '*' && text[p] != '/';
            ++operators;
            c.dividend.push_back(log_of(value));
            c.halving.push_back(value >= 1.0); // for now: whether it reads as at least 1
            // A divisor cut short that holds its first digit other than 0 is at least 1 when that
            // digit comes before the point (fewer digits may follow it), else at least the power of
            // ten of that digit; one that does not hold it reads as 0.
            std::size_t first = at;
            if (first < p && (text[first] == '+' || text[first] == '-')) ++first;
            while (first < p && (text[first] == '0' || text[first] == '.')) ++first;
            std::size_t point = at;
            while (point < p && text[point] != '.') ++point;
            c.slash.push_back(base + static_cast<int>(at) - 1);
            c.digit.push_back(first < p ? base + static_cast<int>(first) : -1);
            if (first == p || !(value > 0.0)) {
                doubt = true; // error 33
                continue;
            }
            const int power = first < point ? 0 : static_cast<int>(point) - static_cast<int>(first);
            if (power < -307) doubt = true;
            cut = std::max(cut, std::max(u - power, kFloorLog10));
            u = std::max(u - std::log10(value), kFloorLog10);
            cut = std::max(cut, u);
        }
        // Each divisor's flag: whether every one after it in the factor reads as at least 1 (from
        // the last to the first).
        for (std::size_t d = c.slash.size(), later = 1; d-- > divisors;) {
            const bool big = c.halving[d];
            c.halving[d] = later != 0;
            later = later != 0 && big ? 1 : 0;
        }
        const std::size_t last = p;
        // A tail: a "." and digits after a last literal that holds a "." (the forward scan stops
        // there), up to the next "*" or the end; no "/" may follow it.
        const bool tail = p < text.size() && text[p] == '.';
        double from = kRestartLog10;
        bool groups = false;
        if (tail) {
            std::size_t digits_from = ++p;
            while (p < text.size() && digit(text[p])) ++p;
            // More "." and digits: the back scan from the tail's end goes over the last digits, the
            // "." before them and the digits before it, and stops at the "." before those. So the
            // next operator's left operand is the last two groups, a literal of the text that reads
            // without a report when its first group holds a digit, whatever the product before the
            // tail; the next run starts from its value. Levels from a digit are left out: that their
            // first summation term is refused was shown for a tail of one "." and its digits.
            while (p < text.size() && text[p] == '.') {
                if (exponent_tails || p == digits_from) return false;
                const std::size_t operand = digits_from;
                digits_from = ++p;
                while (p < text.size() && digit(text[p])) ++p;
                double start = 0.0;
                if (!num::parse_real(text.substr(operand, p - operand), start) || !(start <= kLargest))
                    return false;
                from = log_of(start);
                groups = true;
            }
            if (p < text.size() && text[p] != '*') return false;
        }
        end_factor(last, tail, from, u, cut, doubt, groups);
    }
    c.limit = kLargestLog10 - static_cast<double>(operators) * kRoundingLog10;
    const std::size_t n = bound.size();
    c.prefix.assign(n + 1, 0.0);
    c.unsure.assign(n + 1, 0);
    double lowest = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        c.prefix[i + 1] = c.prefix[i] + bound[i];
        c.unsure[i + 1] = c.unsure[i] + (unsure[i] || c.cut[i] > c.limit ? 1 : 0);
        lowest = std::min(lowest, c.prefix[i + 1]);
        c.rise = std::max(c.rise, c.prefix[i + 1] - lowest);
    }
    // The runs of the chain: a factor with a tail ends one, and the next one starts from the value
    // read from that tail, of at most 325 (kRestartLog10).
    c.segment.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i) c.segment[i] = c.tail[i - 1] ? i : c.segment[i - 1];
    c.highest.assign(n, 0.0);
    c.later.assign(n, -std::numeric_limits<double>::infinity());
    c.next_tail.assign(n + 1, n);
    for (std::size_t i = n; i-- > 0;) {
        c.next_tail[i] = c.tail[i] ? i : c.next_tail[i + 1];
        const bool run_ends = i + 1 == n || c.tail[i];
        c.highest[i] = run_ends ? c.prefix[i + 1] : std::max(c.prefix[i + 1], c.highest[i + 1]);
        if (i + 1 < n) {
            c.later[i] = c.later[i + 1];
            if (c.tail[i])
                c.later[i] = std::max(c.later[i], c.restart[i] + c.highest[i + 1] - c.prefix[i + 1]);
        }
    }
    return true;
}

// std::lower_bound over `v` from the index `near`, the one found the time before: galloping out
// from it costs the logarithm of the distance, so that the levels, looked at one after the other
// as they nest, cost a few steps each.
std::size_t lower_bound_near(const std::vector<int>& v, int x, std::size_t near) {
    const std::size_t n = v.size();
    near = std::min(near, n);
    std::size_t lo = 0, hi = 0;
    if (near < n && v[near] < x) {
        lo = hi = near + 1;
        for (std::size_t step = 1; hi < n && v[hi] < x; step *= 2) {
            lo = hi + 1;
            hi += step;
        }
        hi = std::min(hi, n);
    } else {
        lo = hi = near;
        for (std::size_t step = 1; lo > 0 && v[lo - 1] >= x; step *= 2) {
            hi = lo - 1;
            lo = lo > step ? lo - step : 0;
        }
    }
    const auto first = v.begin() + static_cast<std::ptrdiff_t>(lo);
    return static_cast<std::size_t>(std::lower_bound(first, v.begin() + static_cast<std::ptrdiff_t>(hi), x) -
                                    v.begin());
}

// Whether the level `in`, which begins with a "*" within the chain, surely reports nothing. Its
// factors are b..g - 1 whole and g whole or cut short (or none, after a "*" it ends with). Its
// value after factor t is at most the larger of prefix[t + 1] - prefix[b] and the floor plus
// prefix[t + 1] - prefix[j] for a j <= t (each below `rise`), all with the roundings.
//
// A level that begins at a divisor's "/" (from_slash) is reduced as the one with a "*" there: the
// character in position 1 is no operator of any class, and every scan stops at it as at a "*". So
// its first factor is that divisor, as a literal, and the divisors after it in factor b; when all
// of those read as at least 1 (whole, or cut short after their first digit other than 0, which
// comes before the point), no quotient is larger than the larger of that literal and the floor,
// which stands for factor b's bound (`first`).
bool QuietChains::Chain::verdict(Inside in, bool from_digit, bool from_slash) {
    std::size_t b = near_first = lower_bound_near(star, in.first, near_first);
    double first = 0.0; // what the level's first factor's bound adds to factor b's
    if (from_slash && (b == star.size() || star[b] != in.first)) {
        const std::size_t s = near_slash = lower_bound_near(slash, in.first, near_slash);
        if (b == 0 || s == slash.size() || slash[s] != in.first || !halving[s]) return false;
        --b;
        first = std::max(dividend[s], kFloorLog10) - bound[b];
    } else if (b == star.size() || star[b] != in.first) {
        return false;
    }
    // A first factor with a tail: its first operator's left operand would be read from the tail.
    if (tail[b]) return false;
    // A level that begins with the factor's digit has a first summation term that is not empty:
    // an operator must read a tail, so that the term after it begins with the "." of a product
    // (a tail of one "." and its digits: see bounded_chain). Its first run is read with no sign
    // (the summation's first term begins with the product it wrote): not argued for a chain with
    // signs or factorials.
    if (from_digit) {
        if (signs) return false;
        const std::size_t j = next_tail[b];
        if (j + 1 >= star.size() || star[j + 1] >= in.last || groups[j]) return false;
    }
    near_last = lower_bound_near(star, in.last + 1, near_last);
    const std::size_t g = near_last - 1;
    const bool ends_with_star = in.last == star[g];
    // Whole also when the level ends within the factor's tail or at a last "*": neither is read.
    const bool whole = !ends_with_star && in.last >= end[g];
    const bool cut_short = !ends_with_star && !whole;
    // A literal with an exponent cut at its "E" or its sign: the reader refuses it or reports.
    if (cut_short && !exponent_cuts.empty()) {
        const auto e = std::lower_bound(exponent_cuts.begin(), exponent_cuts.end(), g,
                                        [](const ExponentCut& x, std::size_t i) { return x.factor < i; });
        if (e != exponent_cuts.end() && e->factor == g && in.last >= e->first && in.last <= e->last)
            return false;
    }
    const std::size_t full_end = whole ? g + 1 : g; // factors b..full_end - 1 are whole
    if (unsure[cut_short ? g + 1 : full_end] - unsure[b] != 0) return false;
    if (full_end == b && !cut_short) return true; // the text "*": no operator
    double before_cut = 0.0;                      // the bound of the value the cut factor multiplies
    if (full_end > b) {
        if (highest[b] - prefix[b] + first > limit || kFloorLog10 + rise > limit || later[b] > limit)
            return false;
        const std::size_t run = std::max(segment[g], b); // where the run the cut factor is in starts
        const double from = run == b ? first : restart[run - 1];
        before_cut = std::max(from + prefix[g] - prefix[run], kFloorLog10 + rise);
    }
    if (!cut_short) return true;
    // A divisor cut short must hold its first digit other than 0 (else it reads as 0: error 33).
    const std::size_t d = near_slash = lower_bound_near(slash, in.last, near_slash);
    if (d > 0 && slash[d - 1] > star[g] && (digit[d - 1] < 0 || digit[d - 1] > in.last)) return false;
    // The level's own first factor cut short: its divisors read as at least 1 even so.
    if (g == b && star[b] != in.first) return bound[b] + first <= limit;
    return before_cut + cut[g] <= limit;
}

// The insides put off that a walk over first..last makes and that lie within no other one.
void QuietChains::gather(const Bookkeeping& k, int first, int last) {
    gathered_ = true;
    std::vector<Inside> all;
    for (const Bookkeeping::Event& e : k.log) {
        if (e.made) continue;
        const Inside in = k.put_off_at(e);
        if (in.last >= first && in.first <= last) all.push_back(in);
    }
    std::sort(all.begin(), all.end(),
              [](Inside a, Inside b) { return a.first != b.first ? a.first < b.first : a.last > b.last; });
    // By their first positions, the longest first: one within the last kept is left out, one that
    // goes on past its end is kept (one that overlaps it, which no parentheses make, apart).
    for (const Inside in : all) {
        if (widest_.empty() || in.last > widest_.back().range.last) widest_.push_back({in});
    }
    // Insides of parentheses nest or lie apart, so the widest hold at most the text once; the
    // budget keeps the looking linear whatever they are.
    budget_ = 2 * static_cast<std::int64_t>(last - first + 1) + 64;
}

bool QuietChains::quiet(const txt::GapText& t, const Bookkeeping& k, Inside in, int first, int last) {
    if (in.first > in.last) return false;
    const bool from_digit = t.at(in.first) >= '0' && t.at(in.first) <= '9';
    const bool from_slash = t.at(in.first) == '/';
    if (t.at(in.first) != '*' && !from_digit && !from_slash) return false;
    if (!gathered_) gather(k, first, last);
    // The last of the widest that begins at or before it.
    auto w = std::upper_bound(widest_.begin(), widest_.end(), in.first,
                              [](int p, const Widest& x) { return p < x.range.first; });
    if (w == widest_.begin()) return false;
    --w;
    if (w->range.last < in.last) return false;
    if (!w->scanned) {
        w->scanned = true;
        budget_ -= w->range.length();
        // A summation term of digits (maybe none) after the last factor: "+" right after a digit
        // or a "." that ends a literal. Every scan of the last factor's operands stops at that "+"
        // (a sign only at an operand's start, or after an "E"), no back scan joins it (the
        // character before every left operand is a "*" or a first "/"), and the summation's first
        // term, from the "*" or "/" the level begins with, is empty: it is refused there, before
        // anything reads the "+" or what follows, so the level reports what the text before the
        // "+" reports.
        int plus = w->range.last;
        while (plus >= w->range.first && t.at(plus) >= '0' && t.at(plus) <= '9') --plus;
        if (plus > w->range.first && t.at(plus) == '+') {
            int q = plus - 1;
            const auto plain = [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '/'; };
            if (t.at(q) != '/' && plain(t.at(q))) {
                while (q >= w->range.first && plain(t.at(q))) --q;
                if (q >= w->range.first && t.at(q) == '*') w->plus = plus;
                if (q < w->range.first && t.at(w->range.first) == '/') w->plus = plus;
            }
        }
        const int end = w->plus >= 0 ? w->plus - 1 : w->range.last;
        Chain c;
        w->chain = budget_ >= 0 &&
                   bounded_chain(t.view(w->range.first, end, scratch_), w->range.first, c, false, true);
        // A last factor with a tail is left out: its scans were not argued.
        if (w->chain && w->plus >= 0 && (c.tail.empty() || c.tail.back())) w->chain = false;
        if (w->chain) {
            w->at = chains_.size();
            chains_.push_back(std::move(c));
        }
    }
    if (!w->chain) return false;
    Inside asked = from_digit ? Inside{in.first - 1, in.last} : in;
    if (w->plus >= 0 && in.last >= w->plus) {
        // Within the summation term: the first term of a level from a digit is not empty.
        if (from_digit) return false;
        asked.last = w->plus - 1;
    }
    if (!chains_[w->at].verdict(asked, from_digit, from_slash)) return false;
    if constexpr (kCheckContracts) {
        if (affordable(++checks_, static_cast<std::size_t>(in.length()))) {
            const StatusAside aside(StatusAside::Numbers::cleared);
            const bool result = SIMPLE_OPERATION(t.span(in.first, in.last)).has_value();
            check(!result && xxxx::GERR == 0 && xxxx::reported_error == 0,
                  "a product chain put off that its magnitudes bound",
                  "its reduction gives a result text or reports at " + std::to_string(in.first) + ".." +
                      std::to_string(in.last));
        }
    }
    return true;
}

// Whether the inside `in` is digit literals of 1 to 13 digits, each with its `op`, before the
// kept text used last, as kept, which gives no result text and whose reduction begins as `tell`
// says (`tell(reduction)` gives a verdict that converts to false when it does not), each literal
// at p one that `take(p, value, verdict)` takes. The literals looked at by the last pass
// that took this way, up to the same kept text, are not looked at again (`seen`). With the
// contract checks on, the inside is held against SIMPLE_OPERATION: it gives no result text.
template <class Verdict, class Tell, class Take>
bool literals_before_kept(const txt::GapText& t, Inside in, Bookkeeping& k,
                          Bookkeeping::LiteralsBeforeKept<Verdict>& seen, char op, Tell tell, Take take,
                          const char* what) {
    const Slot& s = k.slots.front();
    if (!s.live() || !s.as_kept() || s.last != in.last || s.first <= in.first || s.outcome.result)
        return false;
    const KeptReduction* red = s.red.get();
    if (seen.of != red || seen.generation != red->generation()) {
        seen.of = red;
        seen.generation = red->generation();
        seen.verdict = tell(*red);
        seen.end = 0;
    }
    if (!seen.verdict) return false;
    const bool known = seen.end == s.first && seen.first >= in.first;
    const int end = known ? seen.first : s.first;
    for (int p = in.first; p < end;) {
        int q = p;
        std::uint64_t value = 0;
        while (q < end && q - p <= 13 && t.at(q) >= '0' && t.at(q) <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(t.at(q) - '0');
            ++q;
        }
        if (q == p || q - p > 13 || q >= end || t.at(q) != op || !take(p, value, seen.verdict)) return false;
        p = q + 1;
    }
    seen.first = in.first;
    seen.end = s.first;
    if constexpr (kCheckContracts) {
        if (affordable(++k.checks, static_cast<std::size_t>(in.length()))) {
            const bool result = [&] {
                const StatusAside aside;
                return SIMPLE_OPERATION(t.span(in.first, in.last)).has_value();
            }();
            check(!result, what, "it has a result text");
        }
    }
    return true;
}

// Whether the inside `in` surely gives no result text: it is digit factors, each with its "*",
// before the kept text used last, as kept, which gives none and whose reduction begins with a
// product chain that overflows (KeptReduction::begins_with_overflowing_chain). No "^" operator
// runs; the "/" class copies the factors and runs the kept text's "/" operators as in that text
// (each reads from a character of it on, after the chain and the operator that follows its
// "+Inf"), so the "*" class runs over the factors and the kept text's "/" output, whose chain is
// the kept text's own characters. Its factors chain at the start of the output, to a value of at
// least 1, and of at least the kept text's first literal after the operator that takes
// that literal (a literal of at most 13 digits is written back as it is). From there the inside's
// operators are the kept chain's, with the same right operands, all positive: a product of
// positive doubles, written with 13 digits and read back, does not get smaller when an operand gets
// larger, so the inside's chain is at least the kept one at every operator and overflows at the
// kept chain's "+Inf" at the latest. No operand reads back over the "f" of a "+Inf", so each
// operator after it takes 0 as its left operand; with finite right operands up to the kept chain's
// "+Inf" they write zeros, and the operator after that one takes 0 in both texts (nothing, in the
// kept one) and writes the same. From there on the inside's reduction is the kept text's, which
// gives no result text. The factors looked at by the last pass that took this way are not looked
// at again.
bool surely_overflows(const txt::GapText& t, Inside in, Bookkeeping& k) {
    return literals_before_kept(
        t, in, k, k.overflowing, '*',
        [](const KeptReduction& red) { return red.begins_with_overflowing_chain(red.last_work() + 16); },
        [](int, std::uint64_t value, bool) { return value != 0; }, "an inside whose product chain overflows");
}

// Whether the inside `in` surely gives no result text: it is digit literals, each with its "/", the
// first of them no larger than the first literal L of the kept text used last, as kept, which gives
// none and whose reduction begins with a quotient chain that comes to a divisor 0
// (KeptReduction::begins_with_division_by_zero). With no "^" operator the "/" class runs over the
// inside. Its literals chain at the start of the output, from the first, read as it is: a value
// of at most L divided by a literal of at least 1, written with 13 digits and read back, is at
// most L again (that does not get larger when its argument gets smaller, and L, of at most 13
// digits, is written back as it is; a divisor 0 writes 0), and so is the value the operator that
// takes L as its divisor writes. From there the inside's operators are the kept chain's, with the
// same right operands, on a dividend no larger in magnitude: every value of the inside's chain is
// finite where the kept one is (each is taken whole by the operator after it), and the operator
// whose divisor reads as 0 writes 0 whatever its dividend in both texts. From there on the
// inside's reduction is the kept text's, which gives no result text. The literals looked at by the
// last pass that took this way are not looked at again.
[[gnu::noinline]] bool surely_divides_by_zero(const txt::GapText& t, Inside in, Bookkeeping& k) {
    if (t.at(in.first) < '0' || t.at(in.first) > '9') return false;
    const Slot& s = k.slots.front();
    if (!s.live() || s.first <= in.first || t.at(s.first - 1) != '/') return false;
    return literals_before_kept(
        t, in, k, k.dividing, '/',
        [](const KeptReduction& red) { return red.begins_with_division_by_zero(red.last_work() + 16); },
        [first = in.first](int p, std::uint64_t value, const std::optional<std::uint64_t>& largest) {
            return p != first || value <= *largest;
        },
        "an inside whose quotient chain divides by 0");
}

// Whether the inside `in`, which begins with a digit, surely gives no result text: its factors are
// of the family QuietChains passes, from its first character on (the first factor is the first
// left operand, as the one after a "*" is), its first factor has no tail, an operator reads a later
// factor's tail, every factor's quotients are finite, and the magnitudes bound every value of the
// first run below the largest double. Then every operand is one factor or the literal the operator
// before wrote, or, after a tail, the exponent digits of the product before it with their sign and
// the tail, and the "*" class leaves the first run's last product less its exponent, the "E", and
// after it what the second run wrote there: a finite value or an infinite one. A finite one: the
// first summation term is that product's digits, the "E" and the sign and first digit of the
// value, and the next term begins with the value's "." and twelve digits, which the reader
// refuses. An infinite one ("+Inf" or "-Inf": finite operands give no "Nan"): no operand is read
// back over its "f", so nothing later writes before it, and the first term is the product's digits,
// the "E" and the sign, an exponent without digits, which the reader refuses. When the magnitudes
// also bound the later runs, nothing is reported either; otherwise the reports are those of the
// reduction, made when they are needed. The factors looked at by the last pass that took this
// way, up to the same end, are not looked at again: the bounds are folded from the last factor to
// the first, so a level that adds factors in front folds only them.
// A tail may also be an exponent tail ("E" and digits after a factor that is a literal with an
// exponent): the operator after it takes the product's exponent digits and the tail, and writes
// after the exponent's sign, which the operator after it takes into its own left operand; the first
// summation term then ends at the "." of the value written after the sign or the "E" as before.
// When the first tail an operator reads is one, every run must be bound (no value written after
// that sign is infinite).
bool digits_before_tail(const txt::GapText& t, Inside in, Bookkeeping& k) {
    if (t.at(in.first) < '0' || t.at(in.first) > '9') return false;
    // bounded_chain takes a "/" in the last position, which the walk's levels end with; this rule
    // is kept to insides without one.
    if (t.at(in.last) == '/') return false;
    Bookkeeping::DigitChain& d = k.digit_chain;
    const bool known = d.first != 0 && d.last == in.last && d.first >= in.first &&
                       (d.first == in.first || t.at(d.first - 1) == '*');
    if (!known) d = {};
    const int end = known ? d.first - 1 : in.last; // the factors in.first..end are new
    if (in.first <= end) {
        d.first = 0;
        k.digit_budget -= end - in.first + 1;
        QuietChains::Chain c;
        if (k.digit_budget < 0 ||
            !QuietChains::bounded_chain(t.view(in.first, end, k.digit_scratch), in.first, c, true))
            return false;
        // An exponent tail follows a literal with an exponent; so does a "." tail that follows one
        // (exponent_point_factor), which is taken as an exponent tail here: every run must then be
        // bound, more than that tail needs. Any other factor with a "." tail holds no "E".
        const auto exponent_tail = [&](std::size_t i) {
            for (int p = c.star[i] + 1; p <= c.end[i]; ++p) {
                if (t.at(p) == 'E') return true;
            }
            return false;
        };
        for (std::size_t i = c.bound.size(); i-- > 0;) {
            const double u = c.bound[i];
            const bool tail = c.tail[i];
            if (tail) d.exponent_first = exponent_tail(i);
            if (!d.any) {
                d.any = true;
                d.highest = d.reach = u;
                d.later = -std::numeric_limits<double>::infinity();
                d.rise = d.first_rise = std::max(u, 0.0);
                d.cut = c.cut[i];
                d.doubt = c.doubt[i];
                d.tail_read = false; // no operator reads the last factor's tail
                d.tail_first = tail;
                continue;
            }
            // Factor i before the factors folded: a tail in it ends its run, and the next run's
            // values are bounded from its restart on by the run's largest sum.
            if (tail) d.later = std::max(d.later, c.restart[i] + d.highest);
            d.highest = tail ? u : u + std::max(d.highest, 0.0);
            d.first_rise = tail ? std::max(u, 0.0) : std::max(d.first_rise, d.highest);
            d.reach = u + std::max(d.reach, 0.0);
            d.rise = std::max(d.rise, d.reach);
            d.cut = std::max(d.cut, c.cut[i]);
            d.doubt = d.doubt || c.doubt[i];
            d.tail_read = d.tail_read || tail;
            d.tail_first = tail;
        }
    }
    d.first = in.first;
    d.last = in.last;
    // Each operator's rounding: the inside has fewer operators than characters.
    const double limit = kLargestLog10 - static_cast<double>(in.length()) * kRoundingLog10;
    // Every run bound: nothing reported either; else a later run may overflow.
    const bool quiet = kFloorLog10 + d.rise <= limit && d.later <= limit;
    if (!d.any || d.doubt || d.cut > limit || d.tail_first || !d.tail_read || d.highest > limit ||
        kFloorLog10 + d.first_rise > limit || (d.exponent_first && !quiet))
        return false;
    if constexpr (kCheckContracts) {
        if (affordable(++k.checks, static_cast<std::size_t>(in.length()))) {
            const StatusAside aside(StatusAside::Numbers::cleared);
            const bool result = SIMPLE_OPERATION(t.span(in.first, in.last)).has_value();
            check(!result && (!quiet || (xxxx::GERR == 0 && xxxx::reported_error == 0)),
                  "a product chain from a digit whose first run its magnitudes bound",
                  "its reduction gives a result text or reports at " + std::to_string(in.first) + ".." +
                      std::to_string(in.last));
        }
    }
    return true;
}

// Characters that, standing first in a parenthesis-free text, end its first summation term at
// once (it is empty) and that no operator reads into an operand: such a text never gives a result
// text, whatever the rest holds.
constexpr txt::CharSet INERT{"%*/ACDF^"};

// The status log (Bookkeeping::log).
namespace log {

// Adds what a reduction or a step reported; one that sets both the error number and the message
// makes everything before it count no more. With no reduction put off before it, it goes on the
// status at once. Reports next to each other are one: the later one's fields, else the earlier
// one's (so that passes that each set only the error number keep the log short; every splice
// follows its events).
void made(Bookkeeping& k, const Outcome& o) {
    if (o.gerr != 0 && o.reported != 0) k.clear_log();
    if (o.gerr == 0 && o.reported == 0) return;
    if (k.log.empty()) {
        KeptReduction::put_status(o);
        return;
    }
    if (k.log.back().made) {
        Outcome& last = k.log.back().status;
        if (o.gerr != 0) last.gerr = o.gerr;
        if (o.reported != 0) last.reported = o.reported;
        return;
    }
    k.log.push_back({o, {}, true});
}

void put_off(Bookkeeping& k, Inside in) {
    const Inside as_kept{in.first - k.put_off_shift, in.last - k.put_off_shift};
    k.log.push_back({{}, as_kept, false});
    k.put_off_rightmost = k.put_off_leftmost == Bookkeeping::kNoneLeft
                              ? as_kept.last
                              : std::max(k.put_off_rightmost, as_kept.last);
    k.put_off_leftmost = std::min(k.put_off_leftmost, as_kept.first);
}

// Makes the reduction put off of the inside at `e`: a product chain its magnitudes bound reports
// nothing; any other is reduced. `chains` knows the chains of the walk over first..last.
void make(txt::GapText& t, Bookkeeping& k, Bookkeeping::Event& e, QuietChains& chains, int first, int last) {
    const Inside in = k.put_off_at(e);
    if (chains.quiet(t, k, in, first, last)) {
        e = {{}, {}, true};
        return;
    }
    const Reduced r = reduce_inside(t, in.first, in.last, k);
    if constexpr (kCheckContracts) check(!r.result, "a reduction put off", "it has a result text");
    e = {r.status, {}, true};
}

// Makes the reductions put off whose insides a pass that takes first..last away would take, from the
// innermost outward (each with the kept reduction of the one inside it).
void make_within(txt::GapText& t, Bookkeeping& k, int first, int last, QuietChains* known = nullptr) {
    if (k.put_off_leftmost == Bookkeeping::kNoneLeft || last < k.put_off_leftmost + k.put_off_shift) return;
    QuietChains own;
    QuietChains& chains = known ? *known : own;
    for (Bookkeeping::Event& e : k.log) {
        if (e.made) continue;
        const Inside in = k.put_off_at(e);
        if (in.last < first || in.first > last) continue;
        make(t, k, e, chains, first, last);
    }
}

// What a function of the steps between reductions reports, as the log holds it (on the status at
// once while no reduction is put off).
template <class Step> auto reported(Bookkeeping& k, Step&& step) {
    if (k.log.empty()) return step();
    Outcome o;
    auto r = [&] {
        const StatusAside aside(StatusAside::Numbers::cleared);
        auto v = step();
        o = {false, xxxx::GERR, xxxx::reported_error};
        return v;
    }();
    made(k, o);
    return r;
}

// Puts on the status what the log holds: from the last event backward, the last error number and
// the last message set. The reductions put off that takes are made: the last one first (it usually
// sets both); when it does not, all the others before it, from the innermost outward (each with the
// kept reduction of the one inside it), as they nest.
void put(txt::GapText& t, Bookkeeping& k) {
    Outcome last;
    bool all_made = false;
    QuietChains chains;
    for (auto it = k.log.rbegin(); it != k.log.rend() && (last.gerr == 0 || last.reported == 0); ++it) {
        if (!it->made && it != k.log.rbegin() && !all_made) {
            make_within(t, k, 1, t.size(), &chains);
            all_made = true;
        }
        if (!it->made) make(t, k, *it, chains, 1, t.size());
        if (last.gerr == 0) last.gerr = it->status.gerr;
        if (last.reported == 0) last.reported = it->status.reported;
    }
    KeptReduction::put_status(last);
    k.clear_log();
}

} // namespace log

} // namespace

std::atomic<int> tuning::kept_from = tuning::kKeptFrom;
std::atomic<std::size_t> tuning::put_off_from = tuning::kPutOffFrom;

std::string OPERATION(std::string BUFFF, std::string& BUI) {
    txt::GapText t(pass::substitute_pi(xxxx::trim(BUFFF)));
    bool LAST_OPER = true;
    Bookkeeping books;
    books.compare_budget = tuning::compare_budget(t.size());
    books.digit_budget = 2 * static_cast<std::int64_t>(t.size()) + 64;
    // The block of the ")" noted by the last request on this thread, kept for the next one (empty),
    // so that a line with a few parentheses does not allocate for them; a large one is let go.
    static thread_local std::vector<int> closings_block;
    books.closings.swap(closings_block);
    // Nothing right of a spliced result holds a "(": the spliced text has none, and the "(" it
    // replaced was the rightmost. So each search for the next pair starts left of the splice.
    int search_from = t.size();
    int left_first = 0, left_length = -1; // the inside the last pass put back in place, if it did
    bool left_reduced = false;            // and whether its reduction was made (not put off)
    for (;;) {
        xxxx::poll_cancel();
        const int I1 = t.size();
        int J1 = 0, K1 = 0; // K1 is I1 + 1 when the "(" is never closed
        if (!books.find(t, search_from, J1, K1)) break;
        const bool closed = K1 <= I1;
        const int paren = J1;
        left_length = -1;

        const bool name_before = pass::name_before(t, J1), power_after = pass::power_after(t, I1, K1);
        const Inside in = trimmed(t, J1 + 1, K1 - 1);
        // A pass that only loses its parentheses, whose inside surely gives no result text: its
        // reduction only reports, and is put off while the kept reductions are costly (see Log).
        const bool put_off =
            !name_before && !power_after && in.first <= in.last && !books.refused_in(in) &&
            !books.slots.empty() &&
            ((books.slots.front().red->last_work() > tuning::put_off_from.load(std::memory_order_relaxed) &&
              (INERT(t.at(in.first)) || digits_before_tail(t, in, books))) ||
             surely_overflows(t, in, books) || surely_divides_by_zero(t, in, books));
        std::optional<std::string> reduced;
        left_reduced = !put_off;
        if (put_off) {
            log::put_off(books, in);
        } else {
            Reduced r = reduce_inside(t, J1 + 1, K1 - 1, books);
            log::made(books, r.status);
            reduced = std::move(r.result);
        }
        if (!reduced && !name_before && !power_after) {
            // The inside goes back as it was: it stays in the text, which loses the parentheses (and
            // what the sign merge takes in front of them). Only its first two characters matter to
            // the merge.
            const int inside_end = K1 - 1;
            std::string head = t.span(J1 + 1, std::min(J1 + 2, inside_end));
            const bool changed = xxxx::merge_sign(t, J1, head);
            if (K1 > I1) K1 = I1;
            LAST_OPER = I1 - (K1 - J1 + 1) > 0;
            // The text changes at both ends of the inside: the end nearer to the last change first,
            // so that the text's gap moves over the inside once a pass, not twice.
            const bool right_first =
                closed && std::abs(books.last_change - K1) < std::abs(books.last_change - J1);
            if (right_first) books.replace(t, K1, K1, "");
            if (J1 < paren) log::make_within(t, books, J1, paren - 1); // a sign the merge took
            books.replace(t, J1, paren, "");
            if (changed) {
                // The first character changes, the length does not.
                books.change_first(t, J1, head[0]);
            }
            if (closed && !right_first) books.replace(t, K1 - (paren - J1 + 1), K1 - (paren - J1 + 1), "");
            left_length = inside_end - paren;
            if (!changed) {
                // The pairs right around the inside put back, each "(" after a "(" and each ")"
                // before a ")" (or never closed), are passes like this one: the same inside, so no
                // result text and the same reports, no name before them, no power after them and
                // no sign to merge with. They lose their parentheses together.
                const int first = J1, last = J1 + left_length - 1;
                int levels = 0;
                const auto alike = [&](int j) {
                    return t.at(first - j) == '(' && t.at(first - j - 1) == '(' &&
                           (!closed || (t.at(last + j) == ')' && t.at(last + j + 1) == ')'));
                };
                while (alike(levels + 1)) ++levels;
                if (levels > 0) {
                    if (closed) books.replace(t, last + 1, last + levels, "");
                    books.replace(t, first - levels, first - 1, "");
                    J1 = first - levels;
                    LAST_OPER = t.size() - left_length > 0;
                }
            }
            left_first = J1;
            search_from = J1 - 1;
            continue;
        }

        BUI = reduced ? std::move(*reduced) : t.span(J1 + 1, K1 - 1);
        log::reported(books, [&] { return pass::apply_name(t, J1, BUI); });
        log::reported(books, [&] { return pass::apply_power(t, I1, K1, BUI); });
        xxxx::merge_sign(t, J1, BUI);

        if (K1 > I1) K1 = I1;
        LAST_OPER = I1 - (K1 - J1 + 1) > 0;
        log::make_within(t, books, J1, K1);
        books.replace(t, J1, K1, BUI);
        search_from = J1 - 1;
    }
    if (left_length >= 0) BUI = t.span(left_first, left_first + left_length - 1);

    std::string text = t.str();
    if (LAST_OPER) {
        // After a long inside put back whose reduction was made, the whole text is reduced as an
        // inside is: it holds the text of that inside, which a kept reduction knows. Otherwise
        // plainly.
        Reduced last = left_reduced && left_length >= tuning::kept_from.load(std::memory_order_relaxed)
                           ? reduce_inside(t, 1, t.size(), books)
                           : reduced_plainly(text, books);
        log::made(books, last.status);
        if (last.result) text = std::move(*last.result);
    }
    log::put(t, books);
    if (books.closings.capacity() <= tuning::kClosingsKept) {
        books.closings.clear();
        closings_block.swap(books.closings);
    }
    return text;
}

} // namespace Rlib::fast
