// SPDX-License-Identifier: GPL-3.0-or-later
// One operator class over a text, as DOOPER runs it, recording what each operator did: the text
// left of the scan is `out` (what the class has written so far), the text right of it is still
// the input. Each operator takes the literal that ends `out` and the literal that follows it in
// the input, and the literal of its result ends `out` again.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Rlib.hpp"
#include "fast/tuning.hpp"
#include "rlib_scan.hpp"

namespace Rlib::fast {

// What a step wrote that later steps read: a literal and the signs before it, so mostly short
// enough to be held in place (a step that allocated was a large part of its cost). It is small, as
// the kept steps of a long text are many. A run of one sign in front is held as its length: the
// steps of a product chain after a long run of signs each write the run again, one sign shorter.
class StepText {
  public:
    StepText() = default;
    explicit StepText(std::string_view s) { assign(s); }
    // `signs` times the sign `sign`, then s.
    StepText(char sign, std::size_t signs, std::string_view s) {
        assign(s);
        sign_ = sign;
        signs_ = static_cast<std::uint16_t>(signs);
    }
    StepText(const StepText& other) { copy(other); }
    StepText& operator=(const StepText& other) {
        if (this != &other) copy(other);
        return *this;
    }
    // A text moved from is empty.
    StepText(StepText&& other) noexcept { take(other); }
    StepText& operator=(StepText&& other) noexcept {
        if (this != &other) take(other);
        return *this;
    }
    ~StepText() = default;

    // The longest run of one sign held as its length.
    static constexpr std::size_t kLongestRun = UINT16_MAX;

    std::size_t size() const { return signs_ + size_; }
    char operator[](std::size_t k) const { return k < signs_ ? sign_ : rest()[k - signs_]; }
    // Takes away the first n characters.
    void drop_front(std::size_t n) {
        if (n <= signs_) {
            signs_ = static_cast<std::uint16_t>(signs_ - n);
            return;
        }
        n -= signs_;
        signs_ = 0;
        assign(rest().substr(n));
    }
    std::string str() const { return std::string(signs_, sign_).append(rest()); }
    void append_to(std::string& s) const { s.append(signs_, sign_).append(rest()); }
    // Whether s is this text (a long run of signs is compared a block at a time).
    bool equals(std::string_view s) const {
        if (s.size() != size()) return false;
        static constexpr std::size_t kBlock = 64;
        static const std::string plus(kBlock, '+'), minus(kBlock, '-');
        const char* block = sign_ == '+' ? plus.data() : minus.data();
        for (std::size_t k = 0; k < signs_; k += kBlock) {
            if (std::memcmp(s.data() + k, block, std::min(kBlock, signs_ - k)) != 0) return false;
        }
        return s.substr(signs_) == rest();
    }

  private:
    std::string_view rest() const { return {size_ <= kInPlace ? in_place_ : long_.get(), size_}; }
    void assign(std::string_view s) {
        if (s.size() <= kInPlace) {
            if (!s.empty()) std::memmove(in_place_, s.data(), s.size());
            long_.reset();
        } else {
            auto copy = std::make_unique_for_overwrite<char[]>(s.size());
            std::memcpy(copy.get(), s.data(), s.size());
            long_ = std::move(copy);
        }
        size_ = static_cast<std::uint32_t>(s.size());
        signs_ = 0;
    }
    void copy(const StepText& other) {
        assign(other.rest());
        sign_ = other.sign_;
        signs_ = other.signs_;
    }
    void take(StepText& other) noexcept {
        size_ = other.size_;
        signs_ = other.signs_;
        sign_ = other.sign_;
        if (size_ <= kInPlace && size_ > 0) std::memcpy(in_place_, other.in_place_, size_);
        long_ = std::move(other.long_);
        other.size_ = 0;
        other.signs_ = 0;
    }

