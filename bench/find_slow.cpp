// SPDX-License-Identifier: GPL-3.0-or-later
// A search for slow inputs: random shapes built from units of the syntax (fuzz/shapes.hpp: signs,
// parentheses, "%", "!", ".", ",", digits, "E", "PI", function names, radix letters, operators;
// one unit repeated, units in runs or in turn, a unit wrapped around a core), each rendered to a
// length, timed as one calculation request (both evaluators, as Return runs them), and the
// slowest ones mutated again and again. The best are confirmed at the input limit.
//
//   find_slow [--seconds S] [--length N] [--threads T] [--seed X] [--limit MS] [--show K]
//             [--known FILE]
//
// Prints the slowest shapes found, one of each family (the same units put together the same way),
// with their time at N characters and at 32767, as lines ready for fuzz/traps.hpp. A request that
// runs past --limit milliseconds is cancelled (and counts as that slow). --known names a file of
// such lines (families found before; fuzz/traps.hpp itself will do): shapes of those families are
// not tried, so that a search finds further ones.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "request.hpp"
#include "shapes.hpp"
#include "traps.hpp"
#include "xxxx.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using shapes::describe;
using shapes::render;
using shapes::Shape;

// The cancel flag of the request running on this thread, set by the watchdog past the limit.
struct Timer {
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> deadline{0}; // steady clock ticks; 0: none
};

double time_request(const std::string& text, Timer& timer, double limit_ms) {
    calc::Display d;
    d.ComboBox1 = text;
    xxxx::BIT_HEX_OCT = 0;
    timer.cancel = false;
    xxxx::cancel_request = &timer.cancel;
    const auto start = Clock::now();
    timer.deadline = (start + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double, std::milli>(limit_ms)))
                         .time_since_epoch()
                         .count();
    try {
        calc::ComboBox1KeyDown(d, calc::VK_RETURN);
    } catch (const xxxx::Cancelled&) {
    }
    timer.deadline = 0;
    xxxx::cancel_request = nullptr;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Cancels every request that runs past its deadline, for as long as it lives.
