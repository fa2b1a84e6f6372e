// SPDX-License-Identifier: GPL-3.0-or-later
// tavrenos-eval: runs calculation requests without a window, one per argument or per line of
// input, on one display that carries over from request to request as in the window.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "line.hpp"
#include "output.hpp"
#include "request.hpp"
#include "session.hpp"

namespace {

using namespace cli;

const char* const kUsage =
    "usage: tavrenos-eval [OPTION...] [--] [EXPRESSION...]\n"
    "\n"
    "Evaluates each request as the calculator does when Return is pressed in its input line:\n"
    "once over reals and once over 32-bit integers, and prints what the window would show.\n"
    "Requests are taken in the order given: each EXPRESSION is one, and so is each line of a\n"
    "FILE given with -f; with neither, each line of standard input is one. All requests of a\n"
    "run share one display, so texts a request leaves alone, and a requested radix, carry over.\n"
    "\n"
    "  --json             one JSON object per request, on one line: input, default, real,\n"
    "                     integer, status, colour, radix, real_eval and integer_eval\n"
    "                     ({out, message, error})\n"
    "  -q, --value        one line per request: the Integer result for a radix request, the\n"
    "                     Default result otherwise; the status line when the window is red\n"
    "  -f, --file FILE    the lines of FILE are requests, at this place among the others;\n"
    "                     repeatable; '-' is standard input\n"
    "  -j, --jobs N       evaluate on N threads (default: the processors this process may run\n"
    "                     on); 1 evaluates on the calling thread\n"
    "  --utf8             take UTF-8 that spells Latin-1 characters as those characters, also\n"
    "                     with --json and in pipes (without it: only for arguments and typed\n"
    "                     lines, at a terminal whose locale is UTF-8, without --json)\n"
    "  -V, --version      print the version and exit\n"
    "  -h, --help         show this text and exit\n"
    "  --                 end of options: what follows is an expression\n"
    "\n"
    "An argument that begins with '-' but is no option above is an expression ('-2+3'); one\n"
    "that begins with '--' is taken as an option unless it follows '--'.\n"
    "\n"
    "A request holds at most 32767 characters once its blanks are trimmed; a longer one is\n"
    "refused with error 39. The input of a line longer than that is shown as its first 32767\n"
    "characters and the length of the whole line.\n"
    "Texts are 8-bit characters; in the output each byte is the Latin-1 character of its code,\n"
    "in UTF-8. At a terminal, control characters are shown as \\xNN.\n"
    "\n"
    "Exit status: 0 when all input was read and all output written (a calculation that fails\n"
    "is a result), 1 after a read or write error (named on standard error), 2 for a usage\n"
    "error.\n";

constexpr std::size_t kMaxJobs = 1024;

struct Source {
    bool file; // else an expression
    std::string text;
};

struct Options {
    Form form = Form::Readable;
    bool form_given = false;
    bool utf8 = false;
    std::size_t jobs = 0; // 0: the processors available
    std::vector<Source> sources;
};

enum class Action { Run, Help, Version, Usage };

bool parse_jobs(std::string_view s, std::size_t& jobs) {
    if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    jobs = std::stoul(std::string(s));
    return jobs >= 1 && jobs <= kMaxJobs;
}

// Reads the command line into opt; on a usage error, problem says what is wrong. Only the
// options listed in the usage are options, and every word that begins with "--": any other
// argument is an expression, so '-2+3' needs no "--" before it.
Action parse(int argc, char** argv, Options& opt, std::string& problem) {
    auto set_form = [&](Form f, const std::string& word) {
        if (opt.form_given && opt.form != f) {
            problem = "'" + word + "' and the form chosen before exclude each other (--json, --value)";
            return false;
        }
        opt.form = f;
        opt.form_given = true;
        return true;
    };
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!options) {
            opt.sources.push_back({false, a});
            continue;
        }
        // The value of an option: the rest of "--name=VALUE", or the next argument.
        std::string value;
        auto takes_value = [&](const char* shortname, const char* longname) {
            const std::string prefix = std::string(longname) + "=";
            if (a.rfind(prefix, 0) == 0) {
                value = a.substr(prefix.size());
                return true;
            }
            if (a != shortname && a != longname) return false;
            if (i + 1 >= argc) {
                problem = "option '" + a + "' needs a value";
                value.clear();
                return true;
            }
            value = argv[++i];
            return true;
        };
        if (a == "--") {
            options = false;
        } else if (a == "-h" || a == "--help") {
            return Action::Help;
        } else if (a == "-V" || a == "--version") {
            return Action::Version;
        } else if (a == "--json") {
            if (!set_form(Form::Json, a)) return Action::Usage;
        } else if (a == "-q" || a == "--value") {
            if (!set_form(Form::Value, a)) return Action::Usage;
        } else if (a == "--utf8") {
            opt.utf8 = true;
        } else if (takes_value("-f", "--file")) {
            if (!problem.empty()) return Action::Usage;
            if (value.empty()) {
                problem = "option '" + a + "' needs a file name";
                return Action::Usage;
            }
            opt.sources.push_back({true, value});
        } else if (takes_value("-j", "--jobs")) {
            if (!problem.empty()) return Action::Usage;
            if (!parse_jobs(value, opt.jobs)) {
                problem = "'" + value + "' is no number of threads (1 to " + std::to_string(kMaxJobs) + ")";
                return Action::Usage;
            }
        } else if (a.rfind("--", 0) == 0) {
            problem = "unknown option '" + a + "' (put -- before an expression that begins with '--')";
            return Action::Usage;
        } else {
            opt.sources.push_back({false, a});
        }
    }
    return Action::Run;
}