    static constexpr std::size_t kInPlace = 25;
    std::uint32_t size_ = 0;
    std::uint16_t signs_ = 0;
    char sign_ = '+';
    char in_place_[kInPlace];
    std::unique_ptr<char[]> long_; // a text longer than kInPlace
};

// What one operator did. Input and output indices count from 0.
struct Step {
    std::int64_t op;  // input index of the operator
    std::int64_t end; // input index just past its right operand
    // Output index of the first character that later operators may still read: the character
    // before the run of signs in front of the result (-1: they may read from the start), or a sign
    // of that run where it is longer than the later operators can read back. Later operators only
    // look at whether that character is a digit, and it stays as it is in the output.
    std::int64_t readable_from;
    StepText written;       // the output after readable_from to the end of the result
    std::int64_t result_at; // output index where the result begins: the output before it is as it was
    // What the operator left in the status: the last error number set, and the last error
    // reported with its message (0 for none).
    std::uint16_t gerr;
    std::uint16_t reported;
};

// The last few operators of a class, by the texts of their operands. What an operator writes and
// reports depends only on those texts (the status is cleared before each), and reading two
// literals and writing one is most of its cost; runs over repeated units meet the same operands
// again and again. Operands longer than a literal are not kept.
class OperatorMemo {
  public:
    struct Entry {
        std::uint8_t left_length = 0, right_length = 0, result_length = 0;
        char left[kRealLiteralSize], right[kRealLiteralSize], result[kRealLiteralSize];
        std::uint16_t gerr = 0, reported = 0;
    };
    const Entry* find(std::string_view left, std::string_view right) const {
        for (std::size_t k = 0; k < used_; ++k) {
            const Entry& e = entries_[k];
            if (e.left_length == left.size() && e.right_length == right.size() &&
                left.compare(0, left.size(), e.left, e.left_length) == 0 &&
                right.compare(0, right.size(), e.right, e.right_length) == 0)
                return &e;
        }
        return nullptr;
    }
    static bool keeps(std::string_view left, std::string_view right) {
        return left.size() <= kRealLiteralSize && right.size() <= kRealLiteralSize;
    }
    // In place of the one kept longest ago when all are used.
    void add(std::string_view left, std::string_view right, std::string_view result, std::uint16_t gerr,
             std::uint16_t reported) {
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        used_ = std::max(used_, next_ == 0 ? entries_.size() : next_);
        e.left_length = static_cast<std::uint8_t>(left.size());
        e.right_length = static_cast<std::uint8_t>(right.size());
        e.result_length = static_cast<std::uint8_t>(result.size());
        std::memcpy(e.left, left.data(), left.size());
        std::memcpy(e.right, right.data(), right.size());
        std::memcpy(e.result, result.data(), result.size());
        e.gerr = gerr;
        e.reported = reported;
    }

