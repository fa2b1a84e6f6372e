// SPDX-License-Identifier: GPL-3.0-or-later
// How a kept reduction is reused (see docs/fast-passes.md). An operator class runs over its input
// left to right; later operators read of its output only what follows the character before the
// first result they write. So when the new input holds a part of the old one, the class runs on
// the new characters until its state is the old run's state at the same place of the shared part;
// from there it goes as the old run went, as long as that run read only shared characters, and
// the output of that stretch is the old output. The class then runs on over the rest. The
// summation reads only to the right, so it goes on as a kept reading went once a term starts where
// a term of that reading started.
#include "fast/kept.hpp"
#include "fast/status_aside.hpp"

#include "fast/contract.hpp"
#include "fast/tuning.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Rlib::fast {

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t kUnset = std::numeric_limits<std::size_t>::max();

std::int64_t sz(std::size_t n) {
    return static_cast<std::int64_t>(n);
}
std::size_t ix(std::int64_t n) {
    return static_cast<std::size_t>(n);
}

// The output of a run that begins after a front of its input in which the class has no operator:
// the output begins with a copy of that front, which is read from the input in place; only what
// follows it is held. A view that reaches into the front takes its characters into what is held
// from there on (an operand reads back over a few of them at most).
class CopiedFront {
  public:
    CopiedFront(std::string_view front, std::string& held) : front_(front), held_(held) { held_.clear(); }
    std::size_t size() const { return front_.size() + held_.size(); }
    char operator[](std::size_t k) const { return k < front_.size() ? front_[k] : held_[k - front_.size()]; }
    void append(std::string_view s) { held_.append(s); }
    void resize(std::size_t n) {
        if (n < front_.size()) {
            front_ = front_.substr(0, n);
            held_.clear();
        } else {
            held_.resize(n - front_.size());
        }
    }
    // How much of the output is read from the input; what is held follows it.
    std::size_t front_size() const { return front_.size(); }
    friend char at(const CopiedFront& s, long p) {
        return p >= 1 && static_cast<std::size_t>(p) <= s.size() ? s[static_cast<std::size_t>(p - 1)] : '\0';
    }
    friend std::string_view view_from(CopiedFront& s, std::size_t k) {
        if (k < s.front_.size()) {
            s.held_.insert(0, s.front_.substr(k));
            s.front_ = s.front_.substr(0, k);
        }
        return std::string_view(s.held_).substr(k - s.front_.size());
    }

  private:
    std::string_view front_;
    std::string& held_;
};

// With the contract checks: a class's new output shares with its old one what the claim says.
void check_shared(std::string_view old_out, std::string_view new_out, const SharedParts& c) {
    const auto within = [](std::int64_t at, std::int64_t length, std::string_view v) {
        return at >= 0 && length >= 0 && at + length <= sz(v.size());
    };
    bool holds = within(0, c.start, old_out) && within(0, c.start, new_out) &&
                 old_out.substr(0, ix(c.start)) == new_out.substr(0, ix(c.start));
    const SharedPart& r = c.rest;
    if (holds && r.any) {
        holds = within(r.old_at, r.length, old_out) && within(r.new_at, r.length, new_out) && !r.from_start &&
                old_out.substr(ix(r.old_at), ix(r.length)) == new_out.substr(ix(r.new_at), ix(r.length)) &&
                (!r.to_end ||
                 (r.old_at + r.length == sz(old_out.size()) && r.new_at + r.length == sz(new_out.size())));
    }
    if (!holds) {
        contract_failed("kept reduction",
                        "a class's output does not share what is claimed: " + std::to_string(c.start) +
                            " characters at the start, " + std::to_string(r.length) + " from " +
                            std::to_string(r.new_at) + " (kept from " + std::to_string(r.old_at) + ")");
    }
}

} // namespace

void Reports::push_front(std::int64_t id, std::uint16_t gerr, std::uint16_t reported) {
    if (gerr != 0) gerr_.push_front({id, gerr});
    if (reported != 0) reported_.push_front({id, reported});
}

void Reports::push_back(std::int64_t id, std::uint16_t gerr, std::uint16_t reported) {
    if (gerr != 0) gerr_.push_back({id, gerr});
    if (reported != 0) reported_.push_back({id, reported});
}

void Reports::pop_front(std::int64_t id) {
    if (!gerr_.empty() && gerr_.front().first == id) gerr_.pop_front();
    if (!reported_.empty() && reported_.front().first == id) reported_.pop_front();
}

void Reports::pop_back(std::int64_t id) {
    if (!gerr_.empty() && gerr_.back().first == id) gerr_.pop_back();
    if (!reported_.empty() && reported_.back().first == id) reported_.pop_back();
}

void Reports::swap(Reports& other) noexcept {
    gerr_.swap(other.gerr_);
    reported_.swap(other.reported_);
}

void Reports::clear() {
    gerr_.clear();
    reported_.clear();
}

void LeastOf::grow(std::int64_t id) {
    // A block at least twice as large as the ids set and the new one span (at least 64), with
    // them in its middle: ids added at one end and taken away at the other move the block along
    // instead of making it grow.
    std::vector<std::int64_t> old_leaves(tree_.begin() + static_cast<std::ptrdiff_t>(size_), tree_.end());
    const std::int64_t old_base = base_;
    std::int64_t lo = id, hi = id + 1;
    for (std::size_t k = 0; k < old_leaves.size(); ++k) {
        if (old_leaves[k] == kNone) continue;
        lo = std::min(lo, old_base + sz(k));
        hi = std::max(hi, old_base + sz(k) + 1);
    }
    std::size_t size = 64;
    while (sz(size) < 2 * (hi - lo)) size *= 2;
    size_ = size;
    base_ = lo - (sz(size) - (hi - lo)) / 2;
    tree_.assign(2 * size_, kNone);
    for (std::size_t k = 0; k < old_leaves.size(); ++k) {
        if (old_leaves[k] != kNone) tree_[size_ + ix(old_base + sz(k) - base_)] = old_leaves[k];
    }
    for (std::size_t k = size_ - 1; k > 0; --k) tree_[k] = std::min(tree_[2 * k], tree_[2 * k + 1]);
}

void LeastOf::copy_from(const LeastOf& other) {
    std::size_t lo = other.size_, hi = other.size_;
    for (std::size_t k = 0; k < other.size_; ++k) {
        if (other.tree_[other.size_ + k] == kNone) continue;
        if (lo == other.size_) lo = k;
        hi = k + 1;
    }
    if (lo == hi) {
        clear();
        return;
    }
    std::size_t size = 64;
    while (size < hi - lo) size *= 2;
    size_ = size;
    base_ = other.base_ + sz(lo) - sz(size - (hi - lo)) / 2;
    tree_.assign(2 * size_, kNone);
    for (std::size_t k = lo; k < hi; ++k)
        tree_[size_ + ix(other.base_ + sz(k) - base_)] = other.tree_[other.size_ + k];
    for (std::size_t k = size_ - 1; k > 0; --k) tree_[k] = std::min(tree_[2 * k], tree_[2 * k + 1]);
}

void LeastOf::set(std::int64_t id, std::int64_t value) {
    if (size_ == 0 || id < base_ || id >= base_ + sz(size_)) {
        if (value == kNone) return;
        grow(id);
    }
    std::size_t k = size_ + ix(id - base_);
    tree_[k] = value;
    // Up to where the least of a half stays what it was: above that nothing changes.
    for (k /= 2; k > 0; k /= 2) {
        const std::int64_t least = std::min(tree_[2 * k], tree_[2 * k + 1]);
        if (tree_[k] == least) break;
        tree_[k] = least;
    }
}

