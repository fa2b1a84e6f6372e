// SPDX-License-Identifier: GPL-3.0-or-later
// What the core tests share: a fresh evaluation status and one repeatable source of random texts.
// (A test that runs the real evaluator's plain pass loop sets it for a scope with Rlib::PassesScope.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xxxx.hpp"

namespace testing_support {

// The evaluation status of a fresh thread (every part of it, reported_error included), with the radix
// request a previous line would have left.
inline void reset_status(std::uint16_t radix = 0) {
    xxxx::Status fresh;
    fresh.BIT_HEX_OCT = radix;
    xxxx::restore_status(fresh);
}

// The tests' random numbers: a linear congruential generator whose sequence is the same on every
// machine and every run, so that a failing case comes back.
class Random {
  public:
    explicit Random(std::uint32_t seed) : seed_(seed) {}
    // 0 to 32767.
    std::uint32_t next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return (seed_ >> 16) & 0x7FFF;
    }
    // 0 to n - 1.
    std::uint32_t below(std::size_t n) { return next() % static_cast<std::uint32_t>(n); }
    // Up to `longest` characters, each one of `alphabet`.
    std::string text(std::string_view alphabet, int longest) {
        std::string s;
        const auto n = static_cast<int>(below(static_cast<std::size_t>(longest) + 1));
        for (int k = 0; k < n; ++k) s += alphabet[below(alphabet.size())];
        return s;
    }

  private:
    std::uint32_t seed_;
};

} // namespace testing_support
