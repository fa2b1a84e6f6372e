// SPDX-License-Identifier: GPL-3.0-or-later
// The batch evaluator as a user runs it: arguments, standard input, files, JSON lines, options,
// terminals, failing outputs and long lines. Every test runs the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch.hpp"

namespace {

// A folder of this run's own, made when a test first needs it and removed at the end: runs of
// the suite side by side never meet.
class TempFolder : public ::testing::Environment {
  public:
    const std::string& path() {
        if (path_.empty()) {
            std::string pattern = ::testing::TempDir() + "tavrenos-cli-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
            path_ = pattern + "/";
        }
        return path_;
    }
    void TearDown() override {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }

  private:
    std::string path_;
};
TempFolder* const temp_folder = static_cast<TempFolder*>(::testing::AddGlobalTestEnvironment(new TempFolder));

// A file of the temporary folder with the given content.
std::string temp_file(const std::string& name, const std::string& content) {
    const std::string path = temp_folder->path() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Where the program's standard output goes.
enum class Out {
    Pipe,     // read by the test
    Terminal, // a pseudo-terminal read by the test
    Full,     // the full device: every write fails
    Closed,   // no standard output at all
    Gone,     // a pipe whose reader has gone
};

struct Launch {
    std::vector<std::string> args{};
    Out out = Out::Pipe;
    bool typed = false;          // standard input is the terminal (with Out::Terminal)
    std::string stdin_file{};    // standard input read from this file, else a pipe
    std::string ready{};         // in the pipe before the program starts (at most a pipe's buffer)
    bool ignore_sigpipe = false; // the program starts with SIGPIPE ignored
    bool one_processor = false;  // the program may run on one processor only
    bool nonblocking = false;    // standard input and output are left non-blocking
    std::string locale = "C";    // LC_ALL
};

struct Ran {
    int status = -1; // the exit status; -1 when ended by a signal or by the guard
    std::string out, err;
    long max_rss_kb = 0;     // the program's peak resident memory
    bool all_written = true; // the program read all the input the test sent
};

// How long the test waits for the program before it gives up: no timing, only a guard against
// a program that waits for ever.
constexpr auto kGuard = std::chrono::seconds(120);

// The program, running. The test writes its input and reads its output side by side, so that
// neither blocks however much passes.
class Child {
  public:
    explicit Child(const Launch& s);
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_fd_, out_fd_, err_fd_})
            if (fd >= 0) close(fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Input for the program: text, times over (typed at the terminal, or into the pipe).
    void send(const std::string& text, std::size_t times = 1) { pending_.push_back({text, times}); }
    // The end of the input: the pipe is closed, or end-of-file is typed.
    void end_input() {
        if (typed_) send("\x04");
        ending_ = true;
    }
    // Moves input and output until the output holds n lines; false when it ends before.
    bool wait_for_lines(std::size_t n) {
        return pump([&] { return std::count(out_.begin(), out_.end(), '\n') >= static_cast<long>(n); });
    }
    // Ends the input, takes all output and the exit status.
    Ran finish();
    pid_t pid() const { return pid_; }
    const std::string& out() const { return out_; }

  private:
    struct Piece {
        std::string text;
        std::size_t times;
    };
    bool pump(const std::function<bool()>& done);
    void write_some();
    void read_some(int& fd, std::string& to);
    void close_input() {
        if (!typed_ && in_fd_ >= 0) close(in_fd_);
        in_fd_ = -1;
    }

    pid_t pid_ = -1;
    bool typed_ = false, ending_ = false, all_written_ = true;
    int in_fd_ = -1, out_fd_ = -1, err_fd_ = -1;
    std::deque<Piece> pending_;
    std::size_t sent_ = 0; // of the first piece's text
    std::string out_, err_;
};

Child::Child(const Launch& s) : typed_(s.typed) {
    // A program that has stopped reading makes the test's writes fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    int master = -1, slave = -1;
    if (s.out == Out::Terminal) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // No echo of what is typed, and the output as the program wrote it.
        termios t{};
        tcgetattr(slave, &t);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(slave, TCSANOW, &t);
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
    }
    if (!s.typed && s.stdin_file.empty() && pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    if ((s.out == Out::Pipe || s.out == Out::Gone) && pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    if (!s.ready.empty() &&
        write(in[1], s.ready.data(), s.ready.size()) != static_cast<ssize_t>(s.ready.size()))
        throw std::runtime_error("the ready input does not fit the pipe");

    std::vector<std::string> words{TAVRENOS_EVAL};
    words.insert(words.end(), s.args.begin(), s.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        if (s.typed) {
            dup2(slave, STDIN_FILENO);
        } else if (!s.stdin_file.empty()) {
            dup2(open(s.stdin_file.c_str(), O_RDONLY), STDIN_FILENO);
        } else {
            dup2(in[0], STDIN_FILENO);
        }
        switch (s.out) {
        case Out::Pipe:
        case Out::Gone:
            dup2(out[1], STDOUT_FILENO);
            break;
        case Out::Terminal:
            dup2(slave, STDOUT_FILENO);
            break;
        case Out::Full:
            dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
            break;
        case Out::Closed:
            close(STDOUT_FILENO);
            break;
        }
        dup2(err[1], STDERR_FILENO);
        signal(SIGPIPE, s.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (s.one_processor) {
            cpu_set_t set;
            sched_getaffinity(0, sizeof set, &set);
            int first = 0;
            while (!CPU_ISSET(first, &set)) ++first;
            CPU_ZERO(&set);
            CPU_SET(first, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        if (s.nonblocking) {
            for (int fd : {STDIN_FILENO, STDOUT_FILENO}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        setenv("LC_ALL", s.locale.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int fd : {in[0], out[1], err[1], slave})
        if (fd >= 0) close(fd);
    in_fd_ = s.typed ? master : in[1];
    out_fd_ = s.out == Out::Terminal ? master : out[0];
    err_fd_ = err[0];
    if (s.out == Out::Gone) {
        close(out_fd_);
        out_fd_ = -1;
    }
    for (int fd : {in_fd_, out_fd_})
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool Child::pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (!done()) {
        if (pending_.empty() && ending_) close_input();
        std::vector<pollfd> fds;
        if (in_fd_ >= 0 && !pending_.empty()) fds.push_back({in_fd_, POLLOUT, 0});
        if (out_fd_ >= 0) fds.push_back({out_fd_, POLLIN, 0});
        if (err_fd_ >= 0) fds.push_back({err_fd_, POLLIN, 0});
        if (fds.empty()) return done();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int r = poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (r < 0 && errno != EINTR) return false;
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.events == POLLOUT) {
                write_some();
            } else if (p.fd == out_fd_) {
                read_some(out_fd_, out_);
            } else if (p.fd == err_fd_) {
                read_some(err_fd_, err_);
            }
        }
    }
    return true;
}

void Child::write_some() {
    Piece& piece = pending_.front();
    const ssize_t n = write(in_fd_, piece.text.data() + sent_, piece.text.size() - sent_);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return;
        all_written_ = false; // the program stopped reading
        pending_.clear();
        close_input();
        return;
    }
    sent_ += static_cast<std::size_t>(n);
    if (sent_ < piece.text.size()) return;
    sent_ = 0;
    if (--piece.times == 0) pending_.pop_front();
}

void Child::read_some(int& fd, std::string& to) {
    char buf[1 << 16];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        to.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The end; a terminal whose program has gone answers EIO.
        if (fd == in_fd_) in_fd_ = -1;
        close(fd);
        fd = -1;
    }
}

Ran Child::finish() {
    end_input();
    Ran r;
    const bool ended = pump([&] { return out_fd_ < 0 && err_fd_ < 0; });
    if (!ended) kill(pid_, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    r.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = std::move(out_);
    r.err = std::move(err_);
    r.max_rss_kb = usage.ru_maxrss;
    r.all_written = all_written_ && pending_.empty();
    return r;
}

// Runs the program to its end with this input.
Ran run(const Launch& s, const std::string& input = "", std::size_t times = 1) {
    Child child(s);
    if (!input.empty()) child.send(input, times);
    return child.finish();
}

struct CliRun {
    int status;
    std::string out;
};

// Runs tavrenos-eval with the given arguments and standard input; standard error follows the
// output.
CliRun run_eval(const std::vector<std::string>& args, const std::string& input = "") {
    Ran r = run({.args = args}, input);
    return {r.status, r.out + r.err};
}

std::vector<nlohmann::json> json_lines(const std::string& out) {
    std::vector<nlohmann::json> v;
    std::istringstream s(out);
    std::string line;
    while (std::getline(s, line)) v.push_back(nlohmann::json::parse(line));
    return v;
}

std::vector<std::string> text_lines(const std::string& out) {
    std::vector<std::string> v;
    std::istringstream s(out);
    std::string line;
    while (std::getline(s, line)) v.push_back(line);
    return v;
}

} // namespace

TEST(BatchEvaluator, JsonLinesShareOneDisplay) {
    CliRun r = run_eval({"--json"}, "2+3*4\n255#h\r\n\nabc\n1,5");
    ASSERT_EQ(r.status, 0) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;

    EXPECT_EQ(lines[0],
              nlohmann::json::parse(R"({"input": "2+3*4", "default": "14", "real": "1.400000000000E+001",
        "integer": "14", "status": "No error", "colour": "green", "radix": 0,
        "real_eval": {"out": "14", "message": "1.400000000000E+001", "error": 0},
        "integer_eval": {"out": "14", "message": "", "error": 0}})"));
    // "\r" before the line break is dropped; the default result is kept from the line before.
    EXPECT_EQ(lines[1]["input"], "255#h");
    EXPECT_EQ(lines[1]["default"], "14");
    EXPECT_EQ(lines[1]["integer"], "FF");
    EXPECT_EQ(lines[1]["radix"], 3);
    // An empty line keeps the radix request: the integer box gets the empty converted text.
    EXPECT_EQ(lines[2]["radix"], 3);
    EXPECT_EQ(lines[2]["integer"], "");
    EXPECT_EQ(lines[2]["colour"], "red");
    EXPECT_EQ(lines[2]["status"], " Error occured. Empty runstring.");
    EXPECT_EQ(lines[3]["real_eval"]["error"], 16);
    EXPECT_EQ(lines[3]["integer_eval"]["error"], -1);
    // The last line needs no line break.
    EXPECT_EQ(lines[4]["default"], "1.5");
    EXPECT_EQ(lines[4]["integer"], "15");
}

TEST(BatchEvaluator, ArgumentsAndTheEndOfOptions) {
    CliRun r = run_eval({"--json", "--", "-5+3", "2^10"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["default"], "-2");
    EXPECT_EQ(lines[1]["integer"], "1024");
}

TEST(BatchEvaluator, BytesAreLatin1Characters) {
    CliRun r = run_eval({"--json"}, std::string("2\xE9") + "3\n");
    ASSERT_EQ(r.status, 0);
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["input"], "2\xC3\xA9"
                                 "3"); // e-acute in UTF-8
    EXPECT_EQ(lines[0]["colour"], "red");
}

// Quotes, backslashes and control characters go out escaped, and read back as they came in.
TEST(BatchEvaluator, JsonStringsReadBack) {
    const std::string odd = std::string("\"a\\b\tc\x01\x1F\x7F\b\f\r") + "d\xFF";
    CliRun r = run_eval({"--json"}, odd + "\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\\u0001"), std::string::npos) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0]["input"], "\"a\\b\tc\x01\x1F\x7F\b\f\r"
                                 "d\xC3\xBF");
    EXPECT_EQ(lines[0]["real_eval"]["error"], 20);
}

// A character to escape is found wherever it stands in a text of any length, also behind a run
// of characters that go out as they are (the lengths around the blocks they are copied in).
TEST(BatchEvaluator, JsonEscapesAnywhereInALongText) {
    const std::string special = "\"\\\x01\x1F\x7F\x80\xFF";
    std::string input;
    std::vector<std::string> expected;
    for (const std::size_t length : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 20, 24, 31, 33}) {
        for (char c : special) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string line(length, '1');
                line[at] = c;
                input += line + "\n";
                std::string utf8 = line.substr(0, at);
                const auto b = static_cast<unsigned char>(c);
                utf8 += b < 0x80 ? std::string(1, c)
                                 : std::string{static_cast<char>(0xC0 | (b >> 6)),
                                               static_cast<char>(0x80 | (b & 0x3F))};
                expected.push_back(utf8 + line.substr(at + 1));
            }
        }
    }
    CliRun r = run_eval({"--json"}, input);
    ASSERT_EQ(r.status, 0);
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), expected.size()) << r.out;
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k]["input"], expected[k]) << k;
}

