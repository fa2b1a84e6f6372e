// One operator class over a text, as a stream: the text left of the scan is `out` (what the
// class has written so far), the text right of it is still the input. Each operator takes the
// literal that ends `out` and the literal that follows it in the input, and the literal of the
// result ends `out` again, so it becomes the left operand of the next operator of the class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Rlib.hpp"
#include "rlib_scan.hpp"

namespace Rlib::stream {

// What one operator did. Input indices and output indices count from 0.
struct Step {
    std::int64_t op;  // input index of the operator
    std::int64_t end; // input index just past its right operand
    // Output index of the first character that later operators may still read (-1 when they may
    // reach the start of the text): the character before the run of signs in front of the result.
    std::int64_t ctx;
    std::string tail;     // the output from ctx (from 0 when ctx is -1) to the end of the result
    // What the operator left in the status: the last error number set, and the number of the
    // last error reported with its message (0 for none).
    std::uint16_t gerr;
    std::uint16_t reported;
};

inline std::string_view whole(const std::string& s) { return s; }
inline std::string_view whole(const txt::EndsText& s) { return s.view(); }

// A state of the stream: `out` written, input index `i` next to be examined.
// Never stops early: the stream runs to the end of the input.
struct ToTheEnd {
    template <class Out> bool operator()(const Out&, std::size_t, bool) const { return false; }
};

// Runs the class from input index i (at least 1: the first character is never an operator) with
// `out` holding the text left of it. Each operator is appended to *steps when steps is given;
// then the error numbers are cleared before each operator so that what it reports can be told.
// After each character written and each operator, stop(out, i, after_operator) may end the
// stream; returns whether it did.
template <class Out, class Stop>
bool run(Out& out, std::string_view in, std::size_t i, char OPER, STRFUNC FUNC, std::vector<Step>* steps,
         Stop&& stop) {
    const std::size_t n = in.size();
    while (i + 1 < n) { // the last character is never an operator
        const char c = in[i];
        if (c != OPER) {
            out.push_back(c);
            ++i;
            if (stop(out, i, false)) return true;
            continue;
        }
        const int ISTART = scan::back(out, static_cast<int>(out.size())) + 1;
        const auto e = static_cast<std::size_t>(scan::forw(in, static_cast<int>(n), static_cast<int>(i) + 2) - 1);
        if (steps) xxxx::GERR = xxxx::REPORTED = 0;
        const auto first = static_cast<std::size_t>(ISTART - 1);
        double I1 = 0.0, I2 = 0.0;
        if (!read_real(whole(out).substr(first), I1)) {
            xxxx::ERR_EXIT(16);
            I1 = 0.0;
        }
        if (!read_real(in.substr(i + 1, e - (i + 1)), I2)) {
            xxxx::ERR_EXIT(16);
            I2 = 0.0;
        }
        I1 = FUNC(I1, I2);
        std::string IBU = real_literal(I1);
        // The left operand took the sign in front of it: a non-negative result must stay
        // separated from the digits before it ('2-3*4' gives '2+1.2E+001', not '21.2E+001').
        if (TAL_SET(IBU[0]) && first > 0 && TAL_SET(out[first - 1])) IBU = "+" + IBU;
        out.resize(first);
        out.append(IBU);
        if (steps) {
            std::size_t j = first;
            while (j > 0 && txt::is_sign(out[j - 1])) --j;
            const std::int64_t ctx = j > 0 ? static_cast<std::int64_t>(j) - 1 : -1;
            steps->push_back({static_cast<std::int64_t>(i), static_cast<std::int64_t>(e), ctx,
                              std::string(whole(out).substr(ctx < 0 ? 0 : static_cast<std::size_t>(ctx))), xxxx::GERR,
                              xxxx::REPORTED});
        }
        i = e;
        if (stop(out, i, true)) return true;
    }
    for (; i < n; ++i) out.push_back(in[i]);
    return false;
}

} // namespace Rlib::stream
