// A search for slow inputs: random shapes built from units of the syntax (signs, parentheses,
// "%", "!", ".", ",", digits, "E", "PI", function names, radix letters, operators), each rendered
// to a length, timed as one calculation request (both evaluators, as Return runs them), and the
// slowest ones mutated again and again. The best are confirmed at the input limit.
//
//   find_slow [--seconds S] [--length N] [--threads T] [--seed X] [--limit MS]
//
// Prints the slowest shapes found, with their time at N characters and at 32767, as lines ready
// for fuzz/traps.hpp. A request that runs past --limit milliseconds is cancelled (and counts as
// that slow).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "request.hpp"
#include "traps.hpp"
#include "xxxx.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The pieces a unit is made of.
const std::vector<std::string> kTokens = {
    "(", "(", "(", ")", ")", "+", "-", "*", "/", "^", "**", "%", "!", ".", ",", "0", "1", "2", "5", "9",
    "E", "PI", "SQRT", "LN", "SIN", "ROUND", "ABS", "B", "H", "O", "A", "X", " ", "#", "1.5", "50", "E5",
};

// How a shape is rendered to a length: one unit repeated; two or three units one after the other,
// each repeated over its share; the units in turn, repeated together; or the first unit repeated,
// a core, then the second unit repeated as often as the first.
enum class Kind { Repeat, Runs, Turns, Wrap };

struct Shape {
    Kind kind = Kind::Repeat;
    std::vector<std::string> units; // one to three
    std::string core;
};

std::string repeat_to(const std::string& unit, std::size_t length) {
    std::string s;
    if (unit.empty()) return s;
    while (s.size() + unit.size() <= length) s += unit;
    return s;
}

std::string render(const Shape& sh, std::size_t n) {
    switch (sh.kind) {
    case Kind::Repeat: return repeat_to(sh.units[0], n);
    case Kind::Runs: {
        std::string s;
        const std::size_t share = n / sh.units.size();
        for (const auto& u : sh.units) s += repeat_to(u, share);
        return s;
    }
    case Kind::Turns: {
        std::string turn;
        for (const auto& u : sh.units) turn += u;
        return repeat_to(turn, n);
    }
    case Kind::Wrap: {
        const std::string& open = sh.units[0];
        const std::string& close = sh.units.size() > 1 ? sh.units[1] : std::string(")");
        if (sh.core.size() >= n) return sh.core.substr(0, n);
        const std::size_t k = (n - sh.core.size()) / std::max<std::size_t>(open.size() + close.size(), 1);
        std::string s = repeat_to(open, k * open.size()) + sh.core;
        for (std::size_t i = 0; i < k; ++i) s += close;
        return s;
    }
    }
    return {};
}

