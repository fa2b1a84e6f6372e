// tavrenos-eval: runs calculation requests without a window, one per argument or per input line,
// on one display that carries over from request to request as in the window.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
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
std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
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

// The JSON object of a request, built once: each request only puts its texts into it.
class JsonLine {
  public:
    JsonLine() {
        for (const char* key : {"input", "default", "real", "integer", "status", "colour", "radix"}) object_[key] = nullptr;
        for (const char* key : {"real_eval", "integer_eval"}) {
            for (const char* field : {"out", "message", "error"}) object_[key][field] = nullptr;
        }
    }
    void write(std::string& out, const std::string& input, const Shown& s, const calc::Outcome& o) {
        object_["input"] = latin1_to_utf8(input);
        object_["default"] = latin1_to_utf8(s.Edit2.str());
        object_["real"] = latin1_to_utf8(s.Edit1.str());
        object_["integer"] = latin1_to_utf8(s.Edit3.str());
        object_["status"] = latin1_to_utf8(s.StatusBar1.str());
        object_["colour"] = colour_name(s.Color);
        object_["radix"] = o.radix;
        auto& r = object_["real_eval"];
        r["out"] = latin1_to_utf8(o.real_out);
        r["message"] = latin1_to_utf8(o.real_message);
        r["error"] = o.real_error;
        auto& i = object_["integer_eval"];
        i["out"] = latin1_to_utf8(o.integer_out);
        i["message"] = latin1_to_utf8(o.integer_message);
        i["error"] = o.integer_error;
        out += object_.dump();
        out += '\n';
    }

  private:
    nlohmann::ordered_json object_;
};

void write_readable(std::string& out, const std::string& input, const Shown& s) {
    out += "> " + latin1_to_utf8(input) + "\n";
    out += "  Default result: " + latin1_to_utf8(s.Edit2.str()) + "\n";
    out += "  Real result:    " + latin1_to_utf8(s.Edit1.str()) + "\n";
    out += "  Integer result: " + latin1_to_utf8(s.Edit3.str()) + "\n";
    out += "  Status line:    " + latin1_to_utf8(s.StatusBar1.str()) + "\n";
    out += std::string("  Colour:         ") + colour_name(s.Color) + "\n";
}

// Runs body(first, last) over 0..n in contiguous parts, on several threads when n is large.
template <class Body> void in_parallel(std::size_t n, const Body& body) {
    const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), n / 64 + 1);
    if (threads <= 1) {
        body(std::size_t{0}, n);
        return;
    }
    std::vector<std::jthread> workers;
    const std::size_t part = (n + threads - 1) / threads;
    for (std::size_t first = 0; first < n; first += part) {
        workers.emplace_back([&body, first, last = std::min(n, first + part)] { body(first, last); });
    }
}

class Session {
  public:
    explicit Session(bool json) : json_(json) {}

    // Runs the requests of a batch of lines in order on the display. The evaluations of a
    // request read nothing of the display and only the radix request of the line before, which
    // follows from the texts alone: so they run side by side, then the display takes them in
    // order, then the results are written side by side.
    void run(const std::vector<std::string>& lines) {
        const std::size_t n = lines.size();
        std::vector<std::uint16_t> radix_before(n);
        for (std::size_t k = 0; k < n; ++k) {
            radix_before[k] = radix_;
            radix_ = Rlib::radix_after(lines[k], radix_);
        }
        std::vector<calc::Outcome> outcomes(n);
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
        std::vector<Shown> shown(n);
        for (std::size_t k = 0; k < n; ++k) {
            calc::show_on(now, outcomes[k]);
            shown[k] = now;
        }
        display_.Edit2 = now.Edit2.str();
        display_.Edit1 = now.Edit1.str();
        display_.Edit3 = now.Edit3.str();
        display_.StatusBar1 = now.StatusBar1.str();
        display_.Color = now.Color;
        std::vector<std::string> texts(n);
        in_parallel(n, [&](std::size_t first, std::size_t last) {
            JsonLine line;
            for (std::size_t k = first; k < last; ++k) {
                if (json_) {
                    line.write(texts[k], lines[k], shown[k], outcomes[k]);
                } else {
                    write_readable(texts[k], lines[k], shown[k]);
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
