// tavrenos-eval: runs calculation requests without a window, one per argument or per input line,
// on one display that carries over from request to request as in the window.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Rlib.hpp"
#include "request.hpp"
#include "xxxx.hpp"

namespace {

const char* const kUsage =
    "usage: tavrenos-eval [--json] [--] [EXPRESSION ...]\n"
    "\n"
    "Evaluates each EXPRESSION as the calculator does when Return is pressed in its input line:\n"
    "once over reals and once over 32-bit integers, and prints what the window would show.\n"
    "With no EXPRESSION, evaluates each line of standard input. All requests of one run share\n"
    "one display, so texts a request leaves alone, and a requested radix, carry over.\n"
    "\n"
    "  --json   one JSON object per request, on one line: input, default, real, integer,\n"
    "           status, colour, radix, real_eval and integer_eval ({out, message, error})\n"
    "  --help   show this text\n"
    "  --       end of options: what follows is an expression even if it begins with '-'\n"
    "\n"
    "Texts are 8-bit characters; in the output each byte is the Latin-1 character of its code.\n"
    "A calculation that fails is a result: the exit status is 0 when all input was read.\n";

// Each byte as the Unicode character of the same number, in UTF-8.
void append_utf8(std::string& out, unsigned char c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) append_utf8(out, c);
    return out;
}

// A text as a JSON string: each byte the Latin-1 character of its code, in UTF-8; the quote,
// the backslash and the control characters escaped.
void append_json_string(std::string& out, const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0; // the characters before this one that go out as they are
    for (std::size_t k = 0; k < s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') continue;
        out.append(s, plain, k - plain);
        plain = k + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                append_utf8(out, c);
            }
        }
    }
    out.append(s, plain, std::string::npos);
    out += '"';
}

const char* colour_name(std::uint32_t c) { return c == calc::clRed ? "red" : c == calc::clGreen ? "green" : "other"; }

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

// The JSON object of a request, on one line.
void write_json(std::string& out, const std::string& input, const Shown& s, const calc::Outcome& o) {
    auto text = [&out](const char* key, const std::string& value) {
        out += key;
        append_json_string(out, value);
    };
    text("{\"input\":", input);
    text(",\"default\":", s.Edit2.str());
    text(",\"real\":", s.Edit1.str());
    text(",\"integer\":", s.Edit3.str());
    text(",\"status\":", s.StatusBar1.str());
    out += ",\"colour\":\"";
    out += colour_name(s.Color);
    out += "\",\"radix\":" + std::to_string(o.radix);
    text(",\"real_eval\":{\"out\":", o.real_out);
    text(",\"message\":", o.real_message);
    out += ",\"error\":" + std::to_string(o.real_error);
    text("},\"integer_eval\":{\"out\":", o.integer_out);
    text(",\"message\":", o.integer_message);
    out += ",\"error\":" + std::to_string(o.integer_error);
    out += "}}\n";
}

void write_readable(std::string& out, const std::string& input, const Shown& s) {
    out += "> " + latin1_to_utf8(input) + "\n";
    out += "  Default result: " + latin1_to_utf8(s.Edit2.str()) + "\n";
    out += "  Real result:    " + latin1_to_utf8(s.Edit1.str()) + "\n";
    out += "  Integer result: " + latin1_to_utf8(s.Edit3.str()) + "\n";
    out += "  Status line:    " + latin1_to_utf8(s.StatusBar1.str()) + "\n";
    out += std::string("  Colour:         ") + colour_name(s.Color) + "\n";
}

