// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch evaluator writes: the three forms of a request's answer, and standard output
// written through a buffer with every write checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "line.hpp"
#include "request.hpp"

namespace cli {

// A read or a write that failed, with its errno.
struct ReadError {
    std::string name; // the file, or "standard input"
    int error;
};
struct WriteError {
    int error;
};

// After a read or a write of fd that failed: whether to try it again (interrupted, or would
// wait: then it has waited until fd is ready for events).
bool try_again(int fd, short events);

// A growing byte buffer that its writers fill through a pointer: they ask for room for the most
// they may write, write there, and say where they ended. It keeps its room when cleared, so a
// buffer used for one answer after another allocates nothing once it has grown.
class Text {
  public:
    // Room for at least n more bytes after the text.
    char* room(std::size_t n) { return capacity_ - size_ >= n ? data_.get() + size_ : grow(n); }
    // The text now ends at end, which is inside the room asked for last.
    void end_at(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view s);
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }

  private:
    char* grow(std::size_t n);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

// A file descriptor written through a buffer. Every write is checked, and a failed one throws
// WriteError: nothing is written after it.
class Output {
  public:
    explicit Output(int fd) : fd_(fd) {}
    void put(std::string_view s);
    // The buffer itself, for a writer that appends an answer to it; wrote() then writes it out
    // when it is full.
    Text& buffer() { return buffer_; }
    void wrote() {
        if (buffer_.size() >= kFlushAt) flush();
    }
    void flush();
    void close(); // flushes, then closes the descriptor and checks that too

  private:
    // Written at once rather than buffered: a buffer this full, or a text this long.
    static constexpr std::size_t kFlushAt = std::size_t{1} << 16;

    void write_all(std::string_view s);
    int fd_;
    Text buffer_;
};

// A text of the display, referred to where it is kept: in the outcome of the request that set
// it, in a constant of the request, or in the display the batch started from.
struct TextRef {
    const std::string* text = nullptr;
    TextRef& operator=(const std::string& s) {
        text = &s;
        return *this;
    }
    const std::string& str() const { return *text; }
};

// What the window shows after one request, by reference.
struct Shown {
    TextRef Edit2, Edit1, Edit3, StatusBar1;
    std::uint32_t Color = calc::clGreen;
};

enum class Form {
    Readable, // the request and each box, status line and colour on a line of its own
    Json,     // one JSON object per request
    Value,    // one line per request: the box that answers it, or the status line when red
};

struct Style {
    Form form = Form::Readable;
    // Control characters written visibly, as \xNN (for a terminal; never in JSON, which
    // escapes them anyway).
    bool visible = false;
    // Whether an answer may show the integer derived from the real output: the value form shows
    // the Integer result only for a radix request, and no later request shows it either (it
    // sets that box itself before showing it).
    bool shows_derived() const { return form != Form::Value; }
};

// Appends the answer to one request in the given form.
void write_answer(Text& out, Style style, const Line& line, const Shown& s, const calc::Outcome& o);

} // namespace cli
