// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of what the fast pass loop assumes, made as it runs when the build asks for them
// (TAVRENOS_CHECK_CONTRACTS, on in the test and fuzz builds, off in Release): a claim that fails
// ends the program, so that a test or a fuzz target fails where the claim was made.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Rlib::fast {

#ifdef TAVRENOS_CHECK_CONTRACTS
inline constexpr bool kCheckContracts = true;
#else
inline constexpr bool kCheckContracts = false;
#endif

[[noreturn]] inline void contract_failed(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "fast pass loop: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void check(bool holds, std::string_view what, const std::string& detail = {}) {
    if (!holds) contract_failed(what, detail);
}

// Whether a check that costs as much as the text is long is made for the call numbered `call`:
// for every short text, and for the calls numbered by powers of two on long ones, so that the
// checks of a pass loop cost about as much as a reduction of each inside once.
inline bool affordable(std::size_t call, std::size_t length) {
    return length <= 1024 || (call & (call - 1)) == 0;
}

} // namespace Rlib::fast
