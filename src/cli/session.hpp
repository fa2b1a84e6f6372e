// SPDX-License-Identifier: GPL-3.0-or-later
// The requests of one run of the batch evaluator, on one display that carries over from
// request to request as in the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "line.hpp"
#include "output.hpp"
#include "request.hpp"

namespace cli {

// The processors this process may run on (its affinity), at least 1.
std::size_t available_processors();

class Workers;

class Session {
  public:
    // threads: how many evaluate side by side; 1 evaluates on the calling thread only.
    Session(Output& out, Style style, std::size_t threads);
    ~Session();

    // Takes the next request. With one thread it is answered at once; with more, a full batch
    // is evaluated and written at once.
    void add(const Line& line);
    // Evaluates and writes every request taken so far, and flushes: before waiting for input.
    void answer();
    // answer(), then closes standard output.
    void finish();

  private:
    void answer_now(const Line& line);
    void keep_shown_apart(const calc::Outcome& o);
    void keep(const Line& line);
    void run();
    std::size_t parts(std::size_t n) const { return (n + part_ - 1) / part_; }
    template <class Body> void in_parallel(std::size_t n, const Body& body);

    Output& out_;
    Style style_;
    const std::size_t threads_;
    calc::Display display_;
    // One thread: the outcomes of the request being answered and of the one before, in turn,
    // and what the window shows by reference (into them, into the constants of the request, or
    // into the display's own texts). A text still shown from the request before the one before
    // is copied into the display before its outcome is taken again; the outcomes keep their room.
    calc::Outcome outcomes_now_[2];
    std::size_t turn_ = 0;
    Shown now_;
    // Several threads: the batch. Its lines' texts follow one another in batch_text_, each
    // line's input, then the text the evaluators get when it differs; where each begins.
    struct Kept {
        std::size_t at, input_size, text_size;
        std::uint64_t length;
    };
    std::string batch_text_;
    std::vector<Kept> kept_;
    std::uint16_t radix_ = 0; // the radix request the next line of a batch finds
    std::size_t part_ = 1;    // the batch is evaluated and written in parts of this many lines
    // The vectors of a batch keep their room for the next batch.
    std::vector<Line> lines_;
    std::vector<std::uint16_t> radix_before_;
    std::vector<calc::Outcome> outcomes_;
    std::vector<Shown> shown_;
    std::vector<Text> texts_;
    std::string request_; // a line's request, as the radix reader takes it
    // Started for the first batch long enough to share: a process with idle threads pays for
    // every block of memory it returns to the system on their processors too.
    std::unique_ptr<Workers> workers_;
};

} // namespace cli