TEST(BatchEvaluator, ReadableOutput) {
    CliRun r = run_eval({"2+3*4"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "> 2+3*4\n"
                     "  Default result: 14\n"
                     "  Real result:    1.400000000000E+001\n"
                     "  Integer result: 14\n"
                     "  Status line:    No error\n"
                     "  Colour:         green\n");
}

TEST(BatchEvaluator, Options) {
    CliRun help = run_eval({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: tavrenos-eval"), std::string::npos);
    CliRun bad = run_eval({"--colour"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("unknown option '--colour'"), std::string::npos);
    CliRun none = run_eval({"--json"}, "");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

TEST(BatchEvaluator, StateCarriesOverBetweenBatches) {
    // Piped lines are taken in batches: a radix request and the kept texts must cross from the
    // last line of one batch to the first of the next as from any line to the next.
    // The input is a file, so that all of it is ready and the batches are full.
    constexpr std::size_t last = cli::kBatchLines - 1; // the last line of the first batch
    std::string input;
    for (std::size_t i = 0; i < last; ++i) input += i % 2 ? "7/2\n" : "2.5*3\n";
    input += "12#h\n\nabc\n";
    Ran r = run({.args = {"--json"}, .stdin_file = temp_file("batches.txt", input)});
    ASSERT_EQ(r.status, 0);
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), last + 3);
    EXPECT_EQ(lines[last - 1]["default"], "7.5");
    EXPECT_EQ(lines[last]["integer"], "0C");
    EXPECT_EQ(lines[last + 1]["radix"], 3); // the empty line keeps the request
    EXPECT_EQ(lines[last + 1]["integer"], "");
    EXPECT_EQ(lines[last + 1]["default"], "7.5"); // kept from before the request
    EXPECT_EQ(lines[last + 2]["radix"], 0);
    EXPECT_EQ(lines[last + 2]["default"], "7.5");
    EXPECT_EQ(lines[last + 2]["integer"], ""); // kept from the empty line
    EXPECT_EQ(lines[last + 2]["status"], " Error occured. Invalid real in string.");
}

// A text that requests leave alone stays on the display however many follow, on one thread
// (where each request's answer is written as it is read) as on several.
TEST(BatchEvaluator, KeptTextsOnOneThreadAndOnSeveral) {
    const std::string input = "2+3\n255#h\n12#h\n\n7#b\nabc\n1.5\n";
    CliRun one = run_eval({"--json", "--jobs", "1"}, input);
    CliRun several = run_eval({"--json", "--jobs", "3"}, input);
    ASSERT_EQ(one.status, 0) << one.out;
    EXPECT_EQ(one.out, several.out);
    auto lines = json_lines(one.out);
    ASSERT_EQ(lines.size(), 7u) << one.out;
    for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(lines[k]["default"], "5") << k;
    EXPECT_EQ(lines[4]["integer"], "111");
    EXPECT_EQ(lines[5]["integer"], "111"); // kept from the line before
    EXPECT_EQ(lines[5]["real"], "Not a real expression");
    EXPECT_EQ(lines[6]["default"], "1.5");
    EXPECT_EQ(lines[6]["integer"], "2");
}

// A write that fails ends the run: one message naming the cause, no further reading, exit 1.
TEST(BatchEvaluator, WriteErrors) {
    struct Case {
        const char* name;
        Launch setup;
        std::size_t lines; // of "1+1" on standard input
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"an argument to a full device", {.args = {"1+1"}, .out = Out::Full}, 0, "No space left on device"},
        {"the version to a full device",
         {.args = {"--version"}, .out = Out::Full},
         0,
         "No space left on device"},
        {"closed standard output", {.args = {"--json"}, .out = Out::Closed}, 1000000, "Bad file descriptor"},
        {"the reader gone, SIGPIPE ignored",
         {.args = {"--json"}, .out = Out::Gone, .ignore_sigpipe = true},
         1000000,
         "Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran r = run(c.setup, c.lines ? "1+1\n" : "", c.lines);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("tavrenos-eval: standard output: ") + c.cause + "\n");
        if (c.lines) {
            EXPECT_FALSE(r.all_written) << "it went on reading after the failure";
        }
    }
}

// A file that cannot be read ends the input: what came before is answered, the file and the
// cause are named, exit 1.
TEST(BatchEvaluator, ReadErrors) {
    const std::string missing = temp_folder->path() + "missing.txt";
    const std::string folder = temp_folder->path();
    struct Case {
        Launch setup;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {{.args = {"-q", "1+1", "-f", missing, "2+2"}}, "2\n", missing + ": No such file or directory"},
        {{.args = {"-q", "1+1", "-f", folder, "2+2"}}, "2\n", folder + ": Is a directory"},
        {{.args = {"-q"}, .stdin_file = folder}, "", "standard input: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        Ran r = run(c.setup);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "tavrenos-eval: " + c.err + "\n");
    }
}

// Each line read is answered before the program waits for the next, in a pipe as at a
// terminal: a program that sends a line and waits for its answer gets it.
TEST(BatchEvaluator, AnswersEachLineBeforeWaiting) {
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "typed at a terminal" : "through a pipe");
        Launch s{.args = {"-q"}};
        if (terminal) {
            s.out = Out::Terminal;
            s.typed = true;
        }
        Child child(s);
        child.send("1+1\n");
        ASSERT_TRUE(child.wait_for_lines(1)) << "no answer to the first line";
        child.send("2+2\n");
        ASSERT_TRUE(child.wait_for_lines(2)) << "no answer to the second line";
        Ran r = child.finish();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "2\n4\n");
    }
}

// Descriptors that another program left non-blocking are waited for, not taken as failed.
TEST(BatchEvaluator, NonBlockingDescriptors) {
    Ran r = run({.args = {"--json"}, .nonblocking = true}, "1+1\n", 100000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 100000);
}

// However long the lines, or a line without end, memory stays within a small bound; a line
// over the input limit is refused with error 39 and its input shortened to the limit, with the
// length of the whole line.
TEST(BatchEvaluator, MemoryStaysBoundedWhateverTheLines) {
    struct Case {
        const char* name;
        std::string piece;
        std::size_t times;
        std::size_t answers;
        bool overlong;
    };
    const std::string long_line = std::string(65535, '7') + "\n";
    const std::vector<Case> cases = {
        {"one line of 100 MB", "1+" + std::string(65534, ' '), 1600, 1, true},
        {"256 MB of NUL bytes without a line break", std::string(65536, '\0'), 4096, 1, true},
        {"lines of 64 KB", long_line, 1600, 1600, true},
        {"lines at the input limit", "1" + std::string(32765, ' ') + "1\n", 3000, 3000, false},
    };
    constexpr long kBoundKb = 64 * 1024; // four threads evaluating long texts, and the program
    // AddressSanitizer keeps freed memory aside and maps shadow memory: no bound holds there.
    constexpr bool sanitized =
#if defined(__SANITIZE_ADDRESS__)
        true;
#elif defined(__has_feature)
        __has_feature(address_sanitizer);
#else
        false;
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran r = run({.args = {"--json", "--jobs", "4"}}, c.piece, c.times);
        ASSERT_EQ(r.status, 0) << r.err;
        if (!sanitized) {
            EXPECT_LT(r.max_rss_kb, kBoundKb);
        }
        std::size_t answers = 0;
        std::istringstream out(r.out);
        for (std::string line; std::getline(out, line); ++answers) {
            if (answers > 2 && answers + 2 < c.answers) continue; // the first and last few
            const auto j = nlohmann::json::parse(line);
            EXPECT_EQ(j["real_eval"]["error"] == 39, c.overlong);
            EXPECT_EQ(j.contains("input_length"), c.overlong);
            if (c.overlong) {
                EXPECT_EQ(j["status"], " Error occured. Runstring TOO long.");
                EXPECT_EQ(j["integer_eval"]["error"], -1);
                const std::size_t whole = c.answers == 1 ? c.piece.size() * c.times : c.piece.size() - 1;
                EXPECT_EQ(j["input_length"], whole);
                EXPECT_EQ(j["input"].get<std::string>().size(), cli::kKeptInput);
            }
        }
        EXPECT_EQ(answers, c.answers);
    }
}

