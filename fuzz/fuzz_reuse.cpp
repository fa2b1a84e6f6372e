// Fuzz target: what the evaluators keep between passes changes no text and no status.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzzing::kMaxInput) return -1; // not kept in the corpus
    const std::string why = fuzzing::reuse_agrees({reinterpret_cast<const char*>(data), size});
    if (!why.empty()) {
        std::fprintf(stderr, "check failed: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