class Watchdog {
  public:
    explicit Watchdog(std::size_t timers)
        : timers_(timers), thread_([this] {
              while (!done_) {
                  const auto now = Clock::now().time_since_epoch().count();
                  for (auto& t : timers_) {
                      const auto d = t.deadline.load();
                      if (d != 0 && now > d) t.cancel = true;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    Timer& timer(std::size_t i) { return timers_[i]; }

  private:
    std::vector<Timer> timers_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

struct Found {
    Shape shape;
    double ms = 0; // at the search length
};

class Search {
  public:
    Search(std::size_t length, double limit_ms, std::uint64_t seed, std::vector<std::string> known)
        : length_(length), limit_ms_(limit_ms), seed_(seed), known_(std::move(known)) {}

    void run(Watchdog& dog, int threads, double seconds) {
        const auto end = Clock::now() +
                         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        std::vector<std::thread> workers;
        for (int w = 0; w < threads; ++w) {
            workers.emplace_back([&, w] {
                shapes::Choices c(seed_ + static_cast<std::uint64_t>(w) * 7919);
                while (Clock::now() < end) step(c, dog.timer(static_cast<std::size_t>(w)));
            });
        }
        for (auto& t : workers) t.join();
    }

    std::vector<Found> best() {
        std::lock_guard<std::mutex> lock(mutex_);
        return pool_;
    }
    std::size_t tried() const { return tried_; }

    double limit_ms() const { return limit_ms_; }

  private:
    static std::string family(const Shape& sh) {
        std::string key(1, static_cast<char>('0' + static_cast<int>(sh.kind)));
        for (const auto& u : sh.units) key += "|" + u;
        return key;
    }

    void step(shapes::Choices& c, Timer& timer) {
        Shape sh;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Half the time a mutant of one of the slowest so far, else a new random shape.
            if (!pool_.empty() && c.below(2) == 0) {
                const std::size_t pick = c.below(std::min<std::size_t>(pool_.size(), 12));
                sh = pool_[pick].shape;
            } else {
                sh.units.clear();
            }
        }
        sh = sh.units.empty() ? shapes::random_shape(c) : shapes::mutate(sh, c);
        for (const auto& k : known_) {
            if (same_family(sh, k)) return;
        }
        const std::string text = render(sh, length_);
        if (text.empty()) return;
        const double ms = time_request(text, timer, limit_ms_);
        ++tried_;
        std::lock_guard<std::mutex> lock(mutex_);
        // One shape of a family (the same units put together the same way, whatever the core):
        // the slowest, so that the pool holds many families.
        const std::string key = family(sh);
        for (auto& f : pool_) {
            if (family(f.shape) == key) {
                if (ms > f.ms) f = {sh, ms};
                std::sort(pool_.begin(), pool_.end(),
                          [](const Found& a, const Found& b) { return a.ms > b.ms; });
                return;
            }
        }
        pool_.push_back({sh, ms});
        std::sort(pool_.begin(), pool_.end(), [](const Found& a, const Found& b) { return a.ms > b.ms; });
        if (pool_.size() > 64) pool_.resize(64);
    }

    // Whether a line of the known file describes a shape of the family of sh: it names the same
    // way of putting units together and each of its units, in order.
    static bool same_family(const Shape& sh, const std::string& line) {
        const std::string d = describe(sh);
        const std::size_t open = d.find('(');
        if (open == std::string::npos || line.compare(0, open, d, 0, open) != 0) return false;
        std::size_t at = 0;
        for (const auto& u : sh.units) {
            at = line.find(shapes::quoted(u), at);
            if (at == std::string::npos) return false;
            at += u.size();
        }
        return true;
    }

    std::size_t length_;
    double limit_ms_;
    std::uint64_t seed_;
    std::vector<std::string> known_;
    std::mutex mutex_;
    std::vector<Found> pool_;
    std::atomic<std::size_t> tried_{0};
};

} // namespace

int main(int argc, char** argv) {
    calc::keep_freed_memory(); // as the window and the batch evaluator do
    double seconds = 60, limit_ms = 2000;
    std::size_t length = 3000;
    int threads = 4;
    std::uint64_t seed = 1;
    std::size_t show = 30;
    std::vector<std::string> known;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const char* v = argv[i + 1];
        if (opt == "--seconds")
            seconds = std::atof(v);
        else if (opt == "--length")
            length = static_cast<std::size_t>(std::atol(v));
        else if (opt == "--threads")
            threads = std::atoi(v);
        else if (opt == "--seed")
            seed = static_cast<std::uint64_t>(std::atoll(v));
        else if (opt == "--limit")
            limit_ms = std::atof(v);
        else if (opt == "--show")
            show = static_cast<std::size_t>(std::atol(v));
        else if (opt == "--known") {
            std::ifstream in(v);
            // A shape is named from its "m." on: lines of this program's output and of
            // fuzz/traps.hpp serve alike.
            for (std::string line; std::getline(in, line);) {
                const std::size_t at = line.find("m.");
                if (at != std::string::npos) known.push_back(line.substr(at));
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    Watchdog dog(static_cast<std::size_t>(threads) + 1);
    Search search(length, limit_ms, seed, known);
    search.run(dog, threads, seconds);
    auto best = search.best();
    std::printf("%zu shapes tried at %zu characters in %.0f s\n", search.tried(), length, seconds);
    std::printf("%10s %10s  shape\n", "ms@N", "ms@32767");
    Timer& timer = dog.timer(static_cast<std::size_t>(threads));
    for (std::size_t i = 0; i < best.size() && i < show; ++i) {
        const std::string full = render(best[i].shape, traps::kLimit);
        const double ms = time_request(full, timer, std::max(limit_ms * 10, 10000.0));
        std::printf("%10.2f %10.2f  %s\n", best[i].ms, ms, describe(best[i].shape).c_str());
        std::fflush(stdout);
    }
    return 0;
}
