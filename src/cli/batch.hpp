// SPDX-License-Identifier: GPL-3.0-or-later
// The sizes the batch evaluator works in: its tests take them from here.
#pragma once

#include <cstddef>

#include "xxxx.hpp"

namespace cli {

// Requests that are ready are evaluated in batches of at most this many lines...
inline constexpr std::size_t kBatchLines = 16384;
// ...and of at most about this many bytes of input text (a line at the input limit may leave
// an evaluator's texts several times as long).
inline constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// A line keeps at most this many of its first characters: an evaluator refuses a longer text
// after trimming (error 39), so the rest of a longer line is only counted and trimmed.
inline constexpr std::size_t kKeptInput = xxxx::MAX_TEXT;

} // namespace cli
