// SPDX-License-Identifier: GPL-3.0-or-later
// The thread that evaluates the window's requests, one at a time, so that no input can freeze
// the window. Every request is evaluated on this one thread: the evaluation status is per
// thread, and the radix requested by one request holds for an empty line after it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "request.hpp"

namespace gui {

class RequestThread {
  public:
    // What a request came to: its outcome, or none when it was cancelled or failed (then failure
    // says why).
    struct Result {
        std::optional<calc::Outcome> outcome;
        std::string failure;
    };

    // finished is called on the evaluating thread each time a request has finished.
    explicit RequestThread(std::function<void()> finished);
    // Cancels a running request and waits for the thread to end.
    ~RequestThread();
    RequestThread(const RequestThread&) = delete;
    RequestThread& operator=(const RequestThread&) = delete;

    // Starts evaluating text; the request before it must have finished.
    void start(std::string text);
    // Waits at most timeout for the running request; true once it has finished.
    bool wait_for(std::chrono::milliseconds timeout);
    // The result of the finished request, once; nothing while it runs.
    std::optional<Result> take();
    // Asks the running request to stop at its next pass.
    void cancel();

  private:
    void run();

    std::function<void()> finished_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> text_; // handed over, not yet taken up by the thread
    std::optional<Result> result_;
    bool quit_ = false;
    std::atomic<bool> cancel_ = false;
    std::thread thread_; // last: it starts once everything it uses is there
};

} // namespace gui
