// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation request: what Return in the input line does. It reads and writes the window
// only through this small display struct, so the window, the batch evaluator and the tests all
// drive the same code.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

inline constexpr int VK_RETURN = 13;
inline constexpr std::uint32_t clGreen = 0x8000; // 0xBBGGRR
inline constexpr std::uint32_t clRed = 0xFF;

struct Display {
    std::string ComboBox1;            // the expression in the input line
    std::vector<std::string> history; // the input line's drop-down list (the stack)
    std::string Edit2;                // "Default result"
    std::string Edit1;                // "Real result"
    std::string Edit3;                // "Integer result"
    std::string StatusBar1;           // the status line
    std::uint32_t Color = clGreen;    // the window's background colour
};

// What the two evaluators returned for one request, and the radix requested after them.
struct Outcome {
    std::string real_out, real_message;
    std::int32_t real_error = 0;
    std::string integer_out, integer_message;
    std::int32_t integer_error = 0;
    std::uint16_t radix = 0; // BIT_HEX_OCT after MAINPROC (MAINCALC leaves it)
    std::string derived;     // the integer derived from the real output, when only that succeeded
};

// Lets the heap keep the memory a request frees for the next request, in place of giving it back
// to the system. A long request allocates its kept reductions and their copies anew each time (some
// tens of megabytes at the input limit), and memory given back is faulted in page by page again:
// about a third of the longest requests' time. What is kept is at most what the largest request
// needed. Each program that evaluates requests (the window, the batch evaluator, the benchmarks)
// calls it once at its start; it changes no text and no status.
void keep_freed_memory();

inline const std::string kNotReal = "Not a real expression";
inline const std::string kNoError = "No error";

// The key-down handler of the input line and of the window: key code 13 (any shift state)
// runs one calculation request on d; any other key does nothing. Returns true when it ran.
bool ComboBox1KeyDown(Display& d, int Key, Outcome* outcome = nullptr);

// The two halves of a request after the history entry. The evaluations read nothing of the
// display, so requests may be evaluated ahead (on other threads, each with the BIT_HEX_OCT its
// request finds) and shown in order afterwards.
Outcome evaluate(std::string_view text); // MAINPROC, then MAINCALC (and the derived integer)
// The same into o, whose texts keep their room from one request to the next. Without derive
// the derived integer is not made (o.derived stays empty), for a caller that shows the Integer
// result only after a radix request, where the integer evaluation's own output fills it.
void evaluate(std::string_view text, Outcome& o, bool derive = true);

// The same evaluation for a caller that may cancel it from another thread: unless cancel is set
// before the evaluation ends, its outcome. A cancelled one gives nothing and leaves the calling
// thread's evaluation status as it found it, so that the next request finds the radix requested
// before (an empty line after a radix request keeps it).
std::optional<Outcome> evaluate_unless_cancelled(const std::string& text, const std::atomic<bool>& cancel);

// What the boxes, the status line and the colour show: on the display itself, or on any struct
// with the same members that takes the texts of the outcome (the batch evaluator keeps
// references to them).
template <class D> void show_on(D& d, const Outcome& o) {
    const bool real_failed = o.real_error != 0, integer_failed = o.integer_error != 0;
    if (real_failed || o.radix != 0) {
        d.Edit1 = kNotReal;
    } else {
        d.Edit2 = o.real_out;
        d.Edit1 = o.real_message;
        d.Color = clGreen;
        d.StatusBar1 = kNoError;
    }

    if (!integer_failed) {
        if (real_failed) d.Edit2 = o.integer_out;
        d.Edit3 = o.integer_out;
        d.Color = clGreen;
        d.StatusBar1 = kNoError;
    } else if (o.radix != 0) {
        d.Edit3 = o.integer_out;
    } else if (!real_failed) {
        d.Edit3 = o.derived; // derived from the Default result just set
    }

    if (real_failed && integer_failed) {
        d.Color = clRed;
        d.StatusBar1 = o.real_message;
    }
}
inline void show(Display& d, const Outcome& o) {
    show_on(d, o);
}

} // namespace calc
