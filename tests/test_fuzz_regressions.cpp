// SPDX-License-Identifier: GPL-3.0-or-later
// Replays, through the same harness the fuzz targets run: every input a fuzz target ever failed
// on (tests/fuzz_regressions/<target>/, one input per file), the seed corpus of each target
// (fuzz/corpus/<target>/), and the long inputs of traps.hpp. The harness checks what each
// request leaves on the display and that real texts read back as themselves; a crash or a
// sanitizer report fails the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.hpp"
#include "request.hpp"
#include "traps.hpp"
#include "xxxx.hpp"

namespace fs = std::filesystem;

namespace {

struct Target {
    const char* name;   // as the fuzz target is called without "fuzz_"
    const char* folder; // of its findings and seeds: fuzz_reuse_short reads the inputs of fuzz_reuse
    std::string (*run)(std::string_view);
};

const Target kTargets[] = {
    {"request", "request", fuzzing::request_lines},
    {"real_text", "real_text", fuzzing::real_text_round_trip},
    {"reuse", "reuse", fuzzing::reuse_agrees},
    {"reuse_short", "reuse", fuzzing::reuse_agrees_short},
};

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The input files of a folder, in name order; notes (*.md) are not inputs.
std::vector<fs::path> inputs_in(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Replay {
    const Target* target;
    fs::path file;
};

void PrintTo(const Replay& r, std::ostream* os) {
    *os << r.target->name << ": " << r.file.string();
}

std::vector<Replay> regression_cases() {
    std::vector<Replay> cases;
    for (const Target& t : kTargets) {
        for (const auto& f : inputs_in(fs::path(TAVRENOS_FUZZ_REGRESSIONS) / t.folder))
            cases.push_back({&t, f});
    }
    return cases;
}

std::string test_name(const std::string& s) {
    std::string out;
    for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

} // namespace

class FuzzRegression : public testing::TestWithParam<Replay> {};

TEST_P(FuzzRegression, ReplaysCleanly) {
    const Replay& r = GetParam();
    EXPECT_EQ(r.target->run(read_bytes(r.file)), "") << r.file;
}

INSTANTIATE_TEST_SUITE_P(Findings, FuzzRegression, testing::ValuesIn(regression_cases()),
                         [](const testing::TestParamInfo<Replay>& p) {
                             return test_name(std::string(p.param.target->name) + "_" +
                                              p.param.file.filename().string());
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

// Every seed of every target passes the harness: the checks themselves agree with the examples
// the corpus is made of.
TEST(FuzzSeedCorpus, EverySeedReplaysCleanly) {
    for (const Target& t : kTargets) {
        const auto files = inputs_in(fs::path(TAVRENOS_FUZZ_CORPUS) / t.folder);
        EXPECT_FALSE(files.empty()) << "no seed inputs for " << t.name;
        for (const auto& f : files) EXPECT_EQ(t.run(read_bytes(f)), "") << f;
    }
}

namespace traps {
void PrintTo(const Trap& t, std::ostream* os) {
    *os << t.name << " (" << t.input.size() << " characters)";
}
} // namespace traps

class Trap : public testing::TestWithParam<traps::Trap> {};

// The Default and Integer results of the traps whose values follow plainly from the rules at
// full length: whatever keeps a long input fast must not change a character of them.
struct Shown {
    const char* name;
    std::string edit2, edit3;
};
const Shown kShown[] = {
    {"chain_mul", "1", "1"},
    {"chain_pow", "2", "2"},
    {"chain_div", "1", "1"},
    {"chain_add", "16384", "16384"},
    {"chain_sub", "-16382", "-16382"},
    {"chain_mod", "0", "0"}, // the real side refuses "MOD"; the integer result is the default one
    {"chain_implicit_product", "1", "1"},
    {"nesting", "1", "1"},
    {"blank_run_inside", "2", "2"},
    {"integer_power_of_one", "1", "1"},
    {"integer_power_after_parenthesis", "-1", "-1"},
    {"nesting_unreadable_sum", "8191", "8191"}, // 8191 ones; the real side refuses the '1B' term
};

TEST_P(Trap, RequestCompletesCleanly) {
    const traps::Trap& t = GetParam();
    EXPECT_LE(t.input.size(), traps::kLimit);
    EXPECT_EQ(fuzzing::request_lines(t.input), "");

    for (const Shown& shown : kShown) {
        if (shown.name != t.name) continue;
        calc::Display d;
        xxxx::BIT_HEX_OCT = 0;
        d.ComboBox1 = t.input;
        calc::ComboBox1KeyDown(d, calc::VK_RETURN);
        EXPECT_EQ(d.Edit2, shown.edit2);
        EXPECT_EQ(d.Edit3, shown.edit3);
    }
}

TEST(TrapResults, EveryNamedTrapExists) {
    const auto all = traps::all();
    for (const Shown& shown : kShown) {
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const traps::Trap& t) {
            return t.name == shown.name;
        })) << shown.name;
    }
}

// The traps whose cost the fast pass loop does not bound take too long at full length: the
// differential tests replay them at shorter lengths.
std::vector<traps::Trap> bounded_traps() {
    std::vector<traps::Trap> all = traps::all();
    std::erase_if(all, [](const traps::Trap& t) { return !t.bounded; });
    return all;
}

INSTANTIATE_TEST_SUITE_P(LongInputs, Trap, testing::ValuesIn(bounded_traps()),
                         [](const testing::TestParamInfo<traps::Trap>& p) { return p.param.name; });