std::int64_t LeastOf::least(std::int64_t from, std::int64_t to) const {
    if (size_ == 0) return kNone;
    from = std::max(from, base_);
    to = std::min(to, base_ + sz(size_));
    std::int64_t best = kNone;
    if (from >= to) return best;
    for (std::size_t l = size_ + ix(from - base_), r = size_ + ix(to - base_); l < r; l /= 2, r /= 2) {
        if (l & 1) best = std::min(best, tree_[l++]);
        if (r & 1) best = std::min(best, tree_[--r]);
    }
    return best;
}

std::int64_t LeastOf::first_at_most(std::int64_t from, std::int64_t to, std::int64_t bound) const {
    if (size_ == 0) return to;
    const std::int64_t lo = std::max(from, base_), hi = std::min(to, base_ + sz(size_));
    if (lo >= hi) return to;
    // The nodes that cover lo..hi-1: those met from the left come in order, those met from the
    // right in the reverse order. The first whose least is at most the bound holds the id; it is
    // found going down, the left half first.
    std::size_t left[64], right[64];
    std::size_t nl = 0, nr = 0;
    for (std::size_t l = size_ + ix(lo - base_), r = size_ + ix(hi - base_); l < r; l /= 2, r /= 2) {
        if (l & 1) left[nl++] = l++;
        if (r & 1) right[nr++] = --r;
    }
    const auto down = [&](std::size_t k) {
        while (k < size_) k = tree_[2 * k] <= bound ? 2 * k : 2 * k + 1;
        return base_ + sz(k - size_);
    };
    for (std::size_t a = 0; a < nl; ++a) {
        if (tree_[left[a]] <= bound) return down(left[a]);
    }
    for (std::size_t a = nr; a > 0; --a) {
        if (tree_[right[a - 1]] <= bound) return down(right[a - 1]);
    }
    return to;
}

void LeastOf::clear() {
    tree_.clear();
    size_ = 0;
    base_ = 0;
}

std::int64_t KeptReduction::Stage::results_from(std::size_t k) const {
    // The ids set are those of the steps kept: from the first, with one output offset for them
    // all, the least of them all.
    const std::int64_t from = first_id_ + sz(k), to = first_id_ + sz(steps_.size());
    if (k == 0 && (to <= split_ || from >= split_)) {
        const std::int64_t least = results_at_.least_of_all();
        return least == LeastOf::kNone ? LeastOf::kNone : least + off_of(from);
    }
    return results_between(k, steps_.size());
}

std::int64_t KeptReduction::Stage::results_from(std::size_t k, Cursor& cursor) const {
    // The first result of the steps from t on is that of the steps from t + 1 on, unless step t's
    // result begins there or before it: from the one found last, over the steps passed since.
    std::size_t t = cursor.from_step;
    if (t <= k) {
        while (t < k && result_at(t) > cursor.results_from) ++t;
    }
    if (t != k) cursor.results_from = results_from(k);
    cursor.from_step = k;
    if constexpr (kCheckContracts) {
        check(cursor.results_from == results_from(k), "kept reduction",
              "the first result of the steps from a state on, followed through a run");
    }
    return cursor.results_from;
}

// A state of the new run that is a state of the old one, and how far the old run goes on.
struct KeptReduction::Stage::Resync {
    std::size_t first_step = 0;    // the first old step after the state
    std::size_t end_step = 0;      // the old steps first_step .. end_step - 1 are taken over
    std::int64_t window = 0;       // old output index: the old run goes on to read from here (or 0)
    std::int64_t state_length = 0; // the old output length at the state
    std::int64_t kept_end = 0;     // the old output up to here is what the stretch leaves
    std::int64_t input_end = 0;    // the old input index where the stretch ends
    bool to_the_end = false;       // the stretch is the rest of the run
    std::string state_rest;        // the state's output at the stretch's end, from kept_end on
    std::int64_t met_at = 0;       // the new input index of the state
    // Met under signs: the new output is the old one with a run of signs before it (where the old
    // run's later steps read the start of the text). The old steps first_step .. under_end - 1
    // write after the start and read nothing of the signs: they are taken over, moved right by
    // under_shift. From the state before old step under_end (at old input index under_input, its
    // new output under_state) the new run goes on afresh until it meets the old one again.
    // The signs stand at new output index under_at (0: in front of the whole old output; 1: after
    // the old output's first character, which the new one begins with too): the steps taken over
    // write after it, and what they kept is cut to begin there.
    bool under_signs = false;
    std::size_t under_end = 0;
    std::int64_t under_shift = 0, under_input = 0, under_at = 0;
    std::string under_state;
};

std::size_t KeptReduction::Stage::first_step_from(std::int64_t at) const {
    std::size_t a = 0, b = steps_.size();
    while (a < b) {
        const std::size_t mid = (a + b) / 2;
        if (op(mid) < at)
            a = mid + 1;
        else
            b = mid;
    }
    return a;
}

std::int64_t KeptReduction::Stage::least_between(const LeastOf& places, std::size_t a, std::size_t b) const {
    // The ids below split_ hold their places less front_off_, the others less out_off_.
    const std::int64_t from = first_id_ + sz(a), to = first_id_ + sz(b);
    std::int64_t best = LeastOf::kNone;
    if (from < std::min(to, split_)) {
        const std::int64_t front = places.least(from, std::min(to, split_));
        if (front != LeastOf::kNone) best = front + front_off_;
    }
    if (std::max(from, split_) < to) {
        const std::int64_t back = places.least(std::max(from, split_), to);
        if (back != LeastOf::kNone) best = std::min(best, back + out_off_);
    }
    return best;
}

std::int64_t KeptReduction::Stage::results_between(std::size_t a, std::size_t b) const {
    return least_between(results_at_, a, b);
}

std::size_t KeptReduction::Stage::first_at_most(const LeastOf& places, std::size_t a, std::size_t b,
                                                std::int64_t at) const {
    // The ids below split_ hold their places less front_off_, the others less out_off_.
    const std::int64_t from = first_id_ + sz(a), to = first_id_ + sz(b);
    const std::int64_t mid = std::clamp(split_, from, to);
    if (from < mid) {
        const std::int64_t id = places.first_at_most(from, mid, at - front_off_);
        if (id < mid) return ix(id - first_id_);
    }
    if (mid < to) {
        const std::int64_t id = places.first_at_most(mid, to, at - out_off_);
        if (id < to) return ix(id - first_id_);
    }
    return b;
}

std::size_t KeptReduction::Stage::first_result_at_most(std::size_t a, std::int64_t at) const {
    return first_at_most(results_at_, a, steps_.size(), at);
}

std::int64_t KeptReduction::Stage::held_between(std::size_t a, std::size_t b) const {
    return least_between(held_at_, a, b);
}

