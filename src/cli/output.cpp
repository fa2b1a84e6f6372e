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

// How the bytes of a text are written: in a JSON string (printable ASCII but the quote and the
// backslash as they are, the rest escaped or in UTF-8), or for a person, each byte its Latin-1
// character in UTF-8 (Text), with the control characters as \xNN (Visible: C0, DEL and C1, so
// that none reaches a terminal as a command).
enum class Form8 { Json, Text, Visible };

// The most bytes written for one byte of a text.
template <Form8 F> constexpr std::size_t kGrowth = F == Form8::Json ? 6 : F == Form8::Visible ? 4 : 2;

// The bytes that go out as they are, looked up.
template <Form8 F>
constexpr std::array<bool, 256> kAsIs = [] {
    std::array<bool, 256> as_is{};
    for (int c = 0; c < 0x80; ++c) {
        const bool printable = c >= 0x20 && c < 0x7F;
        as_is[static_cast<std::size_t>(c)] = F == Form8::Json      ? c >= 0x20 && c != '"' && c != '\\'
                                             : F == Form8::Visible ? printable
                                                                   : true;
    }
    return as_is;
}();
template <Form8 F> bool as_is(unsigned char c) {
    return kAsIs<F>[c];
}

// Writes one byte that does not go out as it is.
template <Form8 F> char* put_other(char* p, unsigned char c) {
    if constexpr (F == Form8::Json) {
        switch (c) {
        case '"':
            return put(p, "\\\"");
        case '\\':
            return put(p, "\\\\");
        case '\b':
            return put(p, "\\b");
        case '\f':
            return put(p, "\\f");
        case '\n':
            return put(p, "\\n");
        case '\r':
            return put(p, "\\r");
        case '\t':
            return put(p, "\\t");
        default:
            if (c >= 0x20) return put_utf8(p, c);
            p = put(p, "\\u00");
        }
    } else {
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        if (F == Form8::Text || !control) return put_utf8(p, c);
        p = put(p, "\\x");
    }
    *p++ = hex_digits[c >> 4];
    *p++ = hex_digits[c & 0xF];
    return p;
}

