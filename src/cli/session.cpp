// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "Rlib.hpp"
#include "batch.hpp"
#include "xxxx.hpp"

namespace cli {

std::size_t available_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency()); // more processors than the set holds
}

// Threads kept for the whole run, so that a batch starts and ends none (nor maps and unmaps
// their stacks): run(parts, job) calls job(0 .. parts - 1) on them and on the calling thread, and
// returns when every part is done.
class Workers {
  public:
    // count - 1 threads beside the calling one, or as many as the system lets the process start.
    explicit Workers(std::size_t count) {
        try {
            for (std::size_t k = 1; k < count; ++k) threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
        }
    }
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            ++round_;
        }
        start_.notify_all();
    }
    void run(std::size_t parts, const std::function<void(std::size_t)>& job) {
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            parts_ = parts;
            next_ = 0;
            busy_ = threads_.size();
            ++round_;
        }
        start_.notify_all();
        take_parts();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
    }

  private:
    void take_parts() {
        for (std::size_t p; (p = next_.fetch_add(1)) < parts_;) (*job_)(p);
    }
    void serve() {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                start_.wait(lock, [&] { return round_ != seen; });
                seen = round_;
                if (stop_) return;
            }
            take_parts();
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t parts_ = 0, busy_ = 0;
    std::atomic<std::size_t> next_{0};
    std::uint64_t round_ = 0;
    bool stop_ = false;
    std::vector<std::jthread> threads_; // last: joined before the members they use go
};

Session::Session(Output& out, Style style, std::size_t threads)
    : out_(out), style_(style), threads_(std::max<std::size_t>(1, threads)) {
    now_.Edit2 = display_.Edit2;
    now_.Edit1 = display_.Edit1;
    now_.Edit3 = display_.Edit3;
    now_.StatusBar1 = display_.StatusBar1;
    now_.Color = display_.Color;
}

Session::~Session() = default;

void Session::add(const Line& line) {
    if (threads_ == 1) {
        answer_now(line);
    } else {
        keep(line);
    }
}

// One thread: the request is evaluated on the display as it stands, with the radix request
// that the line before left, and its answer goes straight into the output buffer.
void Session::answer_now(const Line& line) {
    turn_ ^= 1;
    calc::Outcome& o = outcomes_now_[turn_];
    keep_shown_apart(o);
    calc::evaluate(line.request(), o, style_.shows_derived());
    calc::show_on(now_, o);
    write_answer(out_.buffer(), style_, line, now_, o);
    out_.wrote();
}

// The texts shown that are still those of o become the display's own.
void Session::keep_shown_apart(const calc::Outcome& o) {
    const std::less<const void*> before;
    auto in_o = [&](const TextRef& t) { return !before(t.text, &o) && before(t.text, &o + 1); };
    auto keep = [&](TextRef& t, std::string& own) {
        if (in_o(t)) t = own = t.str();
    };
    keep(now_.Edit2, display_.Edit2);
    keep(now_.Edit1, display_.Edit1);
    keep(now_.Edit3, display_.Edit3);
    keep(now_.StatusBar1, display_.StatusBar1);
}

void Session::keep(const Line& line) {
    const std::string_view text = line.shortened() ? line.text : std::string_view{};
    kept_.push_back({batch_text_.size(), line.input.size(), text.size(), line.length});
    batch_text_.append(line.input);
    batch_text_.append(text);
    if (kept_.size() >= kBatchLines || batch_text_.size() >= kBatchBytes) run();
}

void Session::answer() {
    run();
    out_.flush();
}

void Session::finish() {
    run();
    out_.close();
}

// Runs the requests of the batch in order on the display. The evaluations of a request read
// nothing of the display and only the radix request of the line before, which follows from the
// texts alone: so they run side by side, then the display takes them in order, then the
// answers are written side by side.
void Session::run() {
    const std::size_t n = kept_.size();
    if (n == 0) return;
    // A few parts for each thread, and none so small that handing it over costs more than it
    // takes: at least 64 lines, or 64 KiB of text when the lines are long.
    const std::size_t least = std::clamp<std::size_t>(
        n * (std::size_t{1} << 16) / std::max<std::size_t>(batch_text_.size(), 1), 1, 64);
    part_ = std::max(least, n / (4 * threads_) + 1);
    lines_.resize(n);
    const std::string_view all = batch_text_;
    for (std::size_t k = 0; k < n; ++k) {
        const Kept& line = kept_[k];
        lines_[k] = {all.substr(line.at, line.input_size),
                     all.substr(line.at + line.input_size, line.text_size), line.length};
    }
    std::vector<std::uint16_t>& radix_before = radix_before_;
    radix_before.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        radix_before[k] = radix_;
        request_.assign(lines_[k].request());
        radix_ = Rlib::radix_after(request_, radix_);
    }
    std::vector<calc::Outcome>& outcomes = outcomes_;
    outcomes.resize(n);
    in_parallel(n, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            xxxx::BIT_HEX_OCT = radix_before[k];
            calc::evaluate(lines_[k].request(), outcomes[k],
                           style_.shows_derived()); // the outcomes keep their room
        }
    });
    // The display takes the requests in order; its texts are followed by reference, and the
    // display itself keeps what the last request left. Nothing here reads the stack, so none is
    // kept: memory stays flat.
    const calc::Display start = display_;
    Shown now;
    now.Edit2 = start.Edit2;
    now.Edit1 = start.Edit1;
    now.Edit3 = start.Edit3;
    now.StatusBar1 = start.StatusBar1;
    now.Color = start.Color;
    std::vector<Shown>& shown = shown_;
    shown.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        calc::show_on(now, outcomes[k]);
        shown[k] = now;
    }
    display_.Edit2 = now.Edit2.str();
    display_.Edit1 = now.Edit1.str();
    display_.Edit3 = now.Edit3.str();
    display_.StatusBar1 = now.StatusBar1.str();
    display_.Color = now.Color;
    // Each part of the batch is written into a text of its own, then the texts in order.
    std::vector<Text>& texts = texts_;
    texts.resize(parts(n));
    in_parallel(n, [&](std::size_t first, std::size_t last) {
        Text& text = texts[first / part_];
        text.clear();
        for (std::size_t k = first; k < last; ++k)
            write_answer(text, style_, lines_[k], shown[k], outcomes[k]);
    });
    for (const auto& t : texts) out_.put(t.view());
    xxxx::BIT_HEX_OCT = radix_;
    kept_.clear();
    batch_text_.clear();
}

// Runs body(first, last) over 0..n in its parts; on the calling thread alone when one thread
// is all there is, or the batch is a single part.
template <class Body> void Session::in_parallel(std::size_t n, const Body& body) {
    const std::size_t part = part_;
    if (threads_ == 1 || n <= part) {
        for (std::size_t first = 0; first < n; first += part) body(first, std::min(n, first + part));
        return;
    }
    if (!workers_) workers_ = std::make_unique<Workers>(threads_);
    workers_->run(parts(n), [&](std::size_t p) { body(p * part, std::min(n, (p + 1) * part)); });
}

} // namespace cli
