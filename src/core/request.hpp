// The calculation request: what Return in the input line does. It reads and writes the window
// only through this small display struct, so the window, the batch evaluator and the tests all
// drive the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace calc {

inline constexpr int VK_RETURN = 13;
inline constexpr std::uint32_t clGreen = 0x8000; // 0xBBGGRR
inline constexpr std::uint32_t clRed = 0xFF;

struct Display {
    std::string ComboBox1;                // the expression in the input line
    std::vector<std::string> history;     // the input line's drop-down list (the stack)
    std::string Edit2;                    // "Default result"
    std::string Edit1;                    // "Real result"
    std::string Edit3;                    // "Integer result"
    std::string StatusBar1;               // the status line
    std::uint32_t Color = clGreen;        // the window's background colour
};

// What the two evaluators returned for the last request (shown by the batch evaluator).
struct Outcome {
    std::string real_out, real_message;
    std::int32_t real_error = 0;
    std::string integer_out, integer_message;
    std::int32_t integer_error = 0;
};

// The key-down handler of the input line and of the window: key code 13 (any shift state)
// runs one calculation request on d; any other key does nothing. Returns true when it ran.
bool ComboBox1KeyDown(Display& d, int Key, Outcome* outcome = nullptr);

} // namespace calc
