// SPDX-License-Identifier: GPL-3.0-or-later
// The blocks a kept reduction keeps its steps and their result places in, against plain
// containers: the ring (fast/ring.hpp), whose slots are made only as it comes to them and whose
// copies and assignments keep what fits, and the tree of least values (LeastOf), whose copies
// hold a block just large enough for the ids set. Each case is a run of random changes at both
// ends, with copies and assignments between them, compared after every change.
//
// Bounds-checked element access, so that a slot of the ring read before it was made fails here.
#define _GLIBCXX_ASSERTIONS 1

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <random>
#include <string>

#include "fast/kept.hpp"
#include "fast/ring.hpp"

namespace {

struct BlockCase {
    unsigned seed;
    int changes;
    int most; // about how many elements (ids) the run holds at most
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << c.changes << " changes, up to about " << c.most;
}

using Ring = Rlib::fast::Ring<std::string>;

void expect_same(const Ring& r, const std::deque<std::string>& d, int change) {
    ASSERT_EQ(r.size(), d.size()) << "after change " << change;
    for (std::size_t k = 0; k < d.size(); ++k)
        ASSERT_EQ(r[k], d[k]) << "element " << k << " after change " << change;
}

} // namespace

class RingBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(RingBlocks, HoldWhatADequeHolds) {
    const BlockCase& c = GetParam();
    std::mt19937 rng(c.seed);
    Ring r;
    std::deque<std::string> d;
    // Texts longer than a short string's room, so that a slot not made, or moved from, shows.
    int next = 0;
    const auto value = [&] { return "element " + std::to_string(next++) + std::string(20, '.'); };
    for (int change = 0; change < c.changes; ++change) {
        const auto n = static_cast<int>(d.size());
        const unsigned what = rng() % 100;
        if (what < 30 && n < c.most) {
            const std::string v = value();
            r.push_back(v);
            d.push_back(v);
        } else if (what < 55 && n < c.most) {
            const std::string v = value();
            r.push_front(v);
            d.push_front(v);
        } else if (what < 72 && n > 0) {
            r.pop_front();
            d.pop_front();
        } else if (what < 89 && n > 0) {
            r.pop_back();
            d.pop_back();
        } else if (what < 93) {
            // A copy goes on in place of the ring.
            Ring copy(r);
            r = std::move(copy);
        } else if (what < 97) {
            // Assigned into a ring that holds other elements, in a block larger or smaller.
            Ring other;
            for (unsigned k = rng() % static_cast<unsigned>(2 * c.most + 1); k > 0; --k)
                other.push_front(value());
            for (unsigned k = rng() % 4; k > 0 && other.size() > 0; --k) other.pop_back();
            other = r;
            expect_same(other, d, change);
            r.swap(other);
        } else if (what < 98) {
            r.clear();
            d.clear();
        }
        expect_same(r, d, change);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RingBlocks,
                         testing::Values(BlockCase{1, 400, 8}, BlockCase{2, 2000, 40},
                                         BlockCase{3, 3000, 300}, BlockCase{4, 3000, 20},
                                         BlockCase{5, 1500, 1000}));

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
            for (std::int64_t id = -5000; id < -5000 + static_cast<std::int64_t>(rng() % 3000); ++id)
                other.set(id, 7);
            other = t;
            t = std::move(other);
        }
        std::int64_t all = kNone;
        for (const auto& [id, v] : m) all = std::min(all, v);
        ASSERT_EQ(t.least_of_all(), all) << "after change " << change;
        // Ranges within the window and reaching out of it, with bounds around the values.
        for (int q = 0; q < 4; ++q) {
            const std::int64_t from =
                lo - 3 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(hi - lo + 6));
            const std::int64_t to =
                from + static_cast<std::int64_t>(rng() % static_cast<unsigned>(hi - lo + 6));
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
                         testing::Values(BlockCase{1, 400, 8}, BlockCase{2, 2000, 40},
                                         BlockCase{3, 3000, 300}, BlockCase{4, 3000, 100},
                                         BlockCase{5, 1500, 1000}));
