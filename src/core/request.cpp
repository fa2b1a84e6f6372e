#include "request.hpp"

#include <cmath>

#include "Clib.hpp"
#include "Rlib.hpp"
#include "num.hpp"
#include "xxxx.hpp"

namespace calc {

namespace {

// The integer shown when only the real evaluation succeeded: the default result read back as a
// real, rounded half to even.
std::string derive_integer(const std::string& edit2) {
    double value = 0.0;
    Rlib::STRREADD(edit2, 1, txt::len(edit2), value); // a failure reports error 20, value 0
    if (!(std::fabs(value) <= 2147483600.0)) return "Integer overflow";
    std::string text;
    int length = 0;
    Clib::STRWRITE(text, 1, length, static_cast<std::int32_t>(num::round_half_even(value)));
    return xxxx::STRLTRIM(xxxx::STRRTRIM(text));
}

} // namespace

bool ComboBox1KeyDown(Display& d, int Key, Outcome* outcome) {
    if (Key != VK_RETURN) return false;
    d.history.push_back(d.ComboBox1);

    std::string real_out, real_message;
    std::int32_t real_error = 0;
    Rlib::MAINPROC(d.ComboBox1, real_out, real_message, real_error);
    if (real_error != 0 || xxxx::BIT_HEX_OCT != 0) {
        d.Edit1 = "Not a real expression";
    } else {
        d.Edit2 = real_out;
        d.Edit1 = real_message;
        d.Color = clGreen;
        d.StatusBar1 = "No error";
    }

    std::string integer_out, integer_message;
    std::int32_t integer_error = 0;
    Clib::MAINCALC(d.ComboBox1, integer_out, integer_message, integer_error);
    if (integer_error == 0) {
        if (real_error != 0) d.Edit2 = integer_out;
        d.Edit3 = integer_out;
        d.Color = clGreen;
        d.StatusBar1 = "No error";
    } else if (xxxx::BIT_HEX_OCT != 0) {
        d.Edit3 = integer_out;
    } else if (real_error == 0) {
        d.Edit3 = derive_integer(d.Edit2);
    }

    if (real_error != 0 && integer_error != 0) {
        d.Color = clRed;
        d.StatusBar1 = real_message;
    }

    if (outcome) *outcome = {real_out, real_message, real_error, integer_out, integer_message, integer_error};
    return true;
}

} // namespace calc
