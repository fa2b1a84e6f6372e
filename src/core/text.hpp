// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers shared by the evaluator units: 1-based character access, fixed character sets,
// and the gap buffer that lets the rewriting passes splice in linear time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace txt {

// Position p (counted from 1) of a text; 0 outside 1..size. No character set of the evaluators
// holds the code 0, so an out-of-range read never matches a set, a sign or an operator.
inline char at(std::string_view s, long p) {
    return (p >= 1 && static_cast<std::size_t>(p) <= s.size()) ? s[static_cast<std::size_t>(p - 1)] : '\0';
}
inline int len(std::string_view s) {
    return static_cast<int>(s.size());
}

// The characters from position first (counted from 1) that are count long, cut at the end of the
// text; a start below 1 counts as 1.
std::string slice(std::string_view s, long first, long count);
// Positions first..last inclusive, empty when last < first.
inline std::string span(std::string_view s, long first, long last) {
    return slice(s, first, last - first + 1);
}
// The same characters as slice and span, as a view of s.
inline std::string_view slice_view(std::string_view s, long first, long count) {
    if (first < 1) {
        count -= 1 - first; // the characters before position 1 do not exist
        first = 1;
    }
    if (count <= 0 || static_cast<std::size_t>(first) > s.size()) return {};
    const auto from = static_cast<std::size_t>(first - 1);
    return s.substr(from, std::min(static_cast<std::size_t>(count), s.size() - from));
}
inline std::string_view span_view(std::string_view s, long first, long last) {
    return slice_view(s, first, last - first + 1);
}
// The text without its leading and trailing blanks (code 32 only), as a view of it.
inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// A fixed set of 8-bit characters.
class CharSet {
  public:
    constexpr explicit CharSet(std::string_view members) : has_{} {
        for (char c : members) has_[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool operator()(char c) const { return has_[static_cast<unsigned char>(c)]; }

  private:
    std::array<bool, 256> has_;
};

// Up to eight characters to look for in one scan: occurring(s) has bit k set when s holds the
// k-th of them.
class CharBits {
  public:
    constexpr explicit CharBits(std::string_view members) : bit_{} {
        for (std::size_t k = 0; k < members.size() && k < 8; ++k)
            bit_[static_cast<unsigned char>(members[k])] |= static_cast<unsigned char>(1U << k);
    }
    constexpr unsigned occurring(std::string_view s) const {
        unsigned bits = 0;
        for (char c : s) bits |= bit_[static_cast<unsigned char>(c)];
        return bits;
    }

  private:
    std::array<unsigned char, 256> bit_;
};

inline constexpr bool is_sign(char c) {
    return c == '+' || c == '-';
}

// A text with a movable gap: reads by position like a string, and a splice costs the distance
// the gap moves. The passes that rewrite an expression splice mostly left to right (or right to
// left, pass after pass), so a whole pass costs time linear in the text instead of quadratic.
class GapText {
  public:
    GapText() = default;
    explicit GapText(std::string_view s);
    // The text becomes s, in the room the buffer already has.
    void assign(std::string_view s);

    int size() const { return static_cast<int>(buf_.size() - (gap_end_ - gap_begin_)); }
    char at(long p) const {
        if (p < 1) return '\0';
        auto i = static_cast<std::size_t>(p - 1);
        if (i < gap_begin_) return buf_[i];
        i += gap_end_ - gap_begin_;
        return i < buf_.size() ? buf_[i] : '\0';
    }
    // Deletes positions first..last (nothing when last < first) and inserts ins at first.
    void replace(int first, int last, std::string_view ins);
    std::string slice(long first, long count) const;
    std::string span(long first, long last) const { return slice(first, last - first + 1); }
    // Positions first..last (cut to the text) as a view: of the buffer itself when the gap is
    // not inside them, else of a copy made in scratch. Valid until the next change.
    std::string_view view(long first, long last, std::string& scratch) const;
    // Positions first..last as a view of the buffer, moving the gap out of them to the nearer
    // end first. Valid until the next change.
    std::string_view gather(long first, long last);
    // The last position from 1 to `from` that holds c (0 when none does), and the first from
    // `from` on (size() + 1 when none does): a search of each side of the gap.
    long find_back(char c, long from) const;
    long find_forw(char c, long from) const;
    std::string str() const;
    void copy_to(std::string& out) const; // out becomes str(), in the room out already has

  private:
    void move_gap(std::size_t to);
    void reserve_gap(std::size_t need);

    std::string buf_;
    std::size_t gap_begin_ = 0;
    std::size_t gap_end_ = 0;
};

inline char at(const GapText& t, long p) {
    return t.at(p);
}
inline int len(const GapText& t) {
    return t.size();
}

// A text that is edited at its two ends: one block with room before and after it, so that
// replacing characters at either end costs only those characters, and the whole text reads as
// one view. Reads and writes like the std::string it stands in for.
class EndsText {
  public:
    EndsText() = default;

    std::size_t size() const { return end_ - begin_; }
    char operator[](std::size_t i) const { return buf_[begin_ + i]; }
    std::string_view view() const { return {buf_.data() + begin_, end_ - begin_}; }
    void assign(std::string_view s);
    // The first (last) n characters become s.
    void replace_front(std::size_t n, std::string_view s);
    void replace_back(std::size_t n, std::string_view s);
    // s goes in before character pos; the shorter side of the text moves to make room for it (s
    // must not be a part of this text).
    void insert(std::size_t pos, std::string_view s);
    // The n characters from pos on become s; the shorter side of the text moves to make room for
    // it, or to close up after it (s must not be a part of this text).
    void replace(std::size_t pos, std::size_t n, std::string_view s);
    void push_back(char c) {
        if (end_ < buf_.size())
            buf_[end_++] = c;
        else
            replace_back(0, std::string_view(&c, 1));
    }
    void append(std::string_view s) { replace_back(0, s); }
    // Keeps the first n characters.
    void resize(std::size_t n) { end_ = begin_ + n; }

  private:
    // Places the text in a new block with at least `front` and `back` free before and after it.
    void regrow(std::size_t front, std::size_t back);

    std::vector<char> buf_;
    std::size_t begin_ = 0, end_ = 0;
};

inline char at(const EndsText& t, long p) {
    return (p >= 1 && static_cast<std::size_t>(p) <= t.size()) ? t[static_cast<std::size_t>(p - 1)] : '\0';
}

} // namespace txt
