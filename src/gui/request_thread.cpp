// SPDX-License-Identifier: GPL-3.0-or-later
#include "request_thread.hpp"

#include <exception>
#include <utility>

namespace gui {

// Evaluates texts one at a time on a single thread that lives as long as the object. start() hands
// over a text and wakes run(), which evaluates it without holding the mutex, stores the result and
// then signals wait_for() and the callback. take() empties the result slot.
RequestThread::RequestThread(std::function<void()> finished)
    : finished_(std::move(finished)), thread_([this] { run(); }) {}

RequestThread::~RequestThread() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        // The evaluation is given this flag too, so the join need not wait out a long one.
        cancel_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RequestThread::start(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        // Cleared before the text is handed over, or an earlier cancel() would also stop this
        // request.
        cancel_ = false;
        result_.reset();
        text_ = std::move(text);
    }
    changed_.notify_all();
}

bool RequestThread::wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return result_.has_value(); });
}

std::optional<RequestThread::Result> RequestThread::take() {
    const std::lock_guard lock(mutex_);
    // The exchange leaves the slot empty, so a second take() returns nothing.
    return std::exchange(result_, std::nullopt);
}

void RequestThread::cancel() {
    cancel_ = true;
}

void RequestThread::run() {
    for (;;) {
        std::string text;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return quit_ || text_.has_value(); });
            if (quit_) return;
            text = std::move(*text_);
            text_.reset();
        }
        Result result;
        try {
            result.outcome = calc::evaluate_unless_cancelled(text, cancel_);
        } catch (const std::exception& e) {
            // Nothing of the request is shown; the window says that it failed.
            result.failure = e.what();
        }
        {
            const std::lock_guard lock(mutex_);
            result_ = std::move(result);
        }
        changed_.notify_all();
        // Runs on the worker thread with the mutex released, so the callback can call take().
        finished_();
    }
}

} // namespace gui