// Threads kept for the whole run, so that a batch starts and ends none (nor maps and unmaps
// their stacks): run(parts, job) calls job(0 .. parts - 1) on them and on the calling thread, and
// returns when every part is done.
class Workers {
  public:
    explicit Workers(std::size_t count) {
        for (std::size_t k = 1; k < count; ++k) threads_.emplace_back([this] { serve(); });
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

class Session {
  public:
    explicit Session(bool json) : json_(json) {}

    // Runs the requests of a batch of lines in order on the display. The evaluations of a
    // request read nothing of the display and only the radix request of the line before, which
    // follows from the texts alone: so they run side by side, then the display takes them in
    // order, then the results are written side by side.
    void run(const std::vector<std::string>& lines) {
        const std::size_t n = lines.size();
        if (n == 0) return;
        // The vectors of a batch keep their room for the next batch.
        std::vector<std::uint16_t>& radix_before = radix_before_;
        radix_before.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            radix_before[k] = radix_;
            radix_ = Rlib::radix_after(lines[k], radix_);
        }
        std::vector<calc::Outcome>& outcomes = outcomes_;
        outcomes.resize(n);
        in_parallel(n, [&](std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last; ++k) {
                xxxx::BIT_HEX_OCT = radix_before[k];
                outcomes[k] = calc::evaluate(lines[k]);
            }
        });
        // The display takes the requests in order; its texts are followed by reference, and the
        // display itself keeps what the last request left. Nothing here reads the stack, so
        // none is kept: memory stays flat.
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
        std::vector<std::string>& texts = texts_;
        texts.resize(parts(n));
        in_parallel(n, [&](std::size_t first, std::size_t last) {
            std::string& text = texts[first / part_size(n)];
            text.clear();
            text.reserve((last - first) * (json_ ? 320 : 160));
            for (std::size_t k = first; k < last; ++k) {
                if (json_) {
                    write_json(text, lines[k], shown[k], outcomes[k]);
                } else {
                    write_readable(text, lines[k], shown[k]);
                }
            }
        });
        for (const auto& t : texts) out_ += t;
        xxxx::BIT_HEX_OCT = radix_;
        if (out_.size() >= (1u << 16)) flush();
    }

    void flush() {
        std::fwrite(out_.data(), 1, out_.size(), stdout);
        std::fflush(stdout);
        out_.clear();
    }

  private:
    bool json_;
    calc::Display display_;
    std::uint16_t radix_ = 0; // the radix request the next line finds
    std::string out_;
    std::vector<std::uint16_t> radix_before_;
    std::vector<calc::Outcome> outcomes_;
    std::vector<Shown> shown_;
    std::vector<std::string> texts_;
    // Started for the first batch long enough to share: a process with idle threads pays for
    // every block of memory it returns to the system on their processors too.
    std::unique_ptr<Workers> workers_;
    const std::size_t threads_ = std::max(1u, std::thread::hardware_concurrency());

    // A batch of n requests is cut into parts of this many, a few for each thread.
    std::size_t part_size(std::size_t n) const { return std::max<std::size_t>(64, n / (4 * threads_) + 1); }
    std::size_t parts(std::size_t n) const { return (n + part_size(n) - 1) / part_size(n); }
    // Runs body(first, last) over 0..n in its parts.
    template <class Body> void in_parallel(std::size_t n, const Body& body) {
        const std::size_t part = part_size(n);
        if (n <= part) {
            body(std::size_t{0}, n);
            return;
        }
        if (!workers_) workers_ = std::make_unique<Workers>(threads_);
        workers_->run(parts(n), [&](std::size_t p) { body(p * part, std::min(n, (p + 1) * part)); });
    }
};

} // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::vector<std::string> expressions;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--json") {
            json = true;
        } else if (options && (a == "--help" || a == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "tavrenos-eval: unknown option '%s' (use -- before an expression that begins with '-')\n%s",
                         a.c_str(), kUsage);
            return 2;
        } else {
            expressions.push_back(a);
        }
    }

    Session session(json);
    if (!expressions.empty()) {
        session.run(expressions);
        session.flush();
        return 0;
    }

    // One request per line. A person at a terminal gets each line's result before the next line
    // is read; piped input is taken in batches of lines.
    const bool interactive = isatty(STDIN_FILENO) != 0;
    const std::size_t batch = interactive ? 1 : 16384;
    std::vector<std::string> lines;
    std::string line;
    std::vector<char> buf(1 << 16);
    bool pending = false;
    auto take = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
        pending = false;
        if (lines.size() >= batch) {
            session.run(lines);
            lines.clear();
            if (interactive) session.flush();
        }
    };
    for (;;) {
        // A terminal hands over one line per read, so this waits for no more than a line.
        const ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            std::perror("tavrenos-eval: standard input");
            session.run(lines);
            session.flush();
            return 1;
        }
        if (n == 0) break;
        const char* p = buf.data();
        const char* const end = p + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            line.append(p, nl ? nl : end);
            pending = true;
            if (!nl) break;
            take();
            p = nl + 1;
        }
    }
    if (pending) take();
    session.run(lines);
    session.flush();
    return 0;
}