template <class Out>
bool KeptReduction::Stage::meets(std::string_view in, const SharedPart& c, const Out& out, std::int64_t i,
                                 Cursor& cursor, Resync& r, bool* under_signs) const {
    const std::int64_t at = i - c.new_at + c.old_at; // the same place in the old input
    if (at < 1 || (at < c.old_at && !c.from_start) || at > c.old_at + c.length) return false;
    const std::int64_t hi = c.to_end ? kNever : c.old_at + c.length - 1; // the old run may read below hi
    const std::size_t n = steps_.size();

    // The first old step at or after the state: the states come in order, the first is looked up
    // and the others are found from the one before.
    std::size_t q = cursor.step;
    if (q == kUnset) q = first_step_from(at);
    while (q < n && op(q) < at) ++q;
    cursor.step = q;
    const bool has_last = q > 0;
    if (has_last && end(q - 1) > at) return false; // inside the right operand of an old step

    // The old output at a state after step `last` (or after none) at input index j: the character
    // before what the step kept of what it wrote (as the output holds it, unless a later step wrote
    // over it), what it kept, then input characters copied. -1 where that does not tell it.
    auto old_char = [&](std::size_t last, bool with_last, std::int64_t j, std::int64_t pos) -> int {
        const std::int64_t from = with_last ? readable_from(last) : -1;
        if (pos < 0 || pos < from) return -1;
        if (pos == from) {
            // The output holds it still unless a later step wrote over it.
            if (last + 1 < n && results_from(last + 1) <= pos) return -1;
            return static_cast<unsigned char>(out_[ix(pos)]);
        }
        const std::int64_t k = pos - (from + 1);
        if (with_last && k < sz(steps_[last].written.size()))
            return static_cast<unsigned char>(steps_[last].written[ix(k)]);
        const std::int64_t copied = with_last ? end(last) + (k - sz(steps_[last].written.size())) : k;
        if ((copied < c.old_at && !c.from_start) || copied < 0 || copied >= j) return -1;
        return static_cast<unsigned char>(in[ix(copied - c.old_at + c.new_at)]);
    };
    auto old_length = [&](std::size_t last, bool with_last, std::int64_t j) {
        return with_last ? readable_from(last) + 1 + sz(steps_[last].written.size()) + (j - end(last)) : j;
    };

    // What the old run goes on to read of its output: from the character before the first result
    // its later steps wrote, that character only as to whether it is a digit. A character that no
    // operator reads into an operand and the start of the text are alike there.
    const std::int64_t length_at = old_length(q - 1, has_last, at);
    const std::int64_t first_read = q < n ? std::min(results_from(q, cursor) - 1, length_at) : length_at;
    std::int64_t window = first_read;
    if (first_read < length_at) {
        const std::int64_t exact = length_at - first_read - 1; // the characters after the first read
        if (exact > sz(out.size())) return false;
        const std::int64_t mine = sz(out.size()) - exact - 1; // the new run's character there (-1: none)
        const int theirs = first_read >= 0 ? old_char(q - 1, has_last, at, first_read) : -1;
        const bool mine_stops = mine < 0 || !operand_char(out[ix(mine)]);
        const bool theirs_stops = first_read < 0 || (theirs >= 0 && !operand_char(static_cast<char>(theirs)));
        if (mine_stops && theirs_stops) {
            window = first_read + 1; // from here on the outputs are the same
        } else if (mine < 0 || first_read < 0 || theirs != static_cast<unsigned char>(out[ix(mine)])) {
            // The old run's later steps read the start of its output, where the new output has a
            // sign: the new text may have a longer run of signs in front.
            if constexpr (std::is_convertible_v<const Out&, std::string_view>) {
                if (under_signs != nullptr && !*under_signs && first_read < 0 && mine >= 0 &&
                    txt::is_sign(out[ix(mine)]))
                    return meets_under_signs(in, c, out, i, q, at, hi, r, *under_signs);
            }
            return false;
        }
    }
    const std::int64_t window0 = std::max<std::int64_t>(window, 0);
    const std::int64_t len = length_at - window0;
    if (len > sz(out.size())) return false;
    // From the right: a result that differs differs in its last digits.
    for (std::int64_t k = 1; k <= len; ++k) {
        if (old_char(q - 1, has_last, at, length_at - k) !=
            static_cast<unsigned char>(out[out.size() - ix(k)]))
            return false;
    }

    // The stretch: the old steps whose reads stay below hi.
    std::size_t stretch_end = q;
    for (std::size_t a = q, b = n; a < b;) {
        const std::size_t mid = (a + b) / 2;
        if (end(mid) < hi) {
            stretch_end = mid + 1;
            a = mid + 1;
        } else {
            b = mid;
        }
    }
    const bool any_kept = stretch_end > q;
    const bool has_last2 = any_kept || has_last;
    const std::size_t last2 = any_kept ? stretch_end - 1 : q - 1;
    r = Resync{};
    r.first_step = q;
    r.end_step = stretch_end;
    r.met_at = i;
    r.window = window0;
    r.state_length = length_at;
    if (c.to_end && stretch_end >= n) {
        r.to_the_end = true;
        r.kept_end = sz(out_.size());
        return true;
    }
    const std::int64_t input_end = std::min(stretch_end < n ? op(stretch_end) : kNever, hi);
    if (input_end <= at) return false;
    const std::int64_t length_end = old_length(last2, has_last2, input_end);
    // The old output is taken up to where the steps after the stretch rewrote it (from the window
    // on at the least; those steps go, and their part of the input is run over again); the rest of
    // the state at the stretch's end is made from its last step and the input.
    const std::int64_t kept_end =
        std::max(stretch_end < n ? std::min(results_from(stretch_end), length_end) : length_end, window0);
    if (kept_end > sz(out_.size())) return false;
    for (std::int64_t pos = kept_end; pos < length_end; ++pos) {
        const int ch = old_char(last2, has_last2, input_end, pos);
        if (ch < 0) return false;
        r.state_rest += static_cast<char>(ch);
    }
    r.kept_end = kept_end;
    r.input_end = input_end;
    return true;
}

bool KeptReduction::Stage::meets_under_signs(std::string_view in, const SharedPart& c, std::string_view out,
                                             std::int64_t i, std::size_t q, std::int64_t at, std::int64_t hi,
                                             Resync& r, bool& tried) const {
    // The new output is the whole old output at the state (what step q - 1 wrote, from the start,
    // and the input copied since) with a run of signs put in: in front of it (p = 0), or after its
    // first character, a sign (p = 1). The old steps that write after place p stop their scans at a
    // character of the old output from p on and read nothing below it: they are the new run's steps
    // too, moved right by the signs. The first that writes at p or before may read the signs; the
    // new run goes on from the state before it, which is rebuilt from what the step before it
    // wrote. Looked at once a run; the cheap tests first.
    const std::size_t n = steps_.size();
    const bool has_last = q > 0;
    const std::int64_t d_in = c.new_at - c.old_at;
    const std::int64_t copied_from = has_last ? end(q - 1) : 0;
    if ((has_last && readable_from(q - 1) >= 0) ||
        (copied_from < c.old_at && !c.from_start && copied_from < at))
        return false;
    const std::size_t written = has_last ? steps_[q - 1].written.size() : 0;
    const std::int64_t length_at = sz(written) + (at - copied_from);
    if (length_at >= sz(out.size())) return false;
    tried = true;
    const std::int64_t shift = sz(out.size()) - length_at;
    const std::string_view mine = out.substr(ix(shift));
    const std::string_view copied = in.substr(ix(copied_from + d_in), ix(at - copied_from));
    // The old steps taken over when the signs stand after the old output's first p characters:
    // from q up to the first that writes at place p or before it (e), which must read shared input
    // only, be made again from a state of a bounded length, and follow a step that holds its
    // output from p at the latest.
    std::size_t e = n;
    std::int64_t input_e = 0, copied_e = 0, held_e = 0;
    const auto stretch_for = [&](std::int64_t p) {
        e = first_result_at_most(q, p);
        if constexpr (kCheckContracts) {
            check((e == q || results_between(q, e) > p) && (e >= n || results_between(e, e + 1) <= p),
                  "kept reduction", "the first step that writes at the signs of the output");
        }
        if (e == q || e >= n) return false;
        if (end(e - 1) >= hi) return false; // the steps taken over read shared input only
        input_e = std::min(op(e), hi);
        copied_e = end(e - 1);
        held_e = readable_from(e - 1) + 1; // step e - 1 holds its output from here on
        return !(input_e <= at || (p > 0 && held_e < 0) || held_e > p ||
                 (copied_e < c.old_at && !c.from_start && copied_e < input_e) ||
                 std::max<std::int64_t>(held_e, 0) + sz(steps_[e - 1].written.size()) + (input_e - copied_e) >
                     tuning::kUnderSignsState);
    };
    // In front: the old output ends the new one.
    std::int64_t p = 0;
    bool found = stretch_for(0) && (!has_last || steps_[q - 1].written.equals(mine.substr(0, written))) &&
                 mine.substr(written) == copied;
    if (!found) {
        // After the first character: both outputs begin with the same sign, the new one has only
        // signs after it up to the old output's second character, from which on it is the old
        // output (compared a block at a time: the run of signs may be long).
        const char old_first = written > 0 ? steps_[q - 1].written[0] : copied.empty() ? '\0' : copied[0];
        if (out[0] != old_first || !txt::is_sign(old_first)) return false;
        for (std::int64_t k = 1; k <= shift; ++k) {
            if (!txt::is_sign(out[ix(k)])) return false;
        }
        if (!stretch_for(1)) return false;
        thread_local std::string old_out;
        old_out.clear();
        if (has_last) steps_[q - 1].written.append_to(old_out);
        old_out.append(copied);
        if (std::string_view(old_out).substr(1) != out.substr(ix(1 + shift))) return false;
        p = 1;
    }
    r = Resync{};
    r.under_signs = true;
    r.first_step = q;
    r.under_end = e;
    r.met_at = i;
    r.under_shift = shift;
    r.under_input = input_e;
    r.under_at = p;
    // The state before old step e: the old output there is the new one's first held_e characters
    // (no step taken over writes below p), what step e - 1 wrote and the input copied since; the
    // signs stand after its first p characters.
    if (p == 0) {
        r.under_state.assign(out.substr(0, ix(shift)));
        r.under_state += steps_[e - 1].written.str();
    } else {
        const std::string last = steps_[e - 1].written.str();
        r.under_state.assign(out.substr(0, ix(held_e)));
        r.under_state.append(last, 0, ix(p - held_e));
        r.under_state += out.substr(ix(p), ix(shift));
        r.under_state.append(last, ix(p - held_e));
    }
    r.under_state += in.substr(ix(copied_e + d_in), ix(input_e - copied_e));
    return true;
}

