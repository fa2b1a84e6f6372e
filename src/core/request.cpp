// SPDX-License-Identifier: GPL-3.0-or-later
#include "request.hpp"

#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Clib.hpp"
#include "Rlib.hpp"
#include "num.hpp"
#include "xxxx.hpp"

namespace calc {

namespace {

// The integer shown when only the real evaluation succeeded: the default result read back as a
// real, rounded half to even. Its digits are what STRWRITE writes into an empty text, and they
// hold no blanks for STRRTRIM and STRLTRIM to trim.
void derive_integer(const std::string& edit2, std::string& derived) {
    double value = 0.0;
    Rlib::STRREADD(edit2, 1, txt::len(edit2), value); // a failure reports error 20, value 0
    if (!(std::fabs(value) <= 2147483600.0)) {
        derived = "Integer overflow";
        return;
    }
    derived.assign(num::int_chars(static_cast<std::int32_t>(num::round_half_even(value))).view());
}

} // namespace

void keep_freed_memory() {
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the most the heap takes in place of a mapping of their own) come from the
    // heap, and its top is given back only past 128 MB free. Set, the two also stop the heap from
    // moving its own thresholds as blocks come and go.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

Outcome evaluate(std::string_view text) {
    Outcome o;
    evaluate(text, o);
    return o;
}

// Each evaluator takes a text of its own and works in it.
void evaluate(std::string_view text, Outcome& o, bool derive) {
    Rlib::MAINPROC(std::string(text), o.real_out, o.real_message, o.real_error);
    o.radix = xxxx::BIT_HEX_OCT;
    Clib::MAINCALC(std::string(text), o.integer_out, o.integer_message, o.integer_error);
    // Only the real evaluation succeeded, without a radix request: the integer box shows the
    // Default result (which is the real output) read back and rounded.
    if (derive && o.integer_error != 0 && o.radix == 0 && o.real_error == 0) {
        derive_integer(o.real_out, o.derived);
    } else {
        o.derived.clear();
    }
}

std::optional<Outcome> evaluate_unless_cancelled(const std::string& text, const std::atomic<bool>& cancel) {
    const xxxx::Status before = xxxx::saved_status();
    struct Watch {
        const std::atomic<bool>* outer = xxxx::cancel_request;
        explicit Watch(const std::atomic<bool>& flag) { xxxx::cancel_request = &flag; }
        ~Watch() { xxxx::cancel_request = outer; }
    } watch(cancel);
    try {
        return evaluate(text);
    } catch (const xxxx::Cancelled&) {
        xxxx::restore_status(before);
        return std::nullopt;
    } catch (...) {
        xxxx::restore_status(before); // an evaluation that could not end (out of memory) shows nothing either
        throw;
    }
}

bool ComboBox1KeyDown(Display& d, int Key, Outcome* outcome) {
    if (Key != VK_RETURN) return false;
    d.history.push_back(d.ComboBox1);
    // The real display is decided before the integer evaluation runs; as neither evaluation
    // reads the display, both run first and the display follows.
    Outcome o = evaluate(d.ComboBox1);
    show(d, o);
    if (outcome) *outcome = std::move(o);
    return true;
}

} // namespace calc
