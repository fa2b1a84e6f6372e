// SPDX-License-Identifier: GPL-3.0-or-later
// The blocks a kept reduction keeps its steps and their result places in, against plain
// containers: the tree of least values (LeastOf) by id, and the first id whose value is at most
// a bound. Each case is a run of random changes at both ends, with copies and assignments between
// them, compared after every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>

#include "fast/kept.hpp"

namespace {

struct BlockCase {
    unsigned seed;
    int changes;
    int most; // about how many elements (ids) the run holds at most
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << c.changes << " changes, up to about " << c.most;
}

} // namespace

class LeastOfBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(LeastOfBlocks, TellWhatTheValuesSetTell) {
    const BlockCase& c = GetParam();
    std::mt19937 rng(c.seed);
    Rlib::fast::LeastOf t;
    std::map<std::int64_t, std::int64_t> m; // the ids set and their values
    constexpr std::int64_t kNone = Rlib::fast::LeastOf::kNone;
    // Ids are set at both ends of a window that moves along, as the steps of a kept class are.
    std::int64_t lo = 1000, hi = 1000;
    for (int change = 0; change < c.changes; ++change) {
        const unsigned what = rng() % 100;
        const auto value = static_cast<std::int64_t>(rng() % 200) - 100;
        if (what < 30 && hi - lo < c.most) {
            t.set(hi, value);
            m[hi++] = value;
        } else if (what < 55 && hi - lo < c.most) {
            t.set(--lo, value);
            m[lo] = value;
        } else if (what < 72 && hi > lo) {
            t.unset(lo);
            m.erase(lo++);
        } else if (what < 89 && hi > lo) {
            t.unset(--hi);
            m.erase(hi);
        } else if (what < 93 && hi > lo) {
            const std::int64_t id = lo + static_cast<std::int64_t>(rng() % static_cast<unsigned>(hi - lo));
            t.set(id, value);
            m[id] = value;
        } else if (what < 96) {
            Rlib::fast::LeastOf copy(t);
            t = std::move(copy);
        } else {
            // Assigned into a tree whose block is larger, or smaller.
            Rlib::fast::LeastOf other;
            for (std::int64_t id = -5000; id < -5000 + static_cast<std::int64_t>(rng() % 3000); ++id) other.set(id, 7);
            other = t;
            t = std::move(other);
        }
        std::int64_t all = kNone;
        for (const auto& [id, v] : m) all = std::min(all, v);
        ASSERT_EQ(t.least_of_all(), all) << "after change " << change;
        // Ranges within the window and reaching out of it, with bounds around the values.
        for (int q = 0; q < 4; ++q) {
            const std::int64_t from = lo - 3 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(hi - lo + 6));
            const std::int64_t to = from + static_cast<std::int64_t>(rng() % static_cast<unsigned>(hi - lo + 6));
            const std::int64_t bound = static_cast<std::int64_t>(rng() % 220) - 110;
            std::int64_t least = kNone, first = to;
            for (auto it = m.lower_bound(from); it != m.end() && it->first < to; ++it) {
                least = std::min(least, it->second);
                if (first == to && it->second <= bound) first = it->first;
            }
            ASSERT_EQ(t.least(from, to), least) << from << ".." << to << " after change " << change;
            ASSERT_EQ(t.first_at_most(from, to, bound), first)
                << from << ".." << to << " at most " << bound << " after change " << change;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LeastOfBlocks,
                         testing::Values(BlockCase{1, 400, 8}, BlockCase{2, 2000, 40}, BlockCase{3, 3000, 300},
                                         BlockCase{4, 3000, 100}, BlockCase{5, 1500, 1000}));
