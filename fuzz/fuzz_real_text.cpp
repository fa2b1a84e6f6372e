// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the real result text read back, and the display form of any text.
#include "target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzing::run_check(data, size, fuzzing::real_text_round_trip);
}