void KeptReduction::Stage::push_front(Step&& s) {
    s.op -= in_off_;
    s.end -= in_off_;
    s.readable_from -= off_of(first_id_ - 1);
    s.result_at -= off_of(first_id_ - 1);
    --first_id_;
    reports_.push_front(first_id_, s.gerr, s.reported);
    results_at_.set(first_id_, s.result_at);
    if (held_kept_) held_at_.set(first_id_, s.readable_from);
    steps_.push_front(std::move(s));
}

void KeptReduction::Stage::push_back(Step&& s) {
    s.op -= in_off_;
    s.end -= in_off_;
    s.readable_from -= off_of(first_id_ + sz(steps_.size()));
    s.result_at -= off_of(first_id_ + sz(steps_.size()));
    reports_.push_back(first_id_ + sz(steps_.size()), s.gerr, s.reported);
    results_at_.set(first_id_ + sz(steps_.size()), s.result_at);
    if (held_kept_) held_at_.set(first_id_ + sz(steps_.size()), s.readable_from);
    steps_.push_back(std::move(s));
}

void KeptReduction::Stage::pop_front() {
    reports_.pop_front(first_id_);
    results_at_.unset(first_id_);
    if (held_kept_) held_at_.unset(first_id_);
    ++first_id_;
    steps_.pop_front();
}

void KeptReduction::Stage::pop_back() {
    reports_.pop_back(first_id_ + sz(steps_.size()) - 1);
    results_at_.unset(first_id_ + sz(steps_.size()) - 1);
    if (held_kept_) held_at_.unset(first_id_ + sz(steps_.size()) - 1);
    steps_.pop_back();
}

void KeptReduction::Stage::restart(std::string_view out, std::vector<Step>& steps) {
    out_.assign(out);
    steps_.clear();
    reports_.clear();
    results_at_.clear();
    held_at_.clear();
    held_kept_ = false;
    in_off_ = out_off_ = front_off_ = first_id_ = 0;
    split_ = INT64_MIN;
    for (auto& s : steps) push_back(std::move(s));
    trim_between(0, steps_.size());
}

void KeptReduction::Stage::trim(std::size_t k, std::int64_t later) {
    if constexpr (kCheckContracts) {
        check(later == (k + 1 < steps_.size() ? results_from(k + 1) : LeastOf::kNone), "kept reduction",
              "the first result of the steps after a step trimmed");
    }
    Step& s = steps_[k];
    const std::int64_t from = std::min(result_at(k), later) - 1;
    if (from <= readable_from(k)) return;
    s.written.drop_front(ix(from - readable_from(k)));
    s.readable_from = from - off_at(k);
    if (held_kept_) held_at_.set(first_id_ + sz(k), s.readable_from);
}

void KeptReduction::Stage::trim_again(std::size_t a, std::size_t b, std::int64_t gone) {
    // A step keeps what it wrote back to the first result of the steps after it. Those that went
    // may have begun a result lower than any step after it does now; what the step kept below the
    // first result of the steps after it now was not compared when the runs last met, and may not
    // be the output of this text. Where the steps after a step now begin a result no higher than
    // `gone`, it was trimmed as far as it is to be, and so were the steps before it.
    if (gone == LeastOf::kNone) return;
    // The first result of the steps from k on, from the last: trimming changes no result.
    std::int64_t later = b < steps_.size() ? results_from(b) : LeastOf::kNone;
    for (std::size_t k = b; k > a; --k) {
        const std::int64_t from_here = std::min(result_at(k - 1), later);
        if (from_here <= gone) return;
        trim(k - 1, later);
        later = from_here;
    }
}

void KeptReduction::Stage::trim_between(std::size_t a, std::size_t b) {
    // The first result of the steps after each, from the last: trimming changes no result.
    std::int64_t later = b < steps_.size() ? results_from(b) : LeastOf::kNone;
    for (std::size_t k = b; k > a; --k) {
        trim(k - 1, later);
        later = std::min(result_at(k - 1), later);
    }
}

void KeptReduction::Stage::restore(std::size_t k, std::int64_t from_off, std::int64_t to_off) {
    Step& s = steps_[k];
    s.readable_from += from_off - to_off;
    s.result_at += from_off - to_off;
    results_at_.set(first_id_ + sz(k), s.result_at);
    if (held_kept_) held_at_.set(first_id_ + sz(k), s.readable_from);
}

