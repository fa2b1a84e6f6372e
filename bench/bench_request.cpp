// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one calculation request (both evaluators, as Return in the input line runs them):
// over typical expressions, reported as requests per second, for the whole request and for
// each evaluator alone; for each long input of traps.hpp at the input limit, as time per request;
// and for each at 4k, 8k, 16k and 32k characters, to show how the time grows with the length
// (--benchmark_filter=Growth).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Clib.hpp"
#include "Rlib.hpp"
#include "request.hpp"
#include "traps.hpp"
#include "xxxx.hpp"

namespace {

// Typical requests: the worked examples of the calculator's rules, one of each kind.
const std::vector<std::string> kTypical = {
    "2+3*4",       "2-3*-4",
    "1-2*3",       "2*3*4",
    "2^3^2",       "-2^2",
    "2^-2",        "1/3*3",
    "2-1E2*2",     "5-2",
    "3!*2",        "2*(3+4)",
    "SIN(PI/2)+1", "SQRT(16)*ROUND(2.5)",
    "5-(2-7)",     "(2)^(1+1)",
    "(0-2)^3",     "2 ** 3 + 10%",
    "(1+2)(3-4)",  "5--3",
    "7 +- 2",      "50%%",
    "255#h",       "3*4#Qabc",
    "1,5+2",       "sqrt(2)*pi",
    "12 mod 5",    "7 MOD 2 MOD 3",
    "ffh + 1",     "1,000 + 2",
    "1101b#h",     "7*3/2",
    "10-2+3",      "5-3-1+2",
    "-7/2",        "10\\3*2",
    "65536*65536", "100/7/2",
    "8*2/4",       "2^30",
    "LOG(100)",    "SIN(1)^2",
    "ROUND(3.5)",  "2.5",
    "1.23455",     "12345.6789",
    "0.00999",     "123456",
    "FFH#b",       "-2.5E-3/4^2",
};

void request(calc::Display& d, const std::string& text) {
    d.ComboBox1 = text;
    calc::ComboBox1KeyDown(d, calc::VK_RETURN);
    d.history.clear(); // the stack would only grow: keep memory flat over millions of requests
}

// One typical expression per iteration, in turn, through run(i), which returns the text it
// leaves (kept from being optimised away).
template <class Run> void over_typical(benchmark::State& state, Run run) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(i).data());
        if (++i == kTypical.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(kTypical.size()) + " expressions in turn");
}

void BM_TypicalRequest(benchmark::State& state) {
    calc::Display d;
    over_typical(state, [&](std::size_t i) -> const std::string& {
        request(d, kTypical[i]);
        return d.Edit3;
    });
}
BENCHMARK(BM_TypicalRequest);

// The same expressions through each evaluator alone: the real evaluator's MAINPROC, and the
// integer evaluator's MAINCALC with the radix request that MAINPROC leaves for each.
void BM_TypicalReal(benchmark::State& state) {
    std::string out, message;
    std::int32_t error = 0;
    over_typical(state, [&](std::size_t i) -> const std::string& {
        Rlib::MAINPROC(kTypical[i], out, message, error);
        return out;
    });
}
BENCHMARK(BM_TypicalReal);

void BM_TypicalInteger(benchmark::State& state) {
    std::vector<std::uint16_t> radix;
    for (const auto& text : kTypical)
        radix.push_back(Rlib::radix_after(text, radix.empty() ? 0 : radix.back()));
    std::string out, message;
    std::int32_t error = 0;
    over_typical(state, [&](std::size_t i) -> const std::string& {
        xxxx::BIT_HEX_OCT = radix[i];
        Clib::MAINCALC(kTypical[i], out, message, error);
        return out;
    });
}
BENCHMARK(BM_TypicalInteger);

void BM_Trap(benchmark::State& state, const std::string& input) {
    calc::Display d;
    for (auto _ : state) {
        xxxx::BIT_HEX_OCT = 0;
        request(d, input);
        benchmark::DoNotOptimize(d.Edit3.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(input.size()) + " characters");
}

} // namespace

int main(int argc, char** argv) {
    calc::keep_freed_memory(); // as the window and the batch evaluator do
    for (const auto& t : traps::all()) {
        benchmark::RegisterBenchmark(("BM_Trap/" + t.name).c_str(), BM_Trap, t.input)
            ->Unit(benchmark::kMillisecond);
    }
    // How the time grows with the length: every trap at 4k, 8k, 16k and 32k characters.
    for (std::size_t length : {4096, 8192, 16384, 32767}) {
        for (const auto& t : traps::all(length)) {
            benchmark::RegisterBenchmark(("BM_Growth/" + t.name + "/" + std::to_string(length)).c_str(),
                                         BM_Trap, t.input)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
