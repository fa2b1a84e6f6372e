// The tuning constants of the fast pass loop, together. None of them changes a text or a status:
// they only decide how much is kept and reused (see docs/fast-passes.md).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Rlib::fast::tuning {

// Insides from this length on are reduced with a kept reduction: a shorter one costs less to
// reduce again than to keep. Tests and fuzz targets lower it (see KeptFromScope) so that short
// texts, which the plain passes reduce quickly, exercise the kept reductions.
inline constexpr int kKeptFrom = 256;
extern std::atomic<int> kept_from;
class KeptFromScope {
  public:
    explicit KeptFromScope(int length) : before_(kept_from.exchange(length)) {}
    ~KeptFromScope() { kept_from = before_; }
    KeptFromScope(const KeptFromScope&) = delete;
    KeptFromScope& operator=(const KeptFromScope&) = delete;

  private:
    int before_;
};

// How many kept reductions a pass loop holds (a unit of up to this many levels finds the one a
// unit back), and how many times it copies one to keep the inside it held as well.
inline constexpr std::size_t kSlots = 8;
inline constexpr int kCopies = 2 * static_cast<int>(kSlots);

// How many readings of the summation's terms a kept reduction holds (terms may be read in more
// than one phase).
inline constexpr std::size_t kReadings = 4;

// The runs of a reduction (the three operator classes and the summation), to turn characters run
// over into characters of the inside; and what an estimate of the characters run over may be short
// by, so that a common start that costs not much more than embedding is taken.
inline constexpr std::size_t kRuns = 4;
inline constexpr std::size_t kMargin = 16;

// How many characters a pass loop may compare to tell how far a kept text goes on as it begins,
// for a text of `length` characters.
inline constexpr std::int64_t compare_budget(std::int64_t length) { return 4 * length + 4096; }

} // namespace Rlib::fast::tuning