SharedPart KeptReduction::Stage::advance(std::string_view in, const SharedPart& c, char OPER, STRFUNC FUNC,
                                         std::size_t& work, std::size_t copied) {
    // Scratch kept between calls, so that they do not allocate again.
    std::vector<Step>& fresh = scratch_steps_;
    fresh.clear();
    std::string& pre = scratch_output_;
    pre.clear();
    Resync r;
    bool met = false;
    // The new output is the input's first held_from characters, then pre.
    std::size_t held_from = 0;
    // Where the old output stops being a copy of its input (its first result), with a copied front.
    std::int64_t old_first = 0;
    if (c.any) {
        // The new run may meet the old one from the first state of the shared part on that is a
        // state of the old run (the old run began at its second character).
        const auto entry = ix(std::max({c.new_at, c.new_at - c.old_at + 1, std::int64_t{1}}));
        Cursor cursor;
        if (copied > 1 && copied < entry) {
            // Run from there on the copy: the run from the start would only copy them (it stops
            // at no state before the entry). A meeting under signs is not tried: it takes the
            // output as one text.
            if constexpr (kCheckContracts) {
                check(in.substr(1, copied - 1).find(OPER) == std::string_view::npos, "kept reduction",
                      "an operator in the front a class is said to copy");
            }
            old_first = std::min(results_from(0), sz(out_.size()));
            CopiedFront out(in.substr(0, copied), pre);
            met = run(
                out, in, copied, entry, OPER, FUNC, fresh,
                [&](const CopiedFront& o, std::size_t i) {
                    return meets(in, c, o, sz(i), cursor, r, nullptr);
                },
                &memo_);
            held_from = out.front_size();
        } else {
            pre.push_back(in[0]); // the first character is never an operator
            bool under_signs = false;
            met = run(
                pre, in, 1, entry, OPER, FUNC, fresh,
                [&](const std::string& o, std::size_t i) {
                    return meets(in, c, o, sz(i), cursor, r, &under_signs);
                },
                &memo_);
        }
    } else {
        pre.push_back(in[0]);
        run(pre, in, 1, kUnset, OPER, FUNC, fresh, ToTheEnd{}, &memo_);
    }
    if (!met) {
        work += in.size();
        if (held_from > 0) pre.insert(0, in.substr(0, held_from));
        restart(pre, fresh);
        return {};
    }
    if (r.under_signs) return advance_under_signs(in, c, OPER, FUNC, work, r);
    work += ix(r.met_at) + (r.to_the_end ? 0 : in.size() - ix(r.input_end + c.new_at - c.old_at));

    // The new output is the output up to the state; its last state_length - window characters are
    // the old output from the window on, which the stretch goes on to rewrite as it did.
    const std::int64_t head = sz(held_from + pre.size()) - (r.state_length - r.window);
    const std::int64_t d_in = c.new_at - c.old_at, d_out = head - r.window;
    out_.replace_back(out_.size() - ix(r.kept_end), r.state_rest);
    if (held_from == 0) {
        out_.replace_front(ix(r.window), std::string_view(pre).substr(0, ix(head)));
    } else {
        // Both outputs begin with a copy of the same input characters, up to their first results
        // (the copied front holds none of the new run's): only what follows is put in.
        std::int64_t same = std::min({sz(held_from), old_first, r.window, head});
        for (const auto& f : fresh) same = std::min(same, f.result_at);
        same = std::max<std::int64_t>(same, 0);
        const std::int64_t held_at = sz(held_from);
        std::string_view put;
        if (same >= held_at) {
            put = std::string_view(pre).substr(ix(same - held_at), ix(head - same));
        } else {
            std::string& joined = scratch_joined_;
            joined.assign(in.substr(ix(same), ix(std::min(head, held_at) - same)));
            if (head > held_at) joined.append(std::string_view(pre).substr(0, ix(head - held_at)));
            put = joined;
        }
        out_.replace(ix(same), ix(r.window - same), put);
    }
    // Where the first result of the old steps after the stretch began: the steps of the stretch
    // were trimmed to it.
    const std::int64_t gone = results_between(r.end_step, steps_.size());
    while (steps_.size() > r.end_step) pop_back();
    for (std::size_t k = 0; k < r.first_step; ++k) pop_front();
    in_off_ += d_in;
    out_off_ += d_out;
    front_off_ += d_out;
    const std::size_t fresh_steps = fresh.size();
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) push_front(std::move(*it));
    // The run over inputs that are the same from the start is the same: so are the outputs.
    const SharedPart next = after_stretch(in, r, head, d_in, c.from_start && head == r.window, OPER, FUNC);
    trim_again(fresh_steps, fresh_steps + (r.end_step - r.first_step),
               gone == LeastOf::kNone ? gone : gone + d_out);
    trim_between(0, fresh_steps);
    return next;
}

std::int64_t KeptReduction::Stage::copied_tail() const {
    if (steps_.empty()) return sz(out_.size());
    const std::size_t k = steps_.size() - 1;
    return sz(out_.size()) - (readable_from(k) + 1 + sz(steps_[k].written.size()));
}

SharedParts KeptReduction::Stage::advance(std::string_view in, const SharedParts& c, char OPER, STRFUNC FUNC,
                                          std::size_t& work) {
    if (c.start < 1 && !c.rest.any) {
        advance(in, SharedPart{}, OPER, FUNC, work);
        return {};
    }
    // How many of the kept operators lie in each shared part: the run takes over the steps of one
    // of them, and runs over the other afresh.
    const std::size_t n = steps_.size();
    const std::size_t before = first_step_from(c.start);
    const std::size_t after = c.rest.any ? n - first_step_from(c.rest.old_at) : 0;
    const std::int64_t rest_copied = sz(in.size()) - c.start; // what the run over the rest goes over
    bool by_start = c.start >= 1;
    if (by_start && c.rest.any) by_start = before != after ? before > after : rest_copied <= c.rest.new_at;

    // What the old output shows at its ends: a copy of the input before the first result and after
    // the last one.
    const std::int64_t old_size = sz(out_.size());
    const std::int64_t old_tail = copied_tail();
    const std::int64_t old_first = n > 0 ? std::min(results_from(0), old_size) : old_size;
    // Characters only copied count as a character run over for every tuning::kCopied of them.
    const std::size_t work_before = work;
    const auto discount = [&](std::size_t copied) {
        const std::size_t gone = std::min(work - work_before, copied);
        work -= gone - gone / tuning::kCopied;
    };
    SharedParts next;
    if (by_start) {
        SharedPart start;
        start.any = true;
        start.length = c.start;
        start.from_start = true;
        const SharedPart got = advance(in, start, OPER, FUNC, work);
        if (got.any && got.from_start) next.start = got.new_at + got.length;
        // Both outputs end with a copy of their inputs' ends after their last results, and the
        // inputs end alike for as long as the rest goes on to their ends.
        if (c.rest.any && c.rest.to_end) {
            const std::int64_t m = std::min({old_tail, copied_tail(), c.rest.length});
            if (m > 0) next.rest = {true, sz(out_.size()) - m, old_size - m, m, true, false};
            // With no operator there, the run over the rest only copied its end.
            if (after == 0) discount(ix(c.rest.length));
        }
    } else {
        SharedPart rest = c.rest;
        rest.from_start = false;
        // With no kept operator in the common start, the class has none there but maybe at its
        // last character, which may have been the last of the old input (never an operator): the
        // run only copies the characters before it, and the output keeps its copy as it stands.
        next.rest = advance(in, rest, OPER, FUNC, work, before == 0 && c.start > 1 ? ix(c.start) - 1 : 0);
        // Both outputs begin with a copy of their inputs up to their first results.
        const std::int64_t new_first =
            steps_.empty() ? sz(out_.size()) : std::min(results_from(0), sz(out_.size()));
        next.start = std::max<std::int64_t>(0, std::min({c.start, old_first, new_first}));
        // With no operator there, the run over the start only copied it.
        if (before == 0) discount(ix(c.start));
    }
    return next;
}

// What the new input shares with the old one after a stretch taken over (the old output up to
// r.kept_end, read on from r.window), and the rest of the run afresh when the stretch does not end
// it: what the rest rewrites of the stretch's output is not shared any more.
SharedPart KeptReduction::Stage::after_stretch(std::string_view in, const Resync& r, std::int64_t head,
                                               std::int64_t d_in, bool from_start, char OPER, STRFUNC FUNC) {
    SharedPart next;
    next.any = true;
    next.new_at = head;
    next.old_at = r.window;
    next.length = r.kept_end - r.window;
    next.to_end = r.to_the_end;
    next.from_start = from_start;
    if (r.to_the_end) return next;
    std::vector<Step>& rest = scratch_steps_;
    rest.clear();
    run(out_, in, ix(r.input_end + d_in), kUnset, OPER, FUNC, rest, ToTheEnd{}, &memo_);
    std::int64_t shared_end = head + next.length;
    for (const auto& s : rest) shared_end = std::min(shared_end, s.result_at);
    next.length = std::max<std::int64_t>(shared_end - head, 0);
    if (shared_end < head) next.from_start = false;
    for (auto& s : rest) push_back(std::move(s));
    trim_between(steps_.size() - rest.size(), steps_.size());
    return next;
}