// At the input limit: the evaluators trim blanks first, so a line is too long only when what
// they keep is; a line's input is kept whole up to the limit.
TEST(BatchEvaluator, LinesAtTheInputLimit) {
    const std::size_t limit = cli::kKeptInput;
    auto ones = [](std::size_t n) { // '1+1+...+1', n characters (n odd)
        std::string s;
        while (s.size() + 2 <= n) s += "1+";
        return s + "1";
    };
    const std::string blanks(40000, ' ');
    struct Case {
        const char* name;
        std::string line; // without its line break
        const char* status;
        std::size_t length; // of the input shown; the line's own length is line.size() less a final "\r"
    };
    const std::vector<Case> cases = {
        {"the limit", ones(limit), "No error", limit},
        {"the limit and a carriage return", ones(limit) + "\r", "No error", limit},
        {"one over", ones(limit) + "1", " Error occured. Runstring TOO long.", limit},
        {"one over, a blank before the last", ones(limit - 2) + "+ 1", " Error occured. Runstring TOO long.",
         limit},
        {"within blanks", blanks + "1+1" + blanks, "No error", limit},
        {"the limit within blanks", blanks + ones(limit) + blanks + "\r", "No error", limit},
        {"blanks only", blanks, " Error occured. Empty runstring.", limit},
        {"carriage returns, the last dropped", std::string(limit + 1, '\r'),
         " Error occured. Invalid characters in runstring.", limit},
    };
    std::string input;
    for (const Case& c : cases) input += c.line + "\n";
    Ran r = run({.args = {"--json"}}, input);
    ASSERT_EQ(r.status, 0);
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::size_t whole = c.line.size() - (c.line.back() == '\r' ? 1 : 0);
        EXPECT_EQ(lines[k]["status"], c.status);
        EXPECT_EQ(lines[k]["input"], c.line.substr(0, c.length));
        EXPECT_EQ(lines[k].value("input_length", whole), whole);
        EXPECT_EQ(lines[k].contains("input_length"), whole > limit);
    }
    EXPECT_EQ(lines[4]["default"], "2");
    EXPECT_EQ(lines[5]["integer"], std::to_string(limit / 2 + 1));
}

