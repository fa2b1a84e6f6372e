// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.hpp"

#include <algorithm>
#include <cstring>

namespace txt {

std::string slice(std::string_view s, long first, long count) {
    return std::string(slice_view(s, first, count));
}

// The gap starts empty at the end of the text, so the first insertion has to make room through
// reserve_gap.
GapText::GapText(std::string_view s) : buf_(s), gap_begin_(s.size()), gap_end_(s.size()) {}

void GapText::assign(std::string_view s) {
    buf_.assign(s);
    gap_begin_ = gap_end_ = s.size();
}

// Positions count from 1 over the text without the gap. Left of the gap, position p is buffer
// index p - 1; right of it the gap's size is added. `from` is cut to size(), so a start past the
// end searches the whole text.
long GapText::find_back(char c, long from) const {
    from = std::min<long>(from, size());
    if (from < 1) return 0;
    const std::string_view b(buf_);
    const auto last = static_cast<std::size_t>(from - 1); // the index of position `from`
    if (last >= gap_begin_) {                             // right of the gap first
        // i counts from gap_end_, which holds logical index gap_begin_. With "abcd", the gap after
        // "ab" and from = 4, a 'd' is found at i = 1 and gives position 2 + 1 + 1 = 4.
        const std::size_t i = b.substr(gap_end_, last - gap_begin_ + 1).rfind(c);
        if (i != std::string_view::npos) return static_cast<long>(gap_begin_ + i) + 1;
    }
    const std::size_t i = b.substr(0, std::min(last + 1, gap_begin_)).rfind(c);
    return i == std::string_view::npos ? 0 : static_cast<long>(i) + 1;
}

long GapText::find_forw(char c, long from) const {
    if (from < 1) from = 1;
    const long n = size();
    if (from > n) return n + 1;
    const std::string_view b(buf_);
    const auto first = static_cast<std::size_t>(from - 1); // the index of position `from`
    if (first < gap_begin_) {                              // left of the gap first
        const std::size_t i = b.substr(first, gap_begin_ - first).find(c);
        if (i != std::string_view::npos) return static_cast<long>(first + i) + 1;
    }
    // A start right of the gap passes over the characters between the gap and it; a search that
    // began on the left goes on directly behind the gap.
    const std::size_t skip = first > gap_begin_ ? first - gap_begin_ : 0;
    const std::size_t i = b.substr(gap_end_ + skip).find(c);
    return i == std::string_view::npos ? n + 1 : static_cast<long>(gap_begin_ + skip + i) + 1;
}

void GapText::copy_to(std::string& out) const {
    out.assign(buf_, 0, gap_begin_);
    out.append(buf_, gap_end_);
}

// Only the characters between the old and the new place move, and the gap keeps its size. Source
// and target can overlap when the distance exceeds the gap, hence memmove.
void GapText::move_gap(std::size_t to) {
    std::size_t gap = gap_end_ - gap_begin_;
    if (to < gap_begin_) {
        std::size_t n = gap_begin_ - to;
        std::memmove(&buf_[to + gap], &buf_[to], n);
    } else if (to > gap_begin_) {
        std::size_t n = to - gap_begin_;
        std::memmove(&buf_[gap_begin_], &buf_[gap_end_], n);
    }
    gap_begin_ = to;
    gap_end_ = to + gap;
}

void GapText::reserve_gap(std::size_t need) {
    std::size_t gap = gap_end_ - gap_begin_;
    if (gap >= need) return;
    std::size_t tail = buf_.size() - gap_end_;
    // Growing by at least half the buffer plus 64 keeps repeated insertions from each moving the
    // tail: a full buffer of 100 that needs 3 grows by 114.
    std::size_t grow = std::max(need - gap, buf_.size() / 2 + 64);
    buf_.resize(buf_.size() + grow);
    if (tail > 0) std::memmove(&buf_[gap_end_ + grow], &buf_[gap_end_], tail);
    gap_end_ += grow;
}

// With the gap brought to `first`, deletion only widens it, and the deleted characters count as
// room for ins. In "12+34", replace(3, 3, "-") needs no growth. A `first` of size() + 1 appends.
// ins must not point into this text, whose characters move or are reallocated before the copy.
void GapText::replace(int first, int last, std::string_view ins) {
    int n = size();
    first = std::clamp(first, 1, n + 1);
    last = std::min(last, n);
    move_gap(static_cast<std::size_t>(first - 1));
    if (last >= first) gap_end_ += static_cast<std::size_t>(last - first + 1);
    reserve_gap(ins.size());
    if (!ins.empty()) std::memcpy(&buf_[gap_begin_], ins.data(), ins.size());
    gap_begin_ += ins.size();
}

std::string GapText::slice(long first, long count) const {
    if (first < 1) {
        // Positions before 1 use up their share of the count: slice(-1, 4) returns positions 1 and
        // 2.
        count -= 1 - first;
        first = 1;
    }
    long n = size();
    if (count <= 0 || first > n) return {};
    count = std::min(count, n - first + 1);
    std::string out;
    out.reserve(static_cast<std::size_t>(count));
    auto from = static_cast<std::size_t>(first - 1);
    auto to = from + static_cast<std::size_t>(count); // logical [from, to)
    if (from < gap_begin_) out.append(buf_, from, std::min(to, gap_begin_) - from);
    if (to > gap_begin_) {
        std::size_t a = std::max(from, gap_begin_);
        out.append(buf_, a + (gap_end_ - gap_begin_), to - a);
    }
    return out;
}

std::string_view GapText::view(long first, long last, std::string& scratch) const {
    if (first < 1) first = 1;
    if (last > size()) last = size();
    if (last < first) return {};
    const auto from = static_cast<std::size_t>(first - 1), to = static_cast<std::size_t>(last);
    if (to <= gap_begin_) return std::string_view(buf_).substr(from, to - from);
    if (from >= gap_begin_) return std::string_view(buf_).substr(from + (gap_end_ - gap_begin_), to - from);
    // The range straddles the gap, so the result points into scratch, which must outlive it and
    // stay unchanged.
    scratch = span(first, last);
    return scratch;
}

std::string_view GapText::gather(long first, long last) {
    if (first < 1) first = 1;
    if (last > size()) last = size();
    if (last < first) return {};
    const auto from = static_cast<std::size_t>(first - 1), to = static_cast<std::size_t>(last);
    // The gap moves over the fewer characters: for positions 3 to 10 with gap_begin_ 4, that is 2
    // to the left rather than 6 to the right.
    if (from < gap_begin_ && to > gap_begin_) move_gap(gap_begin_ - from <= to - gap_begin_ ? from : to);
    std::string scratch; // not used: the gap is outside now
    return view(first, last, scratch);
}

std::string GapText::str() const {
    std::string out;
    out.reserve(static_cast<std::size_t>(size()));
    copy_to(out);
    return out;
}

void EndsText::assign(std::string_view s) {
    // The empty text starts mid-block, leaving room at both ends for later edits.
    begin_ = end_ = buf_.size() / 2;
    replace_back(0, s);
}

// Only the live characters are copied, and begin_ and end_ are set anew, so offsets and views
// taken before the call no longer hold.
void EndsText::regrow(std::size_t front, std::size_t back) {
    const std::size_t n = size();
    std::vector<char> grown(front + n + back);
    std::copy(buf_.begin() + static_cast<std::ptrdiff_t>(begin_),
              buf_.begin() + static_cast<std::ptrdiff_t>(end_),
              grown.begin() + static_cast<std::ptrdiff_t>(front));
    buf_ = std::move(grown);
    begin_ = front;
    end_ = front + n;
}

void EndsText::replace_front(std::size_t n, std::string_view s) {
    // Dropping the n characters first lets their room be reused; n must not exceed size(). The new
    // front room includes the text's own size, so growth gets rarer as the text gets longer.
    begin_ += n;
    if (s.size() > begin_) regrow(s.size() + size() + 64, buf_.size() - end_);
    begin_ -= s.size();
    std::copy(s.begin(), s.end(), buf_.begin() + static_cast<std::ptrdiff_t>(begin_));
}

void EndsText::insert(std::size_t pos, std::string_view s) {
    replace(pos, 0, s);
}

void EndsText::replace(std::size_t pos, std::size_t n, std::string_view s) {
    // pos + n must not exceed size(), or this unsigned difference wraps.
    const std::size_t k = s.size(), after = size() - pos - n;
    if (pos < after) {
        // The characters before pos move by n - k.
        if (k > n + begin_) regrow(k + size() + 64, buf_.size() - end_);
        // Read after regrow, which changes begin_. Replacing 1 character at pos 1 of "abcdefgh"
        // with "XY" moves only the 'a', one place left.
        const std::size_t from = begin_;
        begin_ = begin_ + n - k;
        if (pos > 0) std::memmove(buf_.data() + begin_, buf_.data() + from, pos);
    } else {
        // The characters after pos + n move by k - n.
        if (k > n + (buf_.size() - end_)) regrow(begin_, k + size() + 64);
        const std::size_t from = begin_ + pos + n;
        if (after > 0) std::memmove(buf_.data() + begin_ + pos + k, buf_.data() + from, after);
        end_ = end_ + k - n;
    }
    if (k > 0) std::memcpy(buf_.data() + begin_ + pos, s.data(), k);
}

void EndsText::replace_back(std::size_t n, std::string_view s) {
    // The dropped characters become free room before the check below; n must not exceed size().
    end_ -= n;
    if (s.size() > buf_.size() - end_) regrow(begin_, s.size() + size() + 64);
    std::copy(s.begin(), s.end(), buf_.begin() + static_cast<std::ptrdiff_t>(end_));
    end_ += s.size();
}

} // namespace txt