SharedPart KeptReduction::Stage::advance_under_signs(std::string_view in, const SharedPart& c, char OPER,
                                                     STRFUNC FUNC, std::size_t& work, const Resync& r) {
    std::vector<Step>& fresh = scratch_steps_; // the new steps before the state where the runs met
    const std::int64_t d_in = c.new_at - c.old_at;
    const std::size_t q = r.first_step, e = r.under_end;
    // The steps taken over hold what they wrote from place under_at of the old output on at the
    // most: below it the new output differs (the signs stand there). They and the later steps read
    // nothing below it. Those that hold more are found by the least place held (mostly the last
    // one before old step e alone, whose later steps read back to the start).
    if (r.under_at > 0 && !held_kept_) {
        // Kept from the first such meeting on: other runs never look at it.
        for (std::size_t k = 0; k < steps_.size(); ++k)
            held_at_.set(first_id_ + sz(k), steps_[k].readable_from);
        held_kept_ = true;
    }
    // Each step cut holds from under_at on, so the next is looked for after it (one descent each).
    for (std::size_t a = r.under_at > 0 ? first_at_most(held_at_, q, e, r.under_at - 2) : e; a < e;
         a = first_at_most(held_at_, a + 1, e, r.under_at - 2)) {
        const std::int64_t below = r.under_at - (readable_from(a) + 1);
        if constexpr (kCheckContracts)
            check(below > 0 && result_at(a) > r.under_at, "kept reduction",
                  "a step taken over under signs writes at them");
        steps_[a].written.drop_front(ix(below));
        steps_[a].readable_from += below;
        held_at_.set(first_id_ + sz(a), steps_[a].readable_from);
    }
    if constexpr (kCheckContracts) {
        check(results_between(q, e) > r.under_at && (r.under_at == 0 || held_between(q, e) + 1 >= r.under_at),
              "kept reduction", "the steps taken over under signs reach below them");
    }
    // From the state before old step e the new run goes on afresh until it meets the old one.
    std::string& out = scratch_under_;
    out.assign(r.under_state);
    std::vector<Step>& between = scratch_between_;
    between.clear();
    Resync r2;
    Cursor cursor;
    const auto start = ix(r.under_input + d_in);
    const bool met = run(
        out, in, start, start, OPER, FUNC, between,
        [&](const std::string& o, std::size_t i) { return meets(in, c, o, sz(i), cursor, r2, nullptr); },
        &memo_);
    // The new steps between the two states stand for the old ones there, one for one: every
    // operator character of the shared input is a step of both runs. They are put in their place
    // when neither they nor those old ones report anything (the reports are kept by step id in
    // order, changed only at their ends).
    bool in_place = met && !r2.under_signs && r2.first_step >= e && between.size() == r2.first_step - e;
    for (std::size_t k = e; in_place && k < r2.first_step; ++k)
        in_place = steps_[k].gerr == 0 && steps_[k].reported == 0;
    for (std::size_t t = 0; in_place && t < between.size(); ++t)
        in_place = between[t].gerr == 0 && between[t].reported == 0;
    if (!in_place) {
        // All of it afresh from the steps: the new ones, the old ones taken over, and the rest of
        // the run.
        if (met) run(out, in, ix(r2.met_at), kUnset, OPER, FUNC, between, ToTheEnd{}, &memo_);
        std::vector<Step> all;
        all.reserve(fresh.size() + (e - q) + between.size());
        for (auto& st : fresh) all.push_back(std::move(st));
        for (std::size_t k = q; k < e; ++k) {
            Step st = steps_[k];
            st.op = op(k) + d_in;
            st.end = end(k) + d_in;
            st.readable_from = readable_from(k) + r.under_shift;
            st.result_at = result_at(k) + r.under_shift;
            all.push_back(std::move(st));
        }
        for (auto& st : between) all.push_back(std::move(st));
        work += in.size();
        restart(out, all);
        return {};
    }
    const std::size_t q2 = r2.first_step;
    // Where the first result of the old steps after each stretch began: the steps of the stretch
    // were trimmed to it (the first stretch moves by under_shift, the second by d_out).
    const std::int64_t gone_first = results_between(e, steps_.size());
    const std::int64_t gone_second = results_between(r2.end_step, steps_.size());
    work +=
        ix(r.met_at) + (ix(r2.met_at) - start) + (r2.to_the_end ? 0 : in.size() - ix(r2.input_end + d_in));

    // The output as where the runs met the second time (see advance).
    const std::int64_t head = sz(out.size()) - (r2.state_length - r2.window);
    const std::int64_t d_out = head - r2.window;
    out_.replace_back(out_.size() - ix(r2.kept_end), r2.state_rest);
    out_.replace_front(ix(r2.window), std::string_view(out).substr(0, ix(head)));

    // The old steps q .. e - 1 move right by under_shift, those from q2 on by d_out: the ones below
    // the split keep their places less the front offset, the others less the back offset. Only the
    // steps that cross from one to the other are kept anew.
    const std::int64_t old_front = front_off_, old_back = out_off_, old_split = split_;
    const std::int64_t split = first_id_ + sz(e);
    const auto index_of = [&](std::int64_t id) {
        return id <= first_id_ ? 0 : ix(std::min(id - first_id_, sz(steps_.size())));
    };
    for (std::size_t k = std::max(q, index_of(old_split)); k < e; ++k) restore(k, old_back, old_front);
    for (std::size_t k = q2; k < std::min(r2.end_step, index_of(old_split)); ++k)
        restore(k, old_front, old_back);
    split_ = split;
    front_off_ = old_front + r.under_shift;
    out_off_ = old_back + d_out;
    in_off_ += d_in;
    for (std::size_t t = 0; t < between.size(); ++t) {
        const std::size_t k = e + t;
        Step st = std::move(between[t]);
        st.op -= in_off_;
        st.end -= in_off_;
        st.readable_from -= off_at(k);
        st.result_at -= off_at(k);
        results_at_.set(first_id_ + sz(k), st.result_at);
        if (held_kept_) held_at_.set(first_id_ + sz(k), st.readable_from);
        steps_[k] = std::move(st);
    }
    while (steps_.size() > r2.end_step) pop_back();
    for (std::size_t k = 0; k < q; ++k) pop_front();
    const std::size_t fresh_steps = fresh.size();
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) push_front(std::move(*it));

    const SharedPart next = after_stretch(in, r2, head, d_in, false, OPER, FUNC);
    trim_between(0, fresh_steps);
    const std::size_t between_at = fresh_steps + (e - q);
    trim_between(between_at, between_at + (q2 - e));
    const std::size_t second_at = between_at + (q2 - e);
    trim_again(second_at, second_at + (r2.end_step - q2),
               gone_second == LeastOf::kNone ? gone_second : gone_second + d_out);
    trim_again(fresh_steps, between_at,
               gone_first == LeastOf::kNone ? gone_first : gone_first + r.under_shift);
    return next;
}

void KeptReduction::Sum::Reading::pop_front() {
    reports.pop_front(first_id);
    ++first_id;
    terms.pop_front();
}

void KeptReduction::Sum::Reading::pop_back() {
    reports.pop_back(first_id + sz(terms.size()) - 1);
    terms.pop_back();
}

void KeptReduction::Sum::Reading::push_front(const Term& t) {
    --first_id;
    reports.push_front(first_id, t.gerr, t.reported);
    terms.push_front(t);
}

void KeptReduction::Sum::Reading::push_back(const Term& t) {
    reports.push_back(first_id + sz(terms.size()), t.gerr, t.reported);
    terms.push_back(t);
}

