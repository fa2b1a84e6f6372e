// SPDX-License-Identifier: GPL-3.0-or-later
// What each fuzz target does with one input: runs its check from the harness and stops with the
// reason on standard error when the check fails, so that libFuzzer keeps the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "harness.hpp"

namespace fuzzing {

inline int run_check(const std::uint8_t* data, std::size_t size, std::string (*check)(std::string_view)) {
    if (size > kMaxInput) return -1; // not kept in the corpus
    const std::string why = check({reinterpret_cast<const char*>(data), size});
    if (!why.empty()) {
        std::fprintf(stderr, "check failed: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}

} // namespace fuzzing
