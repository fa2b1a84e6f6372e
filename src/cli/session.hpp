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

    // Takes the next request. A full batch is evaluated and written at once.
    void add(Line line);
    // Evaluates and writes every request taken so far, and flushes: before waiting for input.
    void answer();
    // answer(), then closes standard output.
    void finish();

  private:
    void run();
    std::size_t parts(std::size_t n) const { return (n + part_ - 1) / part_; }
    template <class Body> void in_parallel(std::size_t n, const Body& body);

    Output& out_;
    Style style_;
    const std::size_t threads_;
    calc::Display display_;
    std::uint16_t radix_ = 0; // the radix request the next line finds
    std::vector<Line> lines_;
    std::size_t bytes_ = 0; // the text the lines of the batch hold
    std::size_t part_ = 1;  // the batch is evaluated and written in parts of this many lines
    // The vectors of a batch keep their room for the next batch.
    std::vector<std::uint16_t> radix_before_;
    std::vector<calc::Outcome> outcomes_;
    std::vector<Shown> shown_;
    std::vector<std::string> texts_;
    // Started for the first batch long enough to share: a process with idle threads pays for
    // every block of memory it returns to the system on their processors too.
    std::unique_ptr<Workers> workers_;
};

} // namespace cli
