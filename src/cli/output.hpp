// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch evaluator writes: the three forms of a request's answer, and standard output
// written through a buffer with every write checked.
#pragma once

#include <cstdint>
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

// A file descriptor written through a buffer. Every write is checked, and a failed one throws
// WriteError: nothing is written after it.
class Output {
  public:
    explicit Output(int fd) : fd_(fd) {}
    void put(std::string_view s);
    void flush();
    void close(); // flushes, then closes the descriptor and checks that too

  private:
    void write_all(std::string_view s);
    int fd_;
    std::string buffer_;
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
};

// Appends the answer to one request in the given form.
void write_answer(std::string& out, Style style, const Line& line, const Shown& s, const calc::Outcome& o);

} // namespace cli