Outcome KeptReduction::Sum::run(std::string_view in, const SharedPart& c, std::size_t& work) {
    // A term of a kept reading holds for the new text where it lies in the shared part and reads
    // only there (the first term only when the texts are the same from the start).
    if (!c.any) {
        in_use_ = 0;
        off_ = 0;
    } else {
        const std::int64_t hi = c.to_end ? kNever : c.old_at + c.length - 1;
        for (std::size_t k = 0; k < in_use_; ++k) {
            Reading& r = readings_[k];
            auto& ts = r.terms;
            while (!ts.empty() &&
                   !(ts.front().at + off_ < 0 ? c.from_start : ts.front().at + off_ >= c.old_at))
                r.pop_front();
            while (!ts.empty() && !(ts.back().next + off_ < hi)) r.pop_back();
        }
        // The readings left empty go behind the others, keeping their blocks.
        std::size_t live = 0;
        for (std::size_t k = 0; k < in_use_; ++k) {
            if (readings_[k].terms.empty()) continue;
            if (k != live) readings_[live].swap(readings_[k]);
            ++live;
        }
        in_use_ = live;
        off_ += c.new_at - c.old_at;
    }

    const std::int64_t n = sz(in.size());
    Outcome o;
    // The terms read before coming to a kept reading, and after it (kept between calls, so that
    // they do not allocate again).
    std::vector<Term>& before = scratch_before_;
    std::vector<Term>& after = scratch_after_;
    before.clear();
    after.clear();
    std::int64_t at = -1; // the character before the literal of the next term
    std::size_t met = kUnset, met_at = 0;
    for (;;) {
        if (met == kUnset) {
            // Does a term of a kept reading start here?
            for (std::size_t k = 0; k < in_use_ && met == kUnset; ++k) {
                const auto& ts = readings_[k].terms;
                std::size_t a = 0, b = ts.size();
                while (a < b) {
                    const std::size_t mid = (a + b) / 2;
                    if (ts[mid].at + off_ < at)
                        a = mid + 1;
                    else
                        b = mid;
                }
                if (a < ts.size() && ts[a].at + off_ == at) {
                    met = k;
                    met_at = a;
                }
            }
            if (met != kUnset) {
                // It goes on as that reading went, to its end.
                const Reading& r = readings_[met];
                const std::int64_t id = r.first_id + sz(met_at);
                if (const auto g = r.reports.last_gerr_from(id)) o.gerr = g;
                if (const auto rep = r.reports.last_reported_from(id)) o.reported = rep;
                if (r.terms.back().unreadable) {
                    o.result = false;
                    break;
                }
                at = r.terms.back().next + off_;
                if (at > n - 2) {
                    o.result = true;
                    break;
                }
                continue;
            }
        }
        const std::int64_t next = scan::forw(in, static_cast<int>(n), static_cast<int>(at) + 2) - 1;
        const std::int64_t from = std::max<std::int64_t>(at, 0);
        ++work;
        xxxx::GERR = xxxx::reported_error = 0;
        double value = 0.0;
        const bool read = parse_real(in.substr(ix(from), ix(next - from)), value);
        const Term t{at - off_, next - off_, xxxx::GERR, xxxx::reported_error, !read};
        (met == kUnset ? before : after).push_back(t);
        if (t.gerr != 0) o.gerr = t.gerr;
        if (t.reported != 0) o.reported = t.reported;
        if (!read) {
            o.result = false;
            break;
        }
        at = next;
        if (at > n - 2) {
            o.result = true;
            break;
        }
    }

    // The reading that came to a kept one goes on with it; one that did not is kept beside them,
    // in place of the one used longest ago when they are as many as are kept. It becomes the
    // first (the readings are swapped into place: moving one would allocate).
    std::size_t used = met;
    if (met == kUnset) {
        if (in_use_ < tuning::kReadings) {
            if (readings_.size() == in_use_) readings_.emplace_back();
            ++in_use_;
        }
        used = in_use_ - 1;
        readings_[used].clear();
    }
    Reading& r = readings_[used];
    for (std::size_t k = 0; k < met_at; ++k) r.pop_front();
    for (auto it = before.rbegin(); it != before.rend(); ++it) r.push_front(*it);
    for (const auto& t : after) r.push_back(t);
    for (std::size_t k = used; k > 0; --k) readings_[k].swap(readings_[k - 1]);
    return o;
}

void KeptReduction::Sum::Reading::clear() {
    terms.clear();
    first_id = 0;
    reports.clear();
}

void KeptReduction::Sum::Reading::swap(Reading& other) noexcept {
    terms.swap(other.terms);
    std::swap(first_id, other.first_id);
    reports.swap(other.reports);
}

Outcome KeptReduction::reduce(std::string_view head, std::size_t from, std::size_t length,
                              std::string_view tail) {
    // What each step reports is told apart by clearing the error numbers before it; the status
    // is put back after them all.
    const StatusAside quiet;
    if constexpr (kCheckContracts) {
        check(length == 0 || (holds_ && from + length <= text_.size()), "kept reduction",
              "the part kept lies outside the kept text");
    }
    SharedPart c;
    if (holds_ && length > 0) {
        c.any = true;
        c.new_at = sz(head.size());
        c.old_at = sz(from);
        c.length = sz(length);
        c.to_end = tail.empty() && from + length == text_.size();
        c.from_start = head.empty() && from == 0;
        text_.replace_back(text_.size() - (from + length), tail);
        text_.replace_front(from, head);
    } else {
        std::string all(head);
        all += tail;
        text_.assign(all);
    }
    work_ = 0;
    number_text();
    if constexpr (kCheckContracts) check_text();
    c = stages_[0].advance(text_.view(), c, '^', YIX, work_);
    c = stages_[1].advance(stages_[0].output(), c, '/', DIV_P, work_);
    c = stages_[2].advance(stages_[1].output(), c, '*', MULT, work_);
    return outcome_of(sum_.run(stages_[2].output(), c, work_));
}

Outcome KeptReduction::reduce_insert(std::size_t at, std::string_view inserted) {
    const StatusAside quiet;
    if constexpr (kCheckContracts) {
        check(holds_ && at > 0 && at < text_.size(), "kept reduction",
              "the insertion point lies outside the kept text");
    }
    SharedParts c;
    c.start = sz(at);
    c.rest = {true, sz(at + inserted.size()), sz(at), sz(text_.size() - at), true, false};
    text_.insert(at, inserted);
    work_ = 0;
    number_text();
    if constexpr (kCheckContracts) check_text();
    const bool check_parts = kCheckContracts && affordable(calls_ + 1, text_.size());
    const char ops[] = {'^', '/', '*'};
    const STRFUNC funcs[] = {YIX, DIV_P, MULT};
    std::string old_out;
    for (int s = 0; s < 3; ++s) {
        if (check_parts) old_out = stages_[s].output();
        c = stages_[s].advance(s == 0 ? text_.view() : stages_[s - 1].output(), c, ops[s], funcs[s], work_);
        if (check_parts) check_shared(old_out, stages_[s].output(), c);
    }
    // The summation goes on as it read the start (or else the rest).
    SharedPart read = c.rest;
    if (c.start > 0) {
        read = SharedPart{};
        read.any = true;
        read.length = c.start;
        read.from_start = true;
    }
    return outcome_of(sum_.run(stages_[2].output(), read, work_));
}

void KeptReduction::number_text() {
    // Numbered across all the kept reductions of the thread: a reduction that now stands where
    // another stood, or a copy of one, tells its text apart by the number alone.
    static thread_local std::size_t reductions = 0;
    generation_ = ++reductions;
}

void KeptReduction::check_text() const {
    const std::string_view v = text_.view();
    check(!v.empty() && v.front() != ' ' && v.back() != ' ', "kept reduction",
          "the text is empty or not trimmed");
    if (affordable(calls_ + 1, v.size())) {
        for (char ch : v)
            check(LEGAL_CHARS(ch), "kept reduction", "the text holds a character the reduction refuses");
    }
}

