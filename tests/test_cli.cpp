// The batch evaluator as a user runs it: arguments, standard input, JSON lines, options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CliRun {
    int status;
    std::string out;
};

// Runs tavrenos-eval with the given arguments and standard input.
CliRun run_eval(const std::string& args, const std::string& input = "") {
    // One input file per test: ctest runs the tests of this binary side by side.
    const std::string in_path = ::testing::TempDir() + "tavrenos_cli_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::ofstream(in_path, std::ios::binary) << input;
    const std::string cmd = std::string("'") + TAVRENOS_EVAL + "' " + args + " < '" + in_path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<nlohmann::json> json_lines(const std::string& out) {
    std::vector<nlohmann::json> v;
    std::istringstream s(out);
    std::string line;
    while (std::getline(s, line)) v.push_back(nlohmann::json::parse(line));
    return v;
}

} // namespace

TEST(BatchEvaluator, JsonLinesShareOneDisplay) {
    CliRun r = run_eval("--json", "2+3*4\n255#h\r\n\nabc\n1,5");
    ASSERT_EQ(r.status, 0) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;

    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"input": "2+3*4", "default": "14", "real": "1.400000000000E+001",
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
    CliRun r = run_eval("--json -- -5+3 2^10");
    ASSERT_EQ(r.status, 0) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["default"], "-2");
    EXPECT_EQ(lines[1]["integer"], "1024");
}

TEST(BatchEvaluator, BytesAreLatin1Characters) {
    CliRun r = run_eval("--json", std::string("2\xE9") + "3\n");
    ASSERT_EQ(r.status, 0);
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["input"], "2\xC3\xA9" "3"); // e-acute in UTF-8
    EXPECT_EQ(lines[0]["colour"], "red");
}

// Quotes, backslashes and control characters go out escaped, and read back as they came in.
TEST(BatchEvaluator, JsonStringsReadBack) {
    const std::string odd = std::string("\"a\\b\tc\x01\x1F\x7F\b\f\r") + "d\xFF";
    CliRun r = run_eval("--json", odd + "\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\\u0001"), std::string::npos) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0]["input"], "\"a\\b\tc\x01\x1F\x7F\b\f\r" "d\xC3\xBF");
    EXPECT_EQ(lines[0]["real_eval"]["error"], 20);
}

TEST(BatchEvaluator, ReadableOutput) {
    CliRun r = run_eval("2+3*4");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "> 2+3*4\n"
                     "  Default result: 14\n"
                     "  Real result:    1.400000000000E+001\n"
                     "  Integer result: 14\n"
                     "  Status line:    No error\n"
                     "  Colour:         green\n");
}

TEST(BatchEvaluator, Options) {
    CliRun help = run_eval("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: tavrenos-eval"), std::string::npos);
    CliRun bad = run_eval("--colour");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("unknown option '--colour'"), std::string::npos);
    CliRun none = run_eval("--json", "");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

TEST(BatchEvaluator, StateCarriesOverBetweenBatches) {
    // Piped lines are taken in batches: a radix request and the kept texts must cross from the
    // last line of one batch to the first of the next as from any line to the next.
    std::string input;
    for (int i = 0; i < 16383; ++i) input += i % 2 ? "7/2\n" : "2.5*3\n";
    input += "12#h\n\nabc\n";
    CliRun r = run_eval("--json", input);
    ASSERT_EQ(r.status, 0);
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 16386u);
    EXPECT_EQ(lines[16382]["default"], "7.5");
    EXPECT_EQ(lines[16383]["integer"], "0C");
    EXPECT_EQ(lines[16384]["radix"], 3);        // the empty line keeps the request
    EXPECT_EQ(lines[16384]["integer"], "");
    EXPECT_EQ(lines[16384]["default"], "7.5");  // kept from before the request
    EXPECT_EQ(lines[16385]["radix"], 0);
    EXPECT_EQ(lines[16385]["default"], "7.5");
    EXPECT_EQ(lines[16385]["integer"], "");     // kept from the empty line
    EXPECT_EQ(lines[16385]["status"], " Error occured. Invalid real in string.");
}
