// The fast pass loop: the passes of the plain loop, with what is known of the text between
// passes kept, so that parentheses that wrap an inside without a result text again and again cost
// what differs from the last inside (see docs/fast-passes.md).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "fast/passes.hpp"

#include "Rlib.hpp"
#include "fast/kept.hpp"
#include "rlib_pass.hpp"
#include "rlib_scan.hpp"

namespace Rlib::fast {

namespace {

// An inside without a result text goes back unchanged, and when the same parenthesis pairs wrap
// it again (a run of "(" before it, and of ")" after it when it was closed), the passes that
// follow repeat this one exactly: the same inside, the same errors reported again, no name
// before the "(" and no power after the ")". All of them but the last (which is left to the pass
// loop, as a name or a power may follow it) are done at once here by removing their
// parentheses. Returns how many pairs it removed.
int skip_repeats(txt::GapText& t, int first, int length, bool closed) {
    // The pairs are counted from the inside outwards as far as both runs go, so a long run of
    // one kind around something else is not counted again at every pass; all but one of the
    // pairs counted are removed.
    int a = 0;
    while (t.at(first - 1 - a) == '(' && (!closed || t.at(first + length + a) == ')')) ++a;
    const int m = a - 1;
    if (m < 1) return 0;
    if (closed) t.replace(first + length, first + length + m - 1, "");
    t.replace(first - m, first - 1, "");
    return m;
}

// Characters that, standing first in a parenthesis-free text, end its first summation term at
// once and stop every operand scan: such a text never gives a result text.
constexpr txt::CharSet INERT{"%*/ACDF^"};

// The bounds of an inside without its surrounding blanks (first > last when nothing is left).
struct Inside {
    int first, last;
};

Inside trimmed(const txt::GapText& t, int first, int last) {
    while (first <= last && t.at(first) == ' ') ++first;
    while (last >= first && t.at(last) == ' ') --last;
    return {first, last};
}

// Insides from this length on are reduced with a kept reduction: a short one costs less to
// reduce again than to keep.
constexpr int kKeptFrom = 256;

// How many characters two texts share at their start: compared in growing blocks, then within
// the block that differs.
std::size_t common_start(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t k = 0;
    for (std::size_t block = 64; k < n; block *= 2) {
        const std::size_t len = std::min(block, n - k);
        if (std::memcmp(a.data() + k, b.data() + k, len) != 0) break;
        k += len;
    }
    while (k + 64 <= n && std::memcmp(a.data() + k, b.data() + k, 64) == 0) k += 64;
    while (k < n && a[k] == b[k]) ++k;
    return k;
}

// What the pass loop knows of the text between passes, kept at its place as the text is
// spliced: characters the reduction refuses, the last spliced text (which
// holds no parenthesis), where the text holds no ")" any more up to its end, and the last long
// insides reduced, with their reductions kept for the passes that wrap them again.
struct Known {
    // Characters the reduction refuses, the last one found first (0: none known). Two are kept:
    // when a splice takes the last one away, an inside that holds the one found before it still
    // goes without its reduction.
    std::array<int, 2> illegal{};
    void note_illegal(int p) {
        if (illegal[0] == p) return;
        illegal[1] = illegal[0];
        illegal[0] = p;
    }
    // Moves each known one to where `to` says it stands after a splice (0: gone).
    template <class To> void move_illegal(To to) {
        for (int& p : illegal) {
            if (p != 0) p = to(p);
        }
        if (illegal[0] == 0) std::swap(illegal[0], illegal[1]);
    }
    int spliced_first = 0, spliced_last = -1;
    int closeless_from = std::numeric_limits<int>::max();
    // Insides that each put the same characters in front of the one before and nothing after
    // it share a long start with the one before: both begin with those characters and go on as
    // the two before them did. A chain of them is followed from inside to inside: the characters
    // the last one put in front, and the start it shares with the one before (0 when unknown).
    struct Chain {
        bool on = false;
        std::string before;
        std::size_t start = 0;
        // The start that `text` shares with the text it holds at `at` (and nothing after it):
        // counted when a chain begins, followed from then on.
        std::size_t next(std::string_view text, std::size_t at) {
            const std::string_view added = text.substr(0, at);
            const std::size_t shared = on && added == before ? at + start : common_start(text, text.substr(at));
            before.assign(added);
            start = shared;
            on = true;
            return shared;
        }
        // The same for a text that holds the last one at `at`, which ends the chain unless the
        // text only puts characters in front of it.
        std::size_t follow(std::string_view text, std::size_t at, bool in_front_only) {
            if (!in_front_only || at == 0) {
                on = false;
                return 0;
            }
            return next(text, at);
        }
        // Whether `text`, holding the last one at `at` with characters in front only, goes on
        // with the chain: it puts the same characters in front.
        bool goes_on(std::string_view text, std::size_t at) const { return on && text.substr(0, at) == before; }
    };
    // A kept reduction, where its text stands (first..last holds it from its character off on),
    // and the chain of the insides it reduced.
    struct Slot {
        std::unique_ptr<KeptReduction> kept; // made for the first long inside only
        int first = 0, last = -1, off = 0;
        Chain chain;
        bool live() const { return kept && kept->holds(); }
        void hold(Inside in) {
            first = in.first;
            last = in.last;
            off = 0;
        }
        // What the inside shares with the kept text: it holds what is left of it, or it is a part
        // of it.
        std::optional<KeptReduction::Shared> shared_with(Inside in) const {
            const auto at = [](int p) { return static_cast<std::size_t>(p); };
            if (!live() || first > last || at(off + last - first + 1) > kept->size()) return std::nullopt;
            if (first >= in.first && last <= in.last) return KeptReduction::Shared{at(first - in.first), at(off), at(last - first + 1)};
            if (in.first >= first && in.last <= last) {
                return KeptReduction::Shared{0, at(off + in.first - first), at(in.last - in.first + 1)};
            }
            return std::nullopt;
        }
        // Where the inside holds the whole kept text with characters in front of it only; 0 when
        // not so.
        std::size_t in_front_at(Inside in) const {
            const auto shared = shared_with(in);
            return shared && shared->last_at == 0 && shared->length == kept->size() &&
                           shared->at + shared->length == static_cast<std::size_t>(in.last - in.first + 1)
                       ? shared->at
                       : 0;
        }
        // Where the whole kept text begins when the inside is a part of it that goes on to its
        // end; 0 when not so.
        int part_from(Inside in) const {
            return live() && off == 0 && static_cast<std::size_t>(last - first + 1) == kept->size() && first < in.first &&
                           last == in.last
                       ? first
                       : 0;
        }
        // Follows the text through a splice of first..last (delta: the change of length). A text
        // that lay in inside_first..inside_last, which went back unchanged at `to`, moves with it.
        // When the splice replaced first..last with other text, what it left of the kept text on
        // one side (the longer one) stays; a text that the splice touched otherwise is gone.
        void follow(int sfirst, int slast, int delta, bool moved, int inside_first, int inside_last, int to) {
            if (!live()) return;
            if (first > slast) {
                first += delta;
                last += delta;
            } else if (last < sfirst) {
            } else if (moved && first >= inside_first && last <= inside_last) {
                first += to - inside_first;
                last += to - inside_first;
            } else if (!moved && (last > slast || first < sfirst)) {
                chain.on = false;
                if (last - slast > sfirst - first) {
                    off += slast + 1 - first;
                    first = slast + 1 + delta;
                    last += delta;
                } else {
                    last = sfirst - 1;
                }
            } else {
                kept->forget();
            }
        }
    };
    // Kept reductions, the one used last first. When the unit that wraps an inside again takes a
    // few levels (each puts other characters in front, or, for the reductions put off, made from
    // the outermost inward, each cuts other characters from the front), the inside a whole unit
    // away is the one that shares a long start with it, so a few are kept; a pass loop copies the
    // one used last at most a few times, to start them.
    struct Kept {
        static constexpr std::size_t kSlots = 8;
        static constexpr int kCopies = 2 * static_cast<int>(kSlots);
        std::array<Slot, kSlots> slots;
        int copies = 0;
        Slot& cur() { return slots[0]; }
        KeptReduction& kept() {
            if (!slots[0].kept) slots[0].kept = std::make_unique<KeptReduction>();
            return *slots[0].kept;
        }
        std::optional<KeptReduction::Shared> shared_with(Inside in) const { return slots[0].shared_with(in); }
        // Makes current the kept reduction to reduce the long inside at `in` with, and returns
        // what the inside shares with it. An inside that holds a kept text with characters in
        // front only, or is a part of one that goes on to its end, and shares at least half of
        // the shorter one from the start is reduced from that start: first the kept texts whose
        // chain it goes on with (nothing to count), else counting the start with each. Without
        // such a start, the one used last (or else one that shares a part with the inside), as
        // the inside shares it. start_with_last: the start the inside is known to share with the
        // one used last, when it is a part of it (0 when not known).
        std::optional<KeptReduction::Shared> choose(txt::GapText& t, Inside in, std::size_t start_with_last = 0) {
            // One view holds the inside and each whole kept text that it ends.
            int lo = in.first;
            for (const Slot& s : slots) {
                if (const int from = s.part_from(in)) lo = std::min(lo, from);
            }
            const std::string_view all = t.gather(lo, in.last);
            const std::string_view text = all.substr(static_cast<std::size_t>(in.first - lo));
            std::array<std::size_t, kSlots> start{};
            std::array<bool, kSlots> counted{};
            std::size_t best = kSlots;
            for (int round = 0; round < 2 && best == kSlots; ++round) {
                for (std::size_t i = 0; i < kSlots; ++i) {
                    const Slot& s = slots[i];
                    const std::size_t at = s.in_front_at(in);
                    const int from = s.part_from(in);
                    const bool known = i == 0 && start_with_last > 0;
                    if (counted[i] || (at == 0 && (from == 0 || (round == 0 && !known)))) continue;
                    std::size_t length = text.size(); // of the part the start is measured against
                    if (at > 0) {
                        if (round == 0 && !s.chain.goes_on(text, at)) continue;
                        start[i] = round == 0 ? at + s.chain.start : common_start(text, text.substr(at));
                        length -= at;
                    } else {
                        start[i] = known ? start_with_last : common_start(text, all.substr(static_cast<std::size_t>(from - lo)));
                    }
                    counted[i] = true;
                    if (start[i] > 0 && start[i] >= length / 2 && (best == kSlots || start[i] > start[best])) best = i;
                }
            }
            const bool from_start = best != kSlots;
            if (!from_start) {
                // The one used last, or else the first that shares a part with the inside.
                best = 0;
                if (!slots[0].shared_with(in)) {
                    for (std::size_t i = 1; i < kSlots; ++i) {
                        if (slots[i].shared_with(in)) {
                            best = i;
                            break;
                        }
                    }
                }
                // The one used last is kept aside too (in place of one that is gone, else of the
                // one used longest ago), for a unit of a few levels to find later.
                if (best == 0 && (slots[0].in_front_at(in) > 0 || slots[0].part_from(in) > 0) && copies < kCopies) {
                    std::size_t i = 1;
                    while (i + 1 < kSlots && slots[i].live()) ++i;
                    slots[i].kept = std::make_unique<KeptReduction>(*slots[0].kept);
                    slots[i].first = slots[0].first;
                    slots[i].last = slots[0].last;
                    slots[i].off = slots[0].off;
                    slots[i].chain = slots[0].chain;
                    ++copies;
                }
            }
            const std::size_t found = start[best];
            std::rotate(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(best),
                        slots.begin() + static_cast<std::ptrdiff_t>(best) + 1);
            Slot& s = slots[0];
            const std::size_t at = s.in_front_at(in);
            s.chain.on = at > 0;
            if (at > 0) {
                s.chain.before.assign(text.substr(0, at));
                s.chain.start = found;
            }
            return from_start ? KeptReduction::Shared{0, 0, found} : s.shared_with(in);
        }
        // Follows the kept texts through a splice (see Slot::follow).
        void follow(int first, int last, int delta, bool moved, int inside_first, int inside_last, int to) {
            for (Slot& slot : slots) slot.follow(first, last, delta, moved, inside_first, inside_last, to);
        }
    };
    // Those of the passes' reductions, and those of the reductions put off: a level whose
    // reduction is put off does not take the place of the levels around it.
    Kept passes, put_off;
    // Reductions made only for what they report, put off until the status is read or the text
    // changes otherwise: the long insides of passes that only lost their parentheses, each one
    // holding the one before it, at their places less pending_shift, with the start each shares
    // with the one before it.
    struct Put {
        int first, last;
        std::size_t start;
    };
    std::vector<Put> pending;
    int pending_shift = 0;
    Chain pending_chain;
    Inside place(const Put& p) const { return {p.first + pending_shift, p.last + pending_shift}; }
    bool illegal_in(Inside in) const {
        return std::any_of(illegal.begin(), illegal.end(), [&](int p) { return p != 0 && p >= in.first && p <= in.last; });
    }
    // Makes the reductions put off. The last one that sets the error number and the last one that
    // reports an error decide the status, so they are made from the outermost inward until both
    // are found.
    void flush(txt::GapText& t) {
        if (pending.empty()) return;
        std::uint16_t gerr = 0, reported = 0;
        const Put* outer = nullptr;
        for (auto it = pending.rbegin(); it != pending.rend() && (gerr == 0 || reported == 0); ++it) {
            const Inside in = place(*it);
            // Each is a part of the one just reduced, with the start it shares with it known.
            const auto shared = put_off.choose(t, in, outer ? outer->start : 0);
            outer = &*it;
            const auto r = put_off.kept().reduce_quietly(t.gather(in.first, in.last), shared);
            put_off.cur().hold(in);
            if (gerr == 0) gerr = r.gerr;
            if (reported == 0) reported = r.reported;
        }
        KeptReduction::set_status(gerr, reported);
        pending.clear();
        pending_shift = 0;
        pending_chain.on = false;
    }
    bool find(const txt::GapText& t, int search_from, int& J1, int& K1) const {
        return xxxx::find_innermost(t, search_from, J1, K1, spliced_first, spliced_last, closeless_from);
    }
    // The longest of the kept texts used last that the inside holds (none: first > last): the
    // reduction accepts its characters.
    Inside held_kept(Inside in) const {
        Inside held{1, 0};
        for (const Kept* k : {&passes, &put_off}) {
            const Slot& s = k->slots[0];
            if (s.live() && s.first >= in.first && s.last <= in.last && s.last - s.first > held.last - held.first) {
                held = {s.first, s.last};
            }
        }
        return held;
    }
    // Follows the kept texts through a splice (see Slot::follow).
    void follow_kept(int first, int last, int delta, bool moved, int inside_first, int inside_last, int to) {
        passes.follow(first, last, delta, moved, inside_first, inside_last, to);
        put_off.follow(first, last, delta, moved, inside_first, inside_last, to);
    }
};

// The reduction of the inside gives no result text, whatever the rest of it holds: it is empty
// (17), it holds a character the reduction refuses (20), or its first character is inert.
bool surely_without_result(const txt::GapText& t, Inside in, const Known& k) {
    if (in.first > in.last) return true;
    const char c = t.at(in.first);
    return !LEGAL_CHARS(c) || INERT(c) || k.illegal_in(in);
}

// The reduction of the inside reports an error through ERR_EXIT whatever the rest holds, and
// touches the status no more after its last report: the status it leaves does not depend on the
// status before it. Empty (17); a refused character first, second after an inert one, or known
// (20); an inert character followed by an operator with more text after it (16: the operator in
// position 2 has no left operand).
bool surely_reports(const txt::GapText& t, Inside in, const Known& k) {
    if (in.first > in.last) return true;
    const char c = t.at(in.first);
    if (!LEGAL_CHARS(c) || k.illegal_in(in)) return true;
    if (!INERT(c) || in.last == in.first) return false;
    const char c2 = t.at(in.first + 1);
    if (!LEGAL_CHARS(c2)) return true;
    return in.last - in.first >= 2 && (c2 == '^' || c2 == '/' || c2 == '*');
}

// Whether the reduction accepts every character of the inside; `known` is a part of it that it
// accepts, which is not looked at again.
bool accepted(const txt::GapText& t, Inside in, Inside known) {
    const bool skip = known.first >= in.first && known.last <= in.last && known.first <= known.last;
    for (int p = in.first; p <= in.last; ++p) {
        if (skip && p == known.first) p = known.last + 1;
        if (p <= in.last && !LEGAL_CHARS(t.at(p))) return false;
    }
    return true;
}

// Reduces a long inside with the kept reduction into `result`, reusing it when the inside holds
// the text it kept. Not for an inside with a character the reduction refuses: returns whether it
// reduced.
bool reduce_kept(txt::GapText& t, Inside in, Known& k, std::optional<std::string>& result) {
    if (!accepted(t, in, k.held_kept(in))) return false;
    const auto shared = k.passes.choose(t, in); // before kept(): it makes the chosen one current
    result = k.passes.kept().reduce(t.gather(in.first, in.last), shared);
    k.passes.cur().hold(in);
    return true;
}

// Reduces the inside at first..last. When a refused character is known to stand in it, the
// reduction is sure to stop at the first refused one with error 20 and no result text, and that
// is done without it; otherwise a refused character of an inside without a result text is noted
// for the passes that wrap it again.
std::optional<std::string> reduce_inside(txt::GapText& t, int first, int last, Known& k) {
    const Inside in = trimmed(t, first, last);
    if (k.illegal_in(in)) {
        xxxx::ERR_EXIT(20);
        return std::nullopt;
    }
    if (in.last - in.first + 1 >= kKeptFrom) {
        std::optional<std::string> result;
        if (reduce_kept(t, in, k, result)) return result;
    }
    auto r = SIMPLE_OPERATION(t.span(first, last));
    if (!r) {
        for (int p = in.first; p <= in.last; ++p) {
            if (!LEGAL_CHARS(t.at(p)) && t.at(p) != ' ') {
                k.note_illegal(p);
                break;
            }
        }
    }
    return r;
}

} // namespace

std::string OPERATION(std::string BUFFF, std::string& BUI) {
    txt::GapText t(pass::substitute_pi(xxxx::trim(BUFFF)));
    bool LAST_OPER = true;
    Known known;
    // Nothing right of a spliced result holds a "(": the spliced text has none, and the "(" it
    // replaced was the rightmost. So each search for the next pair starts left of the splice.
    int search_from = t.size();
    int left_first = 0, left_length = -1; // the inside the last pass left in place, if it did
    for (;;) {
        xxxx::poll_cancel();
        const int I1 = t.size();
        int J1 = 0, K1 = 0; // K1 is I1 + 1 when the "(" is never closed
        if (!known.find(t, search_from, J1, K1)) break;
        const bool closed = K1 <= I1;
        const int paren = J1;
        left_length = -1;

        // A pass whose inside surely has no result text, with no name before the "(", no power
        // after the ")" and no leading minus to merge, only loses its parentheses. Its reduction
        // only reports errors, and when the next pass's reduction is sure to report one, that
        // overwrites them all: then it is not made.
        const bool name_before = pass::name_before(t, J1);
        const bool power_after = pass::power_after(t, I1, K1);
        const bool leading_minus = K1 - 1 > J1 + 1 && t.at(J1 + 1) == '-';
        if (!name_before && !power_after && !leading_minus &&
            surely_without_result(t, trimmed(t, J1 + 1, K1 - 1), known)) {
            // The reductions put off stay so only while each inside holds the one before it.
            if (!known.pending.empty()) {
                const Inside last = known.place(known.pending.back());
                if (last.first <= J1 || last.last >= std::min(K1, I1 + 1)) known.flush(t);
            }
            known.pending_shift -= 1;
            LAST_OPER = I1 - (std::min(K1, I1) - J1 + 1) > 0;
            if (closed) t.replace(K1, K1, "");
            t.replace(J1, J1, "");
            known.move_illegal([&](int p) { return p > J1 ? p - ((closed && p > K1) ? 2 : 1) : p; });
            known.follow_kept(J1, std::min(K1, I1), closed ? -2 : -1, true, J1 + 1, K1 - 1, J1);
            left_first = J1;
            left_length = K1 - J1 - 1;
            known.spliced_first = left_first;
            known.spliced_last = left_first + left_length - 1;
            if (!closed) {
                known.closeless_from = J1;
            } else if (known.closeless_from != std::numeric_limits<int>::max()) {
                known.closeless_from -= 2;
            }
            search_from = J1 - 1;
            int next_J1 = 0, next_K1 = 0;
            const bool next_reports = known.find(t, search_from, next_J1, next_K1) &&
                                      surely_reports(t, trimmed(t, next_J1 + 1, next_K1 - 1), known);
            if (!next_reports) {
                // This reduction only reports errors: it is put off when it can be made later.
                const Inside in = trimmed(t, left_first, left_first + left_length - 1);
                Inside held{1, 0};
                if (!known.pending.empty()) {
                    held = known.place(known.pending.back());
                } else {
                    held = known.held_kept(in);
                }
                if (in.last - in.first + 1 >= kKeptFrom && !known.illegal_in(in) && accepted(t, in, held)) {
                    const std::size_t start =
                        known.pending_chain.follow(t.gather(in.first, in.last),
                                                   static_cast<std::size_t>(std::max(held.first - in.first, 0)),
                                                   held.first <= held.last && held.last == in.last);
                    known.pending.push_back({in.first - known.pending_shift, in.last - known.pending_shift, start});
                } else {
                    known.flush(t);
                    reduce_inside(t, left_first, left_first + left_length - 1, known);
                }
            }
            continue;
        }

        known.flush(t);

        auto reduced = reduce_inside(t, J1 + 1, K1 - 1, known);
        bool unchanged = !reduced;    // the inside goes back as it was, without its parentheses
        bool from_inside = unchanged; // BUI holds the inside's characters, but perhaps its first
        // An inside that goes back as it is stays in the text: only its parentheses (and what a
        // leading minus absorbs) are removed, and BUI is read from the text after the last pass.
        const bool in_place = unchanged && !name_before && !power_after;
        const int inside_end = K1 - 1;
        if (reduced) {
            BUI = std::move(*reduced);
        } else if (!in_place) {
            BUI = t.span(J1 + 1, K1 - 1);
        }

        if (pass::apply_name(t, J1, BUI)) unchanged = from_inside = false;
        if (pass::apply_power(t, I1, K1, BUI)) unchanged = from_inside = false;

        // A negative result absorbs the sign in front of the span.
        std::string head; // in place: the first characters of the inside, all the merge looks at
        if (in_place) head = t.span(J1 + 1, std::min(J1 + 2, inside_end));
        if (xxxx::merge_sign(t, J1, in_place ? head : BUI)) unchanged = false;

        if (K1 > I1) K1 = I1;
        LAST_OPER = I1 - (K1 - J1 + 1) > 0;
        int length = 0;
        if (in_place) {
            length = inside_end - paren;
            if (closed) t.replace(K1, K1, "");
            if (!unchanged) t.replace(paren + 1, paren + 1, head.substr(0, 1));
            t.replace(J1, paren, "");
            left_first = J1;
            left_length = length;
        } else {
            t.replace(J1, K1, BUI);
            length = txt::len(BUI);
        }
        const int delta = length - (K1 - J1 + 1);
        if (in_place && !unchanged) {
            // The inside went back with its first character changed by the sign merge: that is a
            // splice of the one character, then the inside from its second character moves.
            known.follow_kept(paren + 1, paren + 1, 0, false, 0, -1, 0);
            known.follow_kept(J1, K1, delta, true, paren + 2, inside_end, J1 + 1);
        } else {
            known.follow_kept(J1, K1, delta, unchanged, paren + 1, inside_end, J1);
        }
        // The refused characters keep their places: behind the span they move with the splice,
        // in an inside that went back (its first sign perhaps merged) with the inside; otherwise
        // they are gone.
        known.move_illegal([&](int p) {
            if (p > K1) return p + delta;
            if (p >= J1) return from_inside ? J1 + (p - (paren + 1)) : 0;
            return p;
        });
        known.spliced_first = J1;
        known.spliced_last = J1 + length - 1;
        if (!closed || (known.closeless_from >= J1 && known.closeless_from <= K1)) {
            known.closeless_from = J1; // what follows the span holds no ")", nor does the spliced text
        } else if (known.closeless_from > K1 && known.closeless_from != std::numeric_limits<int>::max()) {
            known.closeless_from += delta;
        }
        search_from = J1 - 1;
        if (unchanged) {
            const int m = skip_repeats(t, J1, length, closed);
            known.follow_kept(J1 - m, closed ? J1 + length + m - 1 : J1 + length - 1, closed ? -2 * m : -m, true, J1,
                              J1 + length - 1, J1 - m);
            if (left_length >= 0) left_first -= m;
            known.move_illegal([&](int p) {
                if (p >= J1 + length) return p - (closed ? 2 * m : m);
                return p >= J1 ? p - m : p;
            });
            known.spliced_first -= m;
            known.spliced_last -= m;
            if (!closed) {
                known.closeless_from = J1 - m;
            } else if (known.closeless_from != std::numeric_limits<int>::max()) {
                known.closeless_from -= 2 * m;
            }
            search_from = J1 - m - 1;
        }
    }
    known.flush(t);
    if (left_length >= 0) BUI = t.span(left_first, left_first + left_length - 1);

    std::string text = t.str();
    if (LAST_OPER) {
        if (auto r = SIMPLE_OPERATION(text)) text = std::move(*r);
    }
    return text;
}

} // namespace Rlib::fast