// The threads: the processors the process may run on, or --jobs; one evaluates on the calling
// thread alone. Counted while the program waits for more input after a batch that shares.
TEST(BatchEvaluator, ThreadsFollowTheProcessorsAndJobs) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const long available = CPU_COUNT(&set);
    struct Case {
        std::vector<std::string> args;
        bool one_processor;
        long threads;
    };
    const std::vector<Case> cases = {
        {{"-q", "-j", "1"}, false, 1},  {{"-q", "--jobs", "3"}, false, 3},
        {{"-q", "--jobs=2"}, false, 2}, {{"-q"}, true, 1},
        {{"-q"}, false, available},
    };
    std::string ready;
    for (int i = 0; i < 2000; ++i) ready += "1+1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + (c.one_processor ? " on one processor" : ""));
        Child child({.args = c.args, .ready = ready, .one_processor = c.one_processor});
        ASSERT_TRUE(child.wait_for_lines(2000));
        const std::string tasks = "/proc/" + std::to_string(child.pid()) + "/task";
        const auto threads = std::distance(std::filesystem::directory_iterator(tasks), {});
        EXPECT_EQ(threads, c.threads);
        EXPECT_EQ(child.finish().status, 0);
    }
}

// At a terminal, control characters of the readable form are shown as \xNN; JSON and pipes
// keep the bytes (JSON escapes them its own way).
TEST(BatchEvaluator, ControlCharactersAtATerminal) {
    const std::string odd = "\x1b[2J\a1\x7f\x9b";
    struct Case {
        const char* name;
        Launch setup;
        std::string first_line;
    };
    const std::vector<Case> cases = {
        {"readable, at a terminal", {.args = {odd}, .out = Out::Terminal}, "> \\x1b[2J\\x071\\x7f\\x9b"},
        {"readable, in a pipe", {.args = {odd}}, "> " + odd.substr(0, 7) + "\xC2\x9B"},
        {"JSON, at a terminal",
         {.args = {"--json", odd}, .out = Out::Terminal},
         "{\"input\":\"\\u001b[2J\\u00071\x7f\xC2\x9B\","},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran r = run(c.setup);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.substr(0, c.first_line.size()), c.first_line);
        if (c.setup.out == Out::Terminal) {
            EXPECT_EQ(r.out.find_first_of("\x1b\a"), std::string::npos) << r.out;
        }
    }
}