Outcome KeptReduction::outcome_of(const Outcome& sum) {
    Outcome o = sum;
    for (int s = 2; s >= 0; --s) {
        if (o.gerr == 0) o.gerr = stages_[s].reports().last_gerr();
        if (o.reported == 0) o.reported = stages_[s].reports().last_reported();
    }
    holds_ = true;
    if constexpr (kCheckContracts) check_outcome(o);
    return o;
}

bool KeptReduction::begins_with_overflowing_chain(std::size_t max_steps) const {
    if (!holds_ || stages_[0].steps() != 0) return false;
    // With no "^" operator, the "*" class runs over the "/" class's output, which is the text
    // itself up to where the first "/" result begins; the chain and the operator after it are
    // checked to end there (below), so the text is read for them.
    const std::string_view text = text_.view();
    const std::size_t star = text.substr(0, 14).find('*');
    if (star == std::string_view::npos || star == 0) return false;
    bool nonzero = false;
    for (std::size_t i = 0; i < star; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        nonzero = nonzero || text[i] != '0';
    }
    const Stage& s = stages_[2];
    if (!nonzero || !s.output().starts_with("+Inf")) return false;
    // The chain: steps 0..k-1, each at the start of the output, right after the one before.
    std::size_t k = 0;
    for (; k < s.steps() && k < max_steps && s.step_result_at(k) == 0; ++k) {
        if (s.step_op(k) != (k == 0 ? sz(star) : s.step_end(k - 1))) return false;
        const std::int64_t right = s.step_op(k) + 1;
        if (right < sz(text.size()) && text[ix(right)] == '-') return false;
    }
    // No step after the chain writes at the start of the output, so the last of the chain wrote
    // the "+Inf" the output begins with; the next step follows right after it (its left operand is
    // nothing, read as 0).
    if (k == 0 || k >= s.steps() || s.first_result_from(k) <= 0 || s.step_op(k) != s.step_end(k - 1))
        return false;
    // The "/" class writes and reads nothing before the character before its first result: when
    // that result begins at or after the end of the next operator's right operand, the "/"
    // operators take nothing from the chain's part of the text, which stands in the "*" class's
    // input as it is in the text.
    const Stage& d = stages_[1];
    if (d.steps() != 0 && d.first_result_from(0) < s.step_end(k)) return false;
    // The right operand of the operator that overflowed is finite (a text may read as infinity):
    // 0 times it is 0 for a chain that overflowed before.
    const StatusAside quiet;
    double right = 0;
    const auto at = ix(s.step_op(k - 1) + 1);
    return parse_real(text.substr(at, ix(s.step_end(k - 1)) - at), right) && std::isfinite(right);
}

std::optional<std::uint64_t> KeptReduction::begins_with_division_by_zero(std::size_t max_steps) const {
    if (!holds_ || stages_[0].steps() != 0) return std::nullopt;
    // With no "^" operator, the "/" class runs over the text itself.
    const std::string_view text = text_.view();
    const std::size_t slash = text.substr(0, 14).find('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    std::uint64_t first = 0;
    for (std::size_t i = 0; i < slash; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        first = first * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    // The chain: steps 0..k, each at the start of the output (so each step before k wrote a finite
    // value), right after the one before, up to the first whose divisor reads as 0 or is refused
    // (and counts as 0).
    const Stage& s = stages_[1];
    const StatusAside quiet;
    for (std::size_t k = 0; k < s.steps() && k < max_steps && s.step_result_at(k) == 0; ++k) {
        if (s.step_op(k) != (k == 0 ? sz(slash) : s.step_end(k - 1))) return std::nullopt;
        const auto at = ix(s.step_op(k) + 1);
        double right = 0;
        if (!parse_real(text.substr(at, ix(s.step_end(k)) - at), right) || right == 0) return first;
    }
    return std::nullopt;
}

void KeptReduction::check_outcome(const Outcome& o) {
    if (!affordable(++calls_, text_.size())) return;
    const StatusAside quiet(StatusAside::Numbers::cleared);
    const bool result = SIMPLE_OPERATION(std::string(text_.view())).has_value();
    if (result != o.result || xxxx::GERR != o.gerr || xxxx::reported_error != o.reported) {
        contract_failed("kept reduction", "'" + std::string(text_.view().substr(0, 200)) + "' reduces to " +
                                              (result ? "a result" : "no result") + " with errors " +
                                              std::to_string(xxxx::GERR) + ", " +
                                              std::to_string(xxxx::reported_error) +
                                              "; kept: " + (o.result ? "a result" : "no result") + " with " +
                                              std::to_string(o.gerr) + ", " + std::to_string(o.reported));
    }
    const std::string why = differs_from_fresh();
    if (!why.empty()) contract_failed("kept runs", why);
}

std::string KeptReduction::Stage::differs_from_fresh(std::string_view in, char OPER, STRFUNC FUNC) const {
    const StatusAside quiet;
    std::vector<Step> fresh;
    std::string out;
    out.push_back(in[0]);
    run(out, in, 1, kUnset, OPER, FUNC, fresh, ToTheEnd{});
    std::string why;
    if (out != out_.view())
        why = "output '" + out + "', kept '" + std::string(out_.view()) + "'";
    else if (fresh.size() != steps_.size())
        why = std::to_string(fresh.size()) + " steps, kept " + std::to_string(steps_.size());
    for (std::size_t k = 0; why.empty() && k < fresh.size(); ++k) {
        const Step& f = fresh[k];
        // A kept step holds of what it wrote the part that it and the later steps read: a part of
        // what it wrote back to the run of signs in front of its result.
        const std::string w = steps_[k].written.str(), fw = f.written.str();
        const bool written_part =
            readable_from(k) >= f.readable_from && w.size() <= fw.size() && fw.ends_with(w) &&
            readable_from(k) + 1 + sz(w.size()) == f.readable_from + 1 + sz(f.written.size());
        const std::int64_t id = first_id_ + sz(k);
        if (held_kept_ && held_at_.least(id, id + 1) != steps_[k].readable_from) {
            why = "step " + std::to_string(k) + ": the place held is not the one kept by id";
            break;
        }
        if (f.op != op(k) || f.end != end(k) || !written_part || f.result_at != result_at(k) ||
            f.gerr != steps_[k].gerr || f.reported != steps_[k].reported) {
            why = "step " + std::to_string(k) + " at " + std::to_string(f.op) + ".." + std::to_string(f.end) +
                  " from " + std::to_string(f.readable_from) + " '" + std::string(fw) + "', kept at " +
                  std::to_string(op(k)) + ".." + std::to_string(end(k)) + " from " +
                  std::to_string(readable_from(k)) + " '" + std::string(w) + "'";
        }
    }
    return why;
}

std::string KeptReduction::differs_from_fresh() const {
    const std::string_view in[] = {text_.view(), stages_[0].output(), stages_[1].output()};
    const char ops[] = {'^', '/', '*'};
    const STRFUNC funcs[] = {YIX, DIV_P, MULT};
    for (int s = 0; s < 3; ++s) {
        if (in[s].empty()) continue;
        std::string why = stages_[s].differs_from_fresh(in[s], ops[s], funcs[s]);
        if (!why.empty()) return "class " + std::string(1, ops[s]) + ": " + why;
    }
    return {};
}

void KeptReduction::put_status(const Outcome& o) {
    if (o.gerr != 0) xxxx::GERR = o.gerr;
    if (o.reported != 0) {
        xxxx::reported_error = o.reported;
        xxxx::FEJL = xxxx::error_message(o.reported);
        xxxx::ERR_OCC = true;
    }
}

} // namespace Rlib::fast
