// SPDX-License-Identifier: GPL-3.0-or-later
// The tuning constants of the fast pass loop, together. None of them changes a text or a status:
// they only decide how much is kept and reused (see docs/fast-passes.md).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Rlib::fast::tuning {

// Insides from this length on are reduced with a kept reduction: a shorter one costs less to
// reduce again than to keep.
inline constexpr int kKeptFrom = 256;

// A pass that only loses its parentheses and whose inside surely gives no result text has its
// reduction put off (it only reports, and what follows usually overwrites that) when the last kept
// reduction ran over more characters than this afresh: it keeps the kept reductions current when
// they are cheap.
inline constexpr std::size_t kPutOffFrom = 1024;

// The two as the fast loop reads them. Tests and fuzz targets lower them (TuningScope), so that
// short texts, which the plain passes reduce quickly, exercise the kept reductions and the
// reductions put off: they change no text and no status.
extern std::atomic<int> kept_from;
extern std::atomic<std::size_t> put_off_from;
class TuningScope {
  public:
    TuningScope(int kept, std::size_t put_off)
        : kept_(kept_from.exchange(kept)), put_off_(put_off_from.exchange(put_off)) {}
    ~TuningScope() {
        kept_from = kept_;
        put_off_from = put_off_;
    }
    TuningScope(const TuningScope&) = delete;
    TuningScope& operator=(const TuningScope&) = delete;

  private:
    int kept_;
    std::size_t put_off_;
};

// Up to how many ")" a request's pass loop may note for its block to be kept for the next request
// on the same thread.
inline constexpr std::size_t kClosingsKept = 256;

// How many kept reductions a pass loop holds (a unit of up to this many levels finds the one a
// unit back), and how many times it copies one to keep the inside it held as well.
inline constexpr std::size_t kSlots = 8;
inline constexpr int kCopies = 2 * static_cast<int>(kSlots);

// How many readings of the summation's terms a kept reduction holds (terms may be read in more
// than one phase).
inline constexpr std::size_t kReadings = 4;

// How many operators of each class a kept reduction remembers by their operands, so that the same
// operands met again are not read and computed again.
inline constexpr std::size_t kOperatorsRemembered = 8;

// The runs of a reduction (the three operator classes and the summation), to turn characters run
// over into characters of the inside; and what an estimate of the characters run over may be short
// by, so that a common start that costs not much more than embedding is taken.
inline constexpr std::size_t kRuns = 4;
inline constexpr std::size_t kMargin = 16;
// The same when the estimate for embedding comes from a reduction before the last one of that kept
// text (its last was from the start or afresh): a chain that the new characters feed may run much
// further than it did then.
inline constexpr std::size_t kOlderMargin = 24;

// A kept reduction that takes an insertion copies, in each class, one of the parts it shares with
// the kept text: so many characters copied count as one character run over.
inline constexpr std::size_t kCopied = 1024;

// How long the output of a kept run may be at the states where a new run meets it under a longer
// run of signs (it is compared there, and the state where the new run goes on is rebuilt).
inline constexpr std::int64_t kUnderSignsState = 128;

// How many characters a pass loop may compare to tell how far a kept text goes on as it begins,
// for a text of `length` characters.
inline constexpr std::int64_t compare_budget(std::int64_t length) {
    return 4 * length + 4096;
}

} // namespace Rlib::fast::tuning