// UTF-8 that spells Latin-1 characters is taken as them at a UTF-8 terminal (arguments and
// typed lines) and with --utf8; everything else is taken as bytes.
// A control character is shown visibly wherever it stands in a text of any length (the lengths
// around the blocks the other characters are copied in), and any other character as itself.
TEST(BatchEvaluator, ControlCharactersAnywhereAtATerminal) {
    const std::string special = "\x1b\x7f\x9b\xa0\xe9";
    std::string input;
    std::vector<std::string> expected;
    for (const std::size_t length : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 20, 33}) {
        for (char c : special) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string line(length, '1');
                line[at] = c;
                input += line + "\n";
                const auto b = static_cast<unsigned char>(c);
                const bool control = b < 0x20 || (b >= 0x7F && b < 0xA0);
                const char hex[] = "0123456789abcdef";
                const std::string shown = control ? std::string{'\\', 'x', hex[b >> 4], hex[b & 0xF]}
                                                  : std::string{static_cast<char>(0xC0 | (b >> 6)),
                                                                static_cast<char>(0x80 | (b & 0x3F))};
                expected.push_back("> " + line.substr(0, at) + shown + line.substr(at + 1));
            }
        }
    }
    Ran r = run({.out = Out::Terminal}, input);
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> inputs;
    for (std::string line : text_lines(r.out)) {
        if (!line.empty() && line.back() == '\r') line.pop_back(); // the terminal's line ends
        if (line.rfind("> ", 0) == 0) inputs.push_back(line);
    }
    EXPECT_EQ(inputs, expected);
}

