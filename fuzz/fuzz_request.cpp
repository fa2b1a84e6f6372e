// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: lines entered one after another into the calculator's input line.
#include "target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzing::run_check(data, size, fuzzing::request_lines);
}
