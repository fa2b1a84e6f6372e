// tavrenos-eval: runs calculation requests without a window, one per argument or per input line,
// on one display that carries over from request to request as in the window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

class Session {
  public:
    explicit Session(bool json) : json_(json) {}

    void request(const std::string& input) {
        display_.ComboBox1 = input;
        calc::Outcome o;
        calc::ComboBox1KeyDown(display_, calc::VK_RETURN, &o);
        display_.history.clear(); // nothing here reads the stack: keep memory flat
        if (json_) {
            nlohmann::ordered_json j;
            j["input"] = latin1_to_utf8(input);
            j["default"] = latin1_to_utf8(display_.Edit2);
            j["real"] = latin1_to_utf8(display_.Edit1);
            j["integer"] = latin1_to_utf8(display_.Edit3);
            j["status"] = latin1_to_utf8(display_.StatusBar1);
            j["colour"] = colour_name(display_.Color);
            j["radix"] = xxxx::BIT_HEX_OCT;
            j["real_eval"] = {{"out", latin1_to_utf8(o.real_out)},
                              {"message", latin1_to_utf8(o.real_message)},
                              {"error", o.real_error}};
            j["integer_eval"] = {{"out", latin1_to_utf8(o.integer_out)},
                                 {"message", latin1_to_utf8(o.integer_message)},
                                 {"error", o.integer_error}};
            out_ += j.dump();
            out_ += '\n';
        } else {
            out_ += "> " + latin1_to_utf8(input) + "\n";
            out_ += "  Default result: " + latin1_to_utf8(display_.Edit2) + "\n";
            out_ += "  Real result:    " + latin1_to_utf8(display_.Edit1) + "\n";
            out_ += "  Integer result: " + latin1_to_utf8(display_.Edit3) + "\n";
            out_ += "  Status line:    " + latin1_to_utf8(display_.StatusBar1) + "\n";
            out_ += std::string("  Colour:         ") + colour_name(display_.Color) + "\n";
        }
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
        for (const auto& e : expressions) session.request(e);
        session.flush();
        return 0;
    }

    // One request per line; the result of each line is written before the next is read when a
    // person types at a terminal.
    const bool interactive = isatty(STDIN_FILENO) != 0;
    std::string line;
    std::vector<char> buf(1 << 16);
    bool pending = false;
    for (;;) {
        // A terminal hands over one line per read, so this waits for no more than a line.
        const ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            std::perror("tavrenos-eval: standard input");
            session.flush();
            return 1;
        }
        if (n == 0) break;
        for (ssize_t k = 0; k < n; ++k) {
            const char c = buf[static_cast<std::size_t>(k)];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                session.request(line);
                line.clear();
                pending = false;
                if (interactive) session.flush();
            } else {
                line += c;
                pending = true;
            }
        }
    }
    if (pending) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        session.request(line);
    }
    session.flush();
    return 0;
}