  private:
    std::array<Entry, tuning::kOperatorsRemembered> entries_;
    std::size_t used_ = 0, next_ = 0;
};

inline std::string_view whole(const std::string& s) {
    return s;
}
inline std::string_view whole(const txt::EndsText& s) {
    return s.view();
}
// The output from index k to its end, as one view (valid until the output changes).
template <class Out> std::string_view view_from(Out& out, std::size_t k) {
    return whole(out).substr(k);
}

// The run of one sign found last before a result in a run of a class: out[from, to) is `sign`
// repeated, and whole when the character before it is no sign (or it begins the output).
struct SignRun {
    bool known = false;
    std::size_t from = 0, to = 0;
    char sign = '+';
    bool whole = false;
};

// Walks back from out[first - 1], a sign, over the run of signs before it, no lower than
// `lowest`; returns where it stopped and notes the run when it is of one sign. Out of line: most
// results have no sign before them.
[[gnu::noinline]] inline std::size_t walk_signs(std::string_view out, std::size_t first, std::size_t lowest,
                                                SignRun& signs) {
    std::size_t j = first;
    // A long run of one sign, eight characters at a time.
    std::uint64_t eight = 0;
    std::memset(&eight, out[first - 1], sizeof eight);
    for (std::uint64_t w = 0; j >= lowest + 8; j -= 8) {
        std::memcpy(&w, out.data() + j - 8, sizeof w);
        if (w != eight) break;
    }
    bool one_sign = true;
    while (j > lowest && txt::is_sign(out[j - 1])) {
        one_sign = one_sign && out[j - 1] == out[first - 1];
        --j;
    }
    signs = {one_sign, j, first, out[j], j == 0 || !txt::is_sign(out[j - 1])};
    return j;
}

// Runs the class from input index i (at least 1: the first character is never an operator) with
// `out` holding the text left of it, and appends each operator to `steps`. The error numbers are
// cleared before each operator so that what it reports can be told; the caller puts the status
// back. at_state(out, i) may end the run (it returns true) at the states from input index `entry`
// on where the run can first meet another run over the same input: the first such state, and the
// state after each operator (between operators both runs copy the same characters, so they meet
// there only if they met before). Returns whether at_state ended the run. With a memo, operators
// whose operands it holds are not computed again.
template <class Out, class AtState>
bool run(Out& out, std::string_view in, std::size_t i, std::size_t entry, char OPER, STRFUNC FUNC,
         std::vector<Step>& steps, AtState&& at_state, OperatorMemo* memo = nullptr) {
    const std::size_t n = in.size();
    // The run of one sign found last before a result. Each step rewrites the output only from
    // where its left operand begins, so what lies below that stays known; a product chain that
    // takes one sign of a long run into each left operand then walks over the run once, not at
    // every step.
    SignRun signs;
    if (i >= entry && at_state(out, i)) return true;
    while (i + 1 < n) { // the last character is never an operator
        if (in[i] != OPER) {
            // The characters up to the next operator are copied, or up to the entry state when
            // it comes first (the search goes no further: the run may end there).
            const std::size_t limit = i < entry && entry < n - 1 ? entry : n - 1;
            const std::size_t stop = std::min(in.substr(0, limit).find(OPER, i), limit);
            out.append(in.substr(i, stop - i));
            i = stop;
            if (i == entry && at_state(out, i)) return true;
            continue;
        }
        const int ISTART = scan::back(out, static_cast<int>(out.size())) + 1;
        const auto e =
            static_cast<std::size_t>(scan::forw(in, static_cast<int>(n), static_cast<int>(i) + 2) - 1);
        xxxx::GERR = xxxx::reported_error = 0;
        const auto first = static_cast<std::size_t>(ISTART - 1);
        const std::string_view left = view_from(out, first), right = in.substr(i + 1, e - (i + 1));
        char IBU[kRealLiteralSize + 1];
        std::size_t length = 0;
        const OperatorMemo::Entry* known =
            memo != nullptr && OperatorMemo::keeps(left, right) ? memo->find(left, right) : nullptr;
        if (known != nullptr) {
            length = known->result_length;
            std::memcpy(IBU + 1, known->result, length);
            xxxx::GERR = known->gerr;
            xxxx::reported_error = known->reported;
        } else {
            length = apply_operator(left, right, FUNC, IBU + 1);
            if (memo != nullptr && OperatorMemo::keeps(left, right))
                memo->add(left, right, std::string_view(IBU + 1, length), xxxx::GERR, xxxx::reported_error);
        }
        const char* result = IBU + 1;
        // The left operand took the sign in front of it: a non-negative result must stay
        // separated from the digits before it.
        if (TAL_SET(IBU[1]) && first > 0 && TAL_SET(out[first - 1])) {
            IBU[0] = '+';
            result = IBU;
            ++length;
        }
        out.resize(first);
        out.append(std::string_view(result, length));
        // A later operator reads the result from its end: over it, and over a sign in front of it
        // when it begins with a digit; a non-negative result it makes then stands where that sign
        // stood, and the next one may take the sign in front of that. So later operators may read
        // back over the run of signs in front of the result, one sign each, and look at the
        // character before it. Each takes one input character at least: a longer run is read
        // back no further than the input left allows.
        const std::size_t readable_signs = n - e + 2;
        const std::size_t lowest = first - std::min(first, readable_signs); // the walk goes no lower
        std::size_t j = first;
        if (signs.known && signs.from <= first && first <= signs.to &&
            (signs.whole || lowest >= signs.from)) {
            // In the run found before an earlier result of this run: the output below that
            // result is as it was then.
            j = std::max(lowest, signs.from);
            signs.to = first;
        } else if (j > lowest && txt::is_sign(out[j - 1])) {
            // Over the output from the character below the lowest the walk reaches.
            const std::size_t below = lowest > 0 ? lowest - 1 : 0;
            j = walk_signs(view_from(out, below), first - below, lowest - below, signs) + below;
            signs.from += below;
            signs.to += below;
        } else {
            signs.known = false;
        }
        const std::int64_t from = j > 0 ? static_cast<std::int64_t>(j) - 1 : -1;
        steps.push_back({static_cast<std::int64_t>(i), static_cast<std::int64_t>(e), from,
                         signs.known && first - j <= StepText::kLongestRun
                             ? StepText(signs.sign, first - j, view_from(out, first))
                             : StepText(view_from(out, j)),
                         static_cast<std::int64_t>(first), xxxx::GERR, xxxx::reported_error});
        i = e;
        if (i >= entry && at_state(out, i)) return true;
    }
    if (i < n) out.append(in.substr(i));
    return false;
}

} // namespace Rlib::fast

namespace Rlib::fast {

// A run that no state ends.
struct ToTheEnd {
    template <class Out> bool operator()(const Out&, std::size_t) const { return false; }
};

} // namespace Rlib::fast

namespace Rlib::fast {

// Whether an operator may read the character into its left operand: a character that is none of
// these only stops the scan for the operand, and is looked at only to tell that it is no digit, as
// the start of the text is.
inline bool operand_char(char c) {
    return TAL_SET(c) || txt::is_sign(c) || c == 'E' || c == 'e' || c == '.' || c == ',';
}

} // namespace Rlib::fast