TEST(BatchEvaluator, Utf8AtATerminalAndWhenAsked) {
    const std::string times = "2\xC3\x97"
                              "3"; // 2×3 in UTF-8
    const std::string euro = "2\xE2\x82\xAC"
                             "3"; // 2€3: no Latin-1 character
    struct Case {
        const char* name;
        Launch setup;
        std::string input;      // typed or piped
        std::string first_line; // of the output
    };
    const std::string utf8 = "C.UTF-8";
    const std::vector<Case> cases = {
        {"typed", {.out = Out::Terminal, .typed = true, .locale = utf8}, times + "\n", "> " + times},
        {"an argument", {.args = {times}, .out = Out::Terminal, .locale = utf8}, "", "> " + times},
        {"typed, not Latin-1",
         {.out = Out::Terminal, .typed = true, .locale = utf8},
         euro + "\n",
         "> 2\xC3\xA2\\x82\xC2\xAC"
         "3"},
        {"typed, no UTF-8 locale",
         {.out = Out::Terminal, .typed = true},
         times + "\n",
         "> 2\xC3\x83\\x97"
         "3"},
        {"piped",
         {.locale = utf8},
         times + "\n",
         "> 2\xC3\x83\xC2\x97"
         "3"},
        {"piped, --utf8", {.args = {"--utf8"}}, times + "\n", "> " + times},
        {"JSON, --utf8", {.args = {"--json", "--utf8", times}}, "", "{\"input\":\"" + times + "\","},
        {"JSON at a terminal",
         {.args = {"--json", times}, .out = Out::Terminal, .locale = utf8},
         "",
         "{\"input\":\"2\xC3\x83\xC2\x97"
         "3\","},
        {"a file, --utf8", {.args = {"--utf8", "-f", temp_file("utf8.txt", times)}}, "", "> " + times},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran r = run(c.setup, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(text_lines(r.out).at(0).substr(0, c.first_line.size()), c.first_line);
    }
    // The character taken is one of the evaluators' 8-bit texts: the multiplication sign is none
    // of their characters.
    auto j = json_lines(run({.args = {"--json", "--utf8", times}}).out).at(0);
    EXPECT_EQ(j["status"], " Error occured. Invalid characters in runstring.");
}

TEST(BatchEvaluator, VersionHelpAndUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out; // the whole output, or with a final "..." its start
        std::string err; // a part of the message
    };
    const std::string version = std::string("tavrenos-eval ") + TAVRENOS_VERSION + "\n";
    const std::vector<Case> cases = {
        {{"-V"}, 0, version, ""},
        {{"--version", "--colour"}, 0, version, ""},
        {{"-h"}, 0, "usage: tavrenos-eval [OPTION...] [--] [EXPRESSION...]\n...", ""},
        {{"--colour"}, 2, "", "unknown option '--colour'"},
        {{"--5"}, 2, "", "unknown option '--5'"},
        {{"-f"}, 2, "", "option '-f' needs a value"},
        {{"--file="}, 2, "", "option '--file=' needs a file name"},
        {{"-j", "0"}, 2, "", "'0' is no number of threads"},
        {{"--jobs=x"}, 2, "", "'x' is no number of threads"},
        {{"-j", "1025"}, 2, "", "'1025' is no number of threads (1 to 1024)"},
        {{"--json", "-q"}, 2, "", "'-q' and the form chosen before exclude each other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Ran r = run({.args = c.args});
        EXPECT_EQ(r.status, c.status);
        if (c.out.ends_with("...")) {
            EXPECT_TRUE(r.out.starts_with(c.out.substr(0, c.out.size() - 3))) << r.out;
        } else {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("Try 'tavrenos-eval --help'"), std::string::npos);
        }
    }
    const std::string help = run({.args = {"--help"}}).out;
    for (const char* part :
         {"--json", "-q, --value", "-f, --file FILE", "-j, --jobs N", "--utf8", "-V, --version",
          "Exit status: 0", "1 after a read or write error", "2 for a usage"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// Only the listed options and words that begin with "--" are options: any other argument that
// begins with "-" is an expression.
TEST(BatchEvaluator, ExpressionsThatBeginWithMinus) {
    Ran r = run({.args = {"-q", "-2+3", "-ffh", "-", "-j4", "--", "--5", "-q"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n-255\n Error occured. Invalid characters in runstring.\n"
                     " Error occured. Invalid characters in runstring.\n5\n"
                     " Error occured. Invalid characters in runstring.\n");
}

// The terse form: the Integer result for a radix request, the Default result otherwise, the
// status line when the window is red.
TEST(BatchEvaluator, ValueForm) {
    CliRun r = run_eval({"--value"}, "2+3*4\n255#h\n7/2\n1B\nabc\n\n1/0#h\n7/2#h\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "14\n"                                               // real
                     "FF\n"                                               // radix
                     "3.5\n"                                              // real, integer derived
                     "1\n"                                                // integer only
                     " Error occured. Invalid real in string.\n"          // red
                     " Error occured. Empty runstring.\n"                 // red
                     " Error occured. Invalid characters in runstring.\n" // red, radix
                     "03\n");                                             // radix, integer only
}

// Expressions and the lines of files are requests in the order given, on one display; "-" is
// standard input, and a file may come again.
TEST(BatchEvaluator, FilesAndExpressionsInOrder) {
    const std::string file = temp_file("requests.txt", "10\n20#h\r\n\n");
    Ran r = run({.args = {"-q", "1+1", "-f", file, "2+2", "--file", "-", "3+3", "--file=" + file}}, "5\n6");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n10\n14\n Error occured. Empty runstring.\n4\n5\n6\n6\n10\n14\n"
                     " Error occured. Empty runstring.\n");
}
