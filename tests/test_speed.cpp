// SPDX-License-Identifier: GPL-3.0-or-later
// A coarse guard for the speed of long inputs: every trap of traps.hpp at the input limit, one
// calculation request each (both evaluators, as Return runs them). The test's timeout (ctest label
// "speed", see tests/CMakeLists.txt) is far above what a request takes with the fast pass loop,
// and far below what the plain passes take on the traps that wrap an inside again and again: the
// guard fails when the fast path is lost. The benchmarks (bench/) measure; this only guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "request.hpp"
#include "traps.hpp"
#include "xxxx.hpp"

namespace {

std::vector<traps::Trap> bounded_traps() {
    std::vector<traps::Trap> all = traps::all();
    std::erase_if(all, [](const traps::Trap& t) { return !t.bounded; });
    return all;
}

} // namespace

namespace traps {
void PrintTo(const Trap& t, std::ostream* os) {
    *os << t.name << " (" << t.input.size() << " characters)";
}
} // namespace traps

class SpeedGuard : public testing::TestWithParam<traps::Trap> {};

TEST_P(SpeedGuard, RequestAtTheInputLimit) {
    calc::Display d;
    xxxx::BIT_HEX_OCT = 0;
    d.ComboBox1 = GetParam().input;
    EXPECT_TRUE(calc::ComboBox1KeyDown(d, calc::VK_RETURN));
}

INSTANTIATE_TEST_SUITE_P(Traps, SpeedGuard, testing::ValuesIn(bounded_traps()),
                         [](const testing::TestParamInfo<traps::Trap>& p) { return p.param.name; });
