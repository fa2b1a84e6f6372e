// SPDX-License-Identifier: GPL-3.0-or-later
#include "output.hpp"

#include <poll.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace cli {

namespace {

const char hex_digits[] = "0123456789abcdef";

// Writers into the room of a Text: each writes at p and returns where it ended.

template <std::size_t N> char* put(char* p, const char (&literal)[N]) {
    std::memcpy(p, literal, N - 1);
    return p + N - 1;
}

char* put(char* p, std::string_view s) {
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// A byte as the Unicode character of the same number, in UTF-8 (at most 2 bytes).
char* put_utf8(char* p, unsigned char c) {
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// The decimal text of a number (at most 20 bytes).
template <class Number> char* put_number(char* p, Number v) {
    return std::to_chars(p, p + 24, v).ptr;
}

bool is_control(unsigned char c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The most bytes that put_text writes for one byte of a text.
constexpr std::size_t kTextGrowth = 4;

// A text for a person: each byte its Latin-1 character in UTF-8; with visible, the control
// characters (C0, DEL and C1) as \xNN, so that none reaches a terminal as a command.
char* put_text(char* p, std::string_view s, bool visible) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (visible && is_control(c)) {
            *p++ = '\\';
            *p++ = 'x';
            *p++ = hex_digits[c >> 4];
            *p++ = hex_digits[c & 0xF];
        } else {
            p = put_utf8(p, c);
        }
    }
    return p;
}

void append_text(Text& out, std::string_view s, bool visible) {
    out.end_at(put_text(out.room(kTextGrowth * s.size()), s, visible));
}

// The bytes that go into a JSON string as they are: printable ASCII but the quote and the
// backslash.
constexpr std::array<bool, 256> kJsonPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// Whether the first W bytes at s (W 4, 8 or 16) all go into a JSON string as they are: none of
// 0x80 or more, none below 0x20, no quote, no backslash.
template <std::size_t W> bool plain_block(const char* s) {
    static_assert(W == 4 || W == 8 || W == 16);
#if defined(__SSE2__)
    __m128i v;
    if constexpr (W == 16) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    } else if constexpr (W == 8) {
        v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
    } else {
        std::int32_t w;
        std::memcpy(&w, s, 4);
        v = _mm_cvtsi32_si128(w);
    }
    // Bytes of 0x80 or more are negative as signed bytes: below 0x20 as well.
    const __m128i escaped = _mm_or_si128(
        _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    return (_mm_movemask_epi8(escaped) & ((1 << W) - 1)) == 0;
#else
    if constexpr (W == 16) {
        return plain_block<8>(s) && plain_block<8>(s + 8);
    } else {
        constexpr std::uint64_t ones = 0x0101010101010101, high = 0x8080808080808080;
        std::uint64_t v = 0x6161616161616161; // "aaaaaaaa": the bytes after a shorter block
        std::memcpy(&v, s, W);
        // Whether a byte of v is below b (b at most 0x80): a borrow sets the high bit of the first.
        auto has_below = [&](std::uint64_t w, std::uint64_t b) { return (w - b * ones) & ~w & high; };
        return ((v & high) | has_below(v, 0x20) | has_below(v ^ ('"' * ones), 1) |
                has_below(v ^ ('\\' * ones), 1)) == 0;
    }
#endif
}

// Copies the W bytes at s to p.
template <std::size_t W> void copy_block(char* p, const char* s) {
    std::memcpy(p, s, W);
}

// The most bytes that put_json_string writes for one byte of a text ("\u00XX"), and for the
// quotes around it.
constexpr std::size_t kJsonGrowth = 6, kJsonQuotes = 2;

// Whether the n bytes at s (4 to 16) all go into a JSON string as they are, from two blocks that
// may overlap; if so they are copied to p the same way.
template <std::size_t W> bool copied_plain(char* p, const char* s, std::size_t n) {
    if (!plain_block<W>(s) || !plain_block<W>(s + n - W)) return false;
    copy_block<W>(p, s);
    copy_block<W>(p + n - W, s + n - W);
    return true;
}

// A text as a JSON string: each byte the Latin-1 character of its code, in UTF-8; the quote,
// the backslash and the control characters escaped. The bytes that need no escape go sixteen
// at a time, and the last 4 to 15 of a text as two blocks that may overlap; only near a byte to
// escape, and in the last three, one at a time.
char* put_json_string(char* p, std::string_view s) {
    *p++ = '"';
    const char* k = s.data();
    const char* const end = k + s.size();
    while (k != end) {
        const auto left = static_cast<std::size_t>(end - k);
        if (left >= 16) {
            if (plain_block<16>(k)) {
                copy_block<16>(p, k);
                k += 16;
                p += 16;
                continue;
            }
        } else if (left >= 8 ? copied_plain<8>(p, k, left) : left >= 4 && copied_plain<4>(p, k, left)) {
            p += left;
            break;
        }
        for (; k != end && kJsonPlain[static_cast<unsigned char>(*k)]; ++k) *p++ = *k;
        if (k == end) break;
        const auto c = static_cast<unsigned char>(*k++);
        switch (c) {
        case '"':
            p = put(p, "\\\"");
            break;
        case '\\':
            p = put(p, "\\\\");
            break;
        case '\b':
            p = put(p, "\\b");
            break;
        case '\f':
            p = put(p, "\\f");
            break;
        case '\n':
            p = put(p, "\\n");
            break;
        case '\r':
            p = put(p, "\\r");
            break;
        case '\t':
            p = put(p, "\\t");
            break;
        default:
            if (c < 0x20) {
                p = put(p, "\\u00");
                *p++ = hex_digits[c >> 4];
                *p++ = hex_digits[c & 0xF];
            } else {
                p = put_utf8(p, c);
            }
        }
    }
    *p++ = '"';
    return p;
}

const char* colour_name(std::uint32_t c) {
    return c == calc::clRed ? "red" : c == calc::clGreen ? "green" : "other";
}

// The same name, written at p.
char* put_colour(char* p, std::uint32_t c) {
    return c == calc::clRed ? put(p, "red") : c == calc::clGreen ? put(p, "green") : put(p, "other");
}

// The JSON object of a request, on one line. A shortened input is followed by the length of
// the whole line. A box most often shows the very text of an evaluator's out or message: that
// text is escaped once, for the box, and copied from there.
void write_json(Text& out, const Line& line, const Shown& s, const calc::Outcome& o) {
    const TextRef* const boxes[] = {&s.Edit2, &s.Edit1, &s.Edit3, &s.StatusBar1};
    const std::string_view evaluated[] = {o.real_out, o.real_message, o.integer_out, o.integer_message};
    // The names, the colour, the numbers and the braces take less than this.
    std::size_t most = 512 + kJsonQuotes + kJsonGrowth * line.input.size();
    for (const TextRef* box : boxes) most += kJsonQuotes + kJsonGrowth * box->str().size();
    for (std::string_view t : evaluated) most += kJsonQuotes + kJsonGrowth * t.size();
    char* p = out.room(most);
    std::string_view written[std::size(boxes)]; // each box's text as written
    auto box = [&](std::size_t k) {
        char* const begin = p;
        p = put_json_string(p, boxes[k]->str());
        written[k] = {begin, static_cast<std::size_t>(p - begin)};
    };
    auto evaluator_text = [&](const std::string& text) {
        for (std::size_t k = 0; k < std::size(boxes); ++k)
            if (boxes[k]->text == &text) return put(p, written[k]);
        return put_json_string(p, text);
    };
    p = put(p, "{\"input\":");
    p = put_json_string(p, line.input);
    if (line.shortened()) {
        p = put(p, ",\"input_length\":");
        p = put_number(p, line.length);
    }
    p = put(p, ",\"default\":");
    box(0);
    p = put(p, ",\"real\":");
    box(1);
    p = put(p, ",\"integer\":");
    box(2);
    p = put(p, ",\"status\":");
    box(3);
    p = put(p, ",\"colour\":\"");
    p = put_colour(p, s.Color);
    p = put(p, "\",\"radix\":");
    p = put_number(p, o.radix);
    p = put(p, ",\"real_eval\":{\"out\":");
    p = evaluator_text(o.real_out);
    p = put(p, ",\"message\":");
    p = evaluator_text(o.real_message);
    p = put(p, ",\"error\":");
    p = put_number(p, o.real_error);
    p = put(p, "},\"integer_eval\":{\"out\":");
    p = evaluator_text(o.integer_out);
    p = put(p, ",\"message\":");
    p = evaluator_text(o.integer_message);
    p = put(p, ",\"error\":");
    p = put_number(p, o.integer_error);
    p = put(p, "}}\n");
    out.end_at(p);
}

void write_readable(Text& out, const Line& line, const Shown& s, bool visible) {
    auto row = [&](std::string_view caption, const std::string& value) {
        out.append(caption);
        append_text(out, value, visible);
        out.append("\n");
    };
    out.append("> ");
    append_text(out, line.input, visible);
    if (line.shortened())
        out.append("\xE2\x80\xA6 (" + std::to_string(line.length) + " characters)"); // U+2026
    out.append("\n");
    row("  Default result: ", s.Edit2.str());
    row("  Real result:    ", s.Edit1.str());
    row("  Integer result: ", s.Edit3.str());
    row("  Status line:    ", s.StatusBar1.str());
    out.append("  Colour:         ");
    out.append(colour_name(s.Color));
    out.append("\n");
}

// The box that answers the request (the Integer result for a radix request, the Default
// result otherwise) when the window is green after it, the status line when it is red.
void write_value(Text& out, const Shown& s, const calc::Outcome& o, bool visible) {
    const TextRef& value = s.Color != calc::clGreen ? s.StatusBar1 : o.radix != 0 ? s.Edit3 : s.Edit2;
    append_text(out, value.str(), visible);
    out.append("\n");
}

} // namespace

char* Text::grow(std::size_t n) {
    const std::size_t capacity = std::max(2 * capacity_, size_ + n);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
    return data_.get() + size_;
}

void Text::append(std::string_view s) {
    end_at(put(room(s.size()), s));
}

void write_answer(Text& out, Style style, const Line& line, const Shown& s, const calc::Outcome& o) {
    switch (style.form) {
    case Form::Readable:
        write_readable(out, line, s, style.visible);
        break;
    case Form::Json:
        write_json(out, line, s, o);
        break;
    case Form::Value:
        write_value(out, s, o, style.visible);
        break;
    }
}

bool try_again(int fd, short events) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p{fd, events, 0}; // a descriptor that another program left non-blocking
    poll(&p, 1, -1);
    return true;
}

void Output::put(std::string_view s) {
    if (buffer_.size() + s.size() > kFlushAt) {
        flush();
        if (s.size() >= kFlushAt) {
            write_all(s);
            return;
        }
    }
    buffer_.append(s);
}

void Output::flush() {
    write_all(buffer_.view());
    buffer_.clear();
}

void Output::close() {
    flush();
    // A file system may report a failed write only when the file is closed.
    if (::close(fd_) != 0 && errno != EINTR) throw WriteError{errno};
}

void Output::write_all(std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd_, s.data(), s.size());
        if (n < 0) {
            if (try_again(fd_, POLLOUT)) continue;
            throw WriteError{errno};
        }
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace cli