// A C++ expression that builds the shape at a limit, for fuzz/traps.hpp (m: a traps Maker).
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string describe(const Shape& sh) {
    switch (sh.kind) {
    case Kind::Repeat: return "m.fill(\"\", " + quoted(sh.units[0]) + ")";
    case Kind::Runs: {
        std::string s = "m.runs({";
        for (std::size_t i = 0; i < sh.units.size(); ++i) s += (i ? ", " : "") + quoted(sh.units[i]);
        return s + "})";
    }
    case Kind::Turns: {
        std::string turn;
        for (const auto& u : sh.units) turn += u;
        return "m.fill(\"\", " + quoted(turn) + ")";
    }
    case Kind::Wrap:
        return "m.wrapped(" + quoted(sh.core) + ", " + quoted(sh.units[0]) + ", " +
               quoted(sh.units.size() > 1 ? sh.units[1] : ")") + ")";
    }
    return {};
}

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
    timer.deadline = (start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(limit_ms)))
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
    explicit Watchdog(std::size_t timers) : timers_(timers), thread_([this] {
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
    Search(std::size_t length, double limit_ms, std::uint64_t seed) : length_(length), limit_ms_(limit_ms), seed_(seed) {}

    void run(Watchdog& dog, int threads, double seconds) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        std::vector<std::thread> workers;
        for (int w = 0; w < threads; ++w) {
            workers.emplace_back([&, w] {
                std::mt19937_64 rng(seed_ + static_cast<std::uint64_t>(w) * 7919);
                while (Clock::now() < end) step(rng, dog.timer(static_cast<std::size_t>(w)));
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
    std::string random_unit(std::mt19937_64& rng) {
        const std::size_t n = 1 + rng() % 5;
        std::string u;
        for (std::size_t i = 0; i < n; ++i) u += kTokens[rng() % kTokens.size()];
        return u;
    }

    Shape random_shape(std::mt19937_64& rng) {
        Shape sh;
        sh.kind = static_cast<Kind>(rng() % 4);
        const std::size_t units = sh.kind == Kind::Repeat ? 1 : sh.kind == Kind::Wrap ? 2 : 2 + rng() % 2;
        for (std::size_t i = 0; i < units; ++i) sh.units.push_back(random_unit(rng));
        if (sh.kind == Kind::Wrap) sh.core = random_unit(rng);
        return sh;
    }

    void mutate_unit(std::string& u, std::mt19937_64& rng) {
        const std::size_t op = rng() % 4;
        const std::string tok = kTokens[rng() % kTokens.size()];
        const std::size_t at = u.empty() ? 0 : rng() % (u.size() + 1);
        if (op == 0 || u.size() < 2) {
            u.insert(at, tok);
        } else if (op == 1) {
            u.erase(std::min(at, u.size() - 1), 1);
        } else if (op == 2) {
            u[std::min(at, u.size() - 1)] = tok[0];
        } else {
            std::swap(u[rng() % u.size()], u[rng() % u.size()]);
        }
        if (u.size() > 24) u.resize(24);
    }

    Shape mutate(Shape sh, std::mt19937_64& rng) {
        const std::size_t changes = 1 + rng() % 3;
        for (std::size_t c = 0; c < changes; ++c) {
            const std::size_t op = rng() % 10;
            if (op < 6) {
                mutate_unit(sh.units[rng() % sh.units.size()], rng);
            } else if (op == 6 && sh.kind == Kind::Wrap) {
                mutate_unit(sh.core, rng);
            } else if (op == 7 && sh.units.size() < 3 && sh.kind != Kind::Wrap && sh.kind != Kind::Repeat) {
                sh.units.push_back(random_unit(rng));
            } else if (op == 8) {
                // Another way of putting the same units together.
                sh.kind = static_cast<Kind>(rng() % 4);
                if (sh.kind == Kind::Repeat) sh.units.resize(1);
                if (sh.kind != Kind::Repeat && sh.units.size() < 2) sh.units.push_back(random_unit(rng));
                if (sh.kind == Kind::Wrap) {
                    sh.units.resize(2);
                    if (sh.core.empty()) sh.core = random_unit(rng);
                }
            } else {
                std::swap(sh.units.front(), sh.units.back());
            }
        }
        for (auto& u : sh.units) {
            if (u.empty()) u = "(";
        }
        return sh;
    }

    void step(std::mt19937_64& rng, Timer& timer) {
        Shape sh;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Half the time a mutant of one of the slowest so far, else a new random shape.
            if (!pool_.empty() && rng() % 2 == 0) {
                const std::size_t pick = static_cast<std::size_t>(rng() % std::min<std::size_t>(pool_.size(), 12));
                sh = pool_[pick].shape;
            } else {
                sh.units.clear();
            }
        }
        sh = sh.units.empty() ? random_shape(rng) : mutate(sh, rng);
        const std::string text = render(sh, length_);
        if (text.empty()) return;
        const double ms = time_request(text, timer, limit_ms_);
        ++tried_;
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string key = describe(sh);
        for (auto& f : pool_) {
            if (describe(f.shape) == key) {
                f.ms = std::max(f.ms, ms);
                return;
            }
        }
        pool_.push_back({sh, ms});
        std::sort(pool_.begin(), pool_.end(), [](const Found& a, const Found& b) { return a.ms > b.ms; });
        if (pool_.size() > 64) pool_.resize(64);
    }

    std::size_t length_;
    double limit_ms_;
    std::uint64_t seed_;
    std::mutex mutex_;
    std::vector<Found> pool_;
    std::atomic<std::size_t> tried_{0};
};

} // namespace

int main(int argc, char** argv) {
    double seconds = 60, limit_ms = 2000;
    std::size_t length = 3000;
    int threads = 4;
    std::uint64_t seed = 1;
    std::size_t show = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const char* v = argv[i + 1];
        if (opt == "--seconds") seconds = std::atof(v);
        else if (opt == "--length") length = static_cast<std::size_t>(std::atol(v));
        else if (opt == "--threads") threads = std::atoi(v);
        else if (opt == "--seed") seed = static_cast<std::uint64_t>(std::atoll(v));
        else if (opt == "--limit") limit_ms = std::atof(v);
        else if (opt == "--show") show = static_cast<std::size_t>(std::atol(v));
        else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    Watchdog dog(static_cast<std::size_t>(threads) + 1);
    Search search(length, limit_ms, seed);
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
