// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: what the evaluators keep between passes changes no text and no status, on short
// texts, fast enough to explore (built without AddressSanitizer, see CMakeLists.txt).
#include "target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzing::run_check(data, size, fuzzing::reuse_agrees_short);
}
