// SPDX-License-Identifier: GPL-3.0-or-later
#include "output.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace cli {

namespace {

// Written at once rather than buffered: a buffer this full, or a text this long.
constexpr std::size_t kFlushAt = std::size_t{1} << 16;

const char hex_digits[] = "0123456789abcdef";

// Each byte as the Unicode character of the same number, in UTF-8.
void append_utf8(std::string& out, unsigned char c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_control(unsigned char c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// A text for a person: each byte its Latin-1 character in UTF-8; with visible, the control
// characters (C0, DEL and C1) as \xNN, so that none reaches a terminal as a command.
void append_text(std::string& out, const std::string& s, bool visible) {
    for (unsigned char c : s) {
        if (visible && is_control(c)) {
            out += "\\x";
            out += hex_digits[c >> 4];
            out += hex_digits[c & 0xF];
        } else {
            append_utf8(out, c);
        }
    }
}

// The bytes that go into a JSON string as they are: printable ASCII but the quote and the
// backslash. Looked up, so that a text without anything to escape costs one test a byte.
constexpr std::array<bool, 256> kJsonPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// How many bytes at the start of s go into a JSON string as they are. Eight at a time while a
// word holds none to escape: no byte of 0x80 or more, none below 0x20, no quote, no backslash.
std::size_t plain_start(std::string_view s) {
    constexpr std::uint64_t ones = 0x0101010101010101, high = 0x8080808080808080;
    // Whether a byte of v is below b (b at most 0x80): a borrow sets the high bit of the first.
    auto has_below = [&](std::uint64_t v, std::uint64_t b) { return (v - b * ones) & ~v & high; };
    std::size_t k = 0;
    for (; k + 8 <= s.size(); k += 8) {
        std::uint64_t v;
        std::memcpy(&v, s.data() + k, 8);
        if ((v & high) | has_below(v, 0x20) | has_below(v ^ ('"' * ones), 1) |
            has_below(v ^ ('\\' * ones), 1))
            break;
    }
    while (k < s.size() && kJsonPlain[static_cast<unsigned char>(s[k])]) ++k;
    return k;
}

// A text as a JSON string: each byte the Latin-1 character of its code, in UTF-8; the quote,
// the backslash and the control characters escaped.
void append_json_string(std::string& out, std::string_view s) {
    out += '"';
    std::size_t plain = 0; // the characters before this one that go out as they are
    for (std::size_t k = plain_start(s); k < s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (kJsonPlain[c]) continue;
        out.append(s, plain, k - plain);
        plain = k + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex_digits[c >> 4];
                out += hex_digits[c & 0xF];
            } else {
                append_utf8(out, c);
            }
        }
    }
    out.append(s, plain, std::string_view::npos);
    out += '"';
}

// The decimal text of a number, appended.
template <class Number> void append_number(std::string& out, Number v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

const char* colour_name(std::uint32_t c) {
    return c == calc::clRed ? "red" : c == calc::clGreen ? "green" : "other";
}

// The JSON object of a request, on one line. A shortened input is followed by the length of
// the whole line.
void write_json(std::string& out, const Line& line, const Shown& s, const calc::Outcome& o) {
    using namespace std::string_view_literals;
    auto text = [&out](std::string_view key, const std::string& value) {
        out += key;
        append_json_string(out, value);
    };
    auto number = [&out](std::string_view key, auto value) {
        out += key;
        append_number(out, value);
    };
    text("{\"input\":"sv, line.input);
    if (line.shortened()) number(",\"input_length\":"sv, line.length);
    text(",\"default\":"sv, s.Edit2.str());
    text(",\"real\":"sv, s.Edit1.str());
    text(",\"integer\":"sv, s.Edit3.str());
    text(",\"status\":"sv, s.StatusBar1.str());
    out += ",\"colour\":\""sv;
    out += colour_name(s.Color);
    number("\",\"radix\":"sv, o.radix);
    text(",\"real_eval\":{\"out\":"sv, o.real_out);
    text(",\"message\":"sv, o.real_message);
    number(",\"error\":"sv, o.real_error);
    text("},\"integer_eval\":{\"out\":"sv, o.integer_out);
    text(",\"message\":"sv, o.integer_message);
    number(",\"error\":"sv, o.integer_error);
    out += "}}\n"sv;
}

void write_readable(std::string& out, const Line& line, const Shown& s, bool visible) {
    auto row = [&](const char* caption, const std::string& value) {
        out += caption;
        append_text(out, value, visible);
        out += '\n';
    };
    out += "> ";
    append_text(out, line.input, visible);
    if (line.shortened()) out += "\xE2\x80\xA6 (" + std::to_string(line.length) + " characters)"; // U+2026
    out += '\n';
    row("  Default result: ", s.Edit2.str());
    row("  Real result:    ", s.Edit1.str());
    row("  Integer result: ", s.Edit3.str());
    row("  Status line:    ", s.StatusBar1.str());
    out += "  Colour:         ";
    out += colour_name(s.Color);
    out += '\n';
}

// The box that answers the request (the Integer result for a radix request, the Default
// result otherwise) when the window is green after it, the status line when it is red.
void write_value(std::string& out, const Shown& s, const calc::Outcome& o, bool visible) {
    const TextRef& value = s.Color != calc::clGreen ? s.StatusBar1 : o.radix != 0 ? s.Edit3 : s.Edit2;
    append_text(out, value.str(), visible);
    out += '\n';
}

} // namespace

void write_answer(std::string& out, Style style, const Line& line, const Shown& s, const calc::Outcome& o) {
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
    write_all(buffer_);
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