// Whether the first W bytes at s (W 4, 8 or 16) all go out as they are.
template <Form8 F, std::size_t W> bool as_is_block(const char* s) {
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
    __m128i other = v;
    if constexpr (F == Form8::Json) {
        other = _mm_or_si128(
            _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    } else if constexpr (F == Form8::Visible) {
        other = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    }
    return (_mm_movemask_epi8(other) & ((1 << W) - 1)) == 0;
#else
    if constexpr (W == 16) {
        return as_is_block<F, 8>(s) && as_is_block<F, 8>(s + 8);
    } else {
        constexpr std::uint64_t ones = 0x0101010101010101, high = 0x8080808080808080;
        std::uint64_t v = 0x6161616161616161; // "aaaaaaaa": the bytes after a shorter block
        std::memcpy(&v, s, W);
        // Whether a byte of v is below b (b at most 0x80): a borrow sets the high bit of the first.
        auto has_below = [&](std::uint64_t w, std::uint64_t b) { return (w - b * ones) & ~w & high; };
        auto has = [&](char c) { return has_below(v ^ (static_cast<std::uint64_t>(c) * ones), 1); };
        std::uint64_t other = v & high;
        if constexpr (F == Form8::Json) other |= has_below(v, 0x20) | has('"') | has('\\');
        if constexpr (F == Form8::Visible) other |= has_below(v, 0x20) | has('\x7F');
        return other == 0;
    }
#endif
}

// Whether the n bytes at s (W to 2W) all go out as they are, from two blocks that may
// overlap; if so they are copied to p the same way.
template <Form8 F, std::size_t W> bool copied_as_is(char* p, const char* s, std::size_t n) {
    if (!as_is_block<F, W>(s) || !as_is_block<F, W>(s + n - W)) return false;
    std::memcpy(p, s, W);
    std::memcpy(p + n - W, s + n - W, W);
    return true;
}

// Writes the bytes of s. Those that go out as they are go sixteen at a time, and the last 4 to
// 15 of a text as two blocks that may overlap; only near a byte that does not, and in the last
// three, one at a time.
template <Form8 F> char* put_bytes(char* p, std::string_view s) {
    const char* k = s.data();
    const char* const end = k + s.size();
    while (k != end) {
        const auto left = static_cast<std::size_t>(end - k);
        if (left >= 16) {
            if (as_is_block<F, 16>(k)) {
                std::memcpy(p, k, 16);
                k += 16;
                p += 16;
                continue;
            }
        } else if (left >= 8 ? copied_as_is<F, 8>(p, k, left) : left >= 4 && copied_as_is<F, 4>(p, k, left)) {
            return p + left;
        }
        for (; k != end && as_is<F>(static_cast<unsigned char>(*k)); ++k) *p++ = *k;
        if (k != end) p = put_other<F>(p, static_cast<unsigned char>(*k++));
    }
    return p;
}

// A text for a person.
char* put_text(char* p, std::string_view s, bool visible) {
    return visible ? put_bytes<Form8::Visible>(p, s) : put_bytes<Form8::Text>(p, s);
}
constexpr std::size_t kTextGrowth = kGrowth<Form8::Visible>;

// A text as a JSON string. Its quotes take two bytes more.
char* put_json_string(char* p, std::string_view s) {
    *p++ = '"';
    p = put_bytes<Form8::Json>(p, s);
    *p++ = '"';
    return p;
}
constexpr std::size_t kJsonGrowth = kGrowth<Form8::Json>, kJsonQuotes = 2;

// The name of the window's colour.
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
    auto evaluation = [&](const std::string& output, const std::string& message, std::int32_t error) {
        p = put(p, "{\"out\":");
        p = evaluator_text(output);
        p = put(p, ",\"message\":");
        p = evaluator_text(message);
        p = put(p, ",\"error\":");
        p = put_number(p, error);
        p = put(p, "}");
    };
    p = put(p, ",\"real_eval\":");
    evaluation(o.real_out, o.real_message, o.real_error);
    p = put(p, ",\"integer_eval\":");
    evaluation(o.integer_out, o.integer_message, o.integer_error);
    p = put(p, "}\n");
    out.end_at(p);
}

void write_readable(Text& out, const Line& line, const Shown& s, bool visible) {
    // The captions, the colour and the length of a shortened line take less than this.
    std::size_t most = 256 + kTextGrowth * line.input.size();
    for (const TextRef* box : {&s.Edit2, &s.Edit1, &s.Edit3, &s.StatusBar1})
        most += kTextGrowth * box->str().size();
    char* p = out.room(most);
    p = put(p, "> ");
    p = put_text(p, line.input, visible);
    if (line.shortened()) {
        p = put(p, "\xE2\x80\xA6 ("); // U+2026
        p = put_number(p, line.length);
        p = put(p, " characters)");
    }
    p = put(p, "\n  Default result: ");
    p = put_text(p, s.Edit2.str(), visible);
    p = put(p, "\n  Real result:    ");
    p = put_text(p, s.Edit1.str(), visible);
    p = put(p, "\n  Integer result: ");
    p = put_text(p, s.Edit3.str(), visible);
    p = put(p, "\n  Status line:    ");
    p = put_text(p, s.StatusBar1.str(), visible);
    p = put(p, "\n  Colour:         ");
    p = put_colour(p, s.Color);
    p = put(p, "\n");
    out.end_at(p);
}

// The box that answers the request (the Integer result for a radix request, the Default
// result otherwise) when the window is green after it, the status line when it is red.
void write_value(Text& out, const Shown& s, const calc::Outcome& o, bool visible) {
    const std::string& value = (s.Color != calc::clGreen ? s.StatusBar1
                                : o.radix != 0           ? s.Edit3
                                                         : s.Edit2)
                                   .str();
    char* p = out.room(1 + kTextGrowth * value.size());
    p = put_text(p, value, visible);
    *p++ = '\n';
    out.end_at(p);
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