// A standard descriptor that is closed stays unusable: a file opened later must not take its
// number and be read as standard input or written as standard output.
void keep_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int got = open("/dev/null", fd == STDOUT_FILENO ? O_RDONLY : O_WRONLY);
        if (got != fd && got >= 0) close(got);
    }
}

bool locale_is_utf8() {
    if (!std::setlocale(LC_CTYPE, "")) return false;
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C"); // every text conversion stays the same under every locale
    return utf8;
}

void report(const std::string& name, int error) {
    std::fprintf(stderr, "tavrenos-eval: %s: %s\n", name.c_str(), std::strerror(error));
}

// Whether a read would return at once: input waiting, its end, or an error.
bool input_ready(int fd) {
    pollfd p{fd, POLLIN, 0};
    int r;
    while ((r = poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

// Takes each line of fd as a request (a carriage return before the line break is dropped, and
// the last line needs no line break). Whatever has been read is answered before a read that
// would wait: a program that sends a line and waits for its answer gets it, while input that
// is ready is taken in batches.
void read_lines(int fd, const std::string& name, bool utf8, Session& session) {
    LineReader reader(utf8);
    std::vector<char> buf(std::size_t{1} << 16);
    for (;;) {
        if (!input_ready(fd)) session.answer();
        const ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (try_again(fd, POLLIN)) continue;
            throw ReadError{name, errno}; // a line cut by the error is not taken
        }
        if (n == 0) break;
        std::string_view rest(buf.data(), static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
            session.add(reader.whole(rest.substr(0, nl), true));
        reader.add(rest);
    }
    if (!reader.empty()) session.add(reader.take(true));
}

// A file opened for reading, closed when done.
class InputFile {
  public:
    explicit InputFile(const std::string& name) : fd_(open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw ReadError{name, errno};
    }
    ~InputFile() { close(fd_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Runs the requests of every source in order. A read error ends the input: what was read
// before it is answered, then the error is named.
int run(const Options& opt) {
    Output out(STDOUT_FILENO);
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    const Style style{opt.form, terminal && opt.form != Form::Json};
    // Arguments and typed lines are taken as the terminal's UTF-8 when its locale says so.
    const bool typed_utf8 = opt.utf8 || (style.visible && locale_is_utf8());
    const bool stdin_utf8 = opt.utf8 || (typed_utf8 && isatty(STDIN_FILENO) != 0);
    Session session(out, style, opt.jobs != 0 ? opt.jobs : available_processors());
    try {
        try {
            LineReader arguments(typed_utf8);
            for (const Source& s : opt.sources) {
                if (!s.file) {
                    arguments.add(s.text);
                    session.add(arguments.take(false)); // an argument is one request, as it is
                } else if (s.text == "-") {
                    read_lines(STDIN_FILENO, "standard input", stdin_utf8, session);
                } else {
                    session.answer(); // opening a FIFO waits for its writer
                    InputFile file(s.text);
                    read_lines(file.fd(), s.text, opt.utf8, session);
                }
            }
            if (opt.sources.empty()) read_lines(STDIN_FILENO, "standard input", stdin_utf8, session);
        } catch (const ReadError& e) {
            session.finish();
            report(e.name, e.error);
            return 1;
        }
        session.finish();
    } catch (const WriteError& e) {
        report("standard output", e.error);
        return 1;
    }
    return 0;
}

int print(const char* text) {
    try {
        Output out(STDOUT_FILENO);
        out.put(text);
        out.close();
    } catch (const WriteError& e) {
        report("standard output", e.error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    keep_standard_descriptors();
    calc::keep_freed_memory();
    Options opt;
    std::string problem;
    switch (parse(argc, argv, opt, problem)) {
    case Action::Help:
        return print(kUsage);
    case Action::Version:
        return print("tavrenos-eval " TAVRENOS_VERSION "\n");
    case Action::Usage:
        std::fprintf(stderr, "tavrenos-eval: %s\nTry 'tavrenos-eval --help' for more information.\n",
                     problem.c_str());
        return 2;
    case Action::Run:
        break;
    }
    return run(opt);
}
