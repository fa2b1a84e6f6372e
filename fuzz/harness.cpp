// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

#include "Rlib.hpp"
#include "fast/kept.hpp"
#include "fast/tuning.hpp"
#include "num.hpp"
#include "request.hpp"
#include "shapes.hpp"
#include "xxxx.hpp"

namespace fuzzing {

namespace {

const std::string kNotReal = "Not a real expression";
const std::string kNoError = "No error";

void reset_status() {
    xxxx::GERR = 0;
    xxxx::FEJL.clear();
    xxxx::ERR_OCC = false;
    xxxx::reported_error = 0;
    xxxx::BIT_HEX_OCT = 0;
}

// A text safe to print: printable ASCII as it is, every other byte as \xNN; long texts are cut.
std::string shown(std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    const std::size_t limit = 200;
    for (std::size_t i = 0; i < s.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    if (s.size() > limit) out += "... (" + std::to_string(s.size()) + " characters)";
    return "'" + out + "'";
}

bool plain_integer_text(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// What a request may keep from the one before it.
struct Before {
    std::size_t history = 0;
    std::string Edit2, Edit3, StatusBar1;
    std::uint32_t Color = 0;
    std::uint16_t radix = 0;
};

// What one request may leave on the display, given what the two evaluators returned; the
// empty text when all of it holds.
std::string check_request(const Before& before, const calc::Display& d, const calc::Outcome& o) {
    std::ostringstream why;
    const std::uint16_t radix = xxxx::BIT_HEX_OCT;
    const bool R = o.real_error != 0, B = radix != 0, I = o.integer_error != 0;

    if (d.history.size() != before.history + 1 || d.history.back() != d.ComboBox1)
        why << "the history did not get the input appended; ";
    if (radix > 3) why << "BIT_HEX_OCT is " << radix << "; ";
    if (o.integer_error != 0 && o.integer_error != -1)
        why << "integer error value " << o.integer_error << "; ";
    if (o.real_error < 0 || o.real_error > 0xFFFF) why << "real error value " << o.real_error << "; ";
    if (d.Color != calc::clGreen && d.Color != calc::clRed) why << "colour " << d.Color << "; ";

    if (R || B) {
        if (d.Edit1 != kNotReal)
            why << "Real result is " << shown(d.Edit1) << ", not \"" << kNotReal << "\"; ";
    } else {
        if (d.Edit1 != o.real_message) why << "Real result is not the real message; ";
        if (d.Edit2 != o.real_out) why << "Default result is not the real output; ";
        if (d.StatusBar1 != kNoError || d.Color != calc::clGreen)
            why << "a real success is not shown as one; ";
    }
    if (!I) {
        if (d.Edit3 != o.integer_out) why << "Integer result is not the integer output; ";
        if (R && d.Edit2 != o.integer_out) why << "Default result is not the integer output; ";
        if (d.StatusBar1 != kNoError || d.Color != calc::clGreen)
            why << "an integer success is not shown as one; ";
    } else if (B) {
        if (d.Edit3 != o.integer_out) why << "Integer result is not the converted integer output; ";
    } else if (!R) {
        if (d.Edit3 != "Integer overflow" && !plain_integer_text(d.Edit3))
            why << "derived Integer result " << shown(d.Edit3) << "; ";
    } else if (d.Edit3 != before.Edit3) {
        why << "Integer result changed although both evaluations failed; ";
    }
    if (R && I && (d.Color != calc::clRed || d.StatusBar1 != o.real_message))
        why << "a double failure is not shown as one; ";
    // The Default result changes only on a real success without radix, or an integer success.
    if (!((!R && !B) || !I) && d.Edit2 != before.Edit2) why << "Default result changed; ";
    // Status line and colour stay only when a radix request succeeded on the real side alone.
    if (!R && B && I && (d.StatusBar1 != before.StatusBar1 || d.Color != before.Color))
        why << "status line or colour changed; ";

    // An overlong text is refused by both evaluators before anything else is looked at.
    if (xxxx::trim(d.ComboBox1).size() > 32767) {
        if (o.real_error != 39 || !o.real_out.empty())
            why << "an overlong text was not refused by the real side; ";
        if (o.integer_error != -1) why << "an overlong text was not refused by the integer side; ";
        if (radix != before.radix) why << "an overlong text changed BIT_HEX_OCT; ";
    }

    std::string s = why.str();
    if (!s.empty()) s = "request " + shown(d.ComboBox1) + ": " + s;
    return s;
}

// Whether a text written again from a subnormal value may differ from the first: below the
// smallest normal double the values lie further apart than the text's thirteen digits, so the
// value nearest to the text may be written with other digits (1.000000000000E-311 is read as
// 9.99999999999947E-312). It must still lie within half a unit of the text's last digit plus
// half the spacing of the subnormals.
bool subnormal_within_reach(double x, double back, const std::string& text) {
    if (!(std::fabs(x) < std::numeric_limits<double>::min())) return false;
    const std::size_t e = text.find('E');
    if (e == std::string::npos) return false;
    const long double unit = std::pow(10.0L, std::stold(text.substr(e + 1)) - 12.0L);
    const long double reach = 0.5L * unit + 0.5L * std::numeric_limits<double>::denorm_min();
    return std::fabs(static_cast<long double>(back) - static_cast<long double>(x)) <= reach * 1.000001L;
}

// The width-20 text of x read back as a literal, bare and with a "+" in front as a splice may
// put it, gives x's text again with no error reported (for a subnormal x, a value as near).
std::string check_round_trip(double x) {
    const std::string text = Rlib::real_text(x, 20);
    std::ostringstream why;
    if (text.size() != 20) why << "the text " << shown(text) << " is not 20 characters; ";
    const std::string bare = xxxx::trim(text);
    const std::string forms[] = {text, bare, "+" + bare};
    for (const std::string& form : forms) {
        if (form == "+" + bare && std::signbit(x)) continue;
        reset_status();
        double back = std::nan("");
        const bool read = Rlib::READ_REAL(form, back);
        if (!read) {
            why << shown(form) << " is not read as a real literal; ";
            continue;
        }
        if (xxxx::ERR_OCC || xxxx::GERR != 0)
            why << "reading " << shown(form) << " reports error " << xxxx::GERR << "; ";
        const std::string again = Rlib::real_text(back, 20);
        if (again != text && !subnormal_within_reach(x, back, text))
            why << shown(form) << " reads back as a value written " << shown(again) << "; ";
    }
    // The display form of a finished text that holds this literal: it reads, so no error.
    reset_status();
    const std::string display = Rlib::PUT_NO_IN(bare);
    if (xxxx::ERR_OCC || xxxx::GERR != 0)
        why << "the display form of " << shown(bare) << " reports error " << xxxx::GERR << "; ";
    if (display.empty()) why << "the display form of " << shown(bare) << " is empty; ";

    std::string s = why.str();
    if (!s.empty()) {
        char bits[17];
        std::uint64_t u = 0;
        std::memcpy(&u, &x, sizeof u);
        std::snprintf(bits, sizeof bits, "%016llX", static_cast<unsigned long long>(u));
        s = "double 0x" + std::string(bits) + ": " + s;
    }
    return s;
}

// The status of an evaluation, as text for a comparison.
std::string status() {
    return std::to_string(xxxx::GERR) + " " + std::to_string(xxxx::reported_error) +
           (xxxx::ERR_OCC ? " set" : " unset") + " " + xxxx::FEJL;
}

// Each byte as a character the reduction accepts.
std::string accepted(std::string_view bytes) {
    static const char chars[] = "!%*+,-./0123456789ABCDEFHO^";
    std::string out;
    for (char c : bytes) out += chars[static_cast<unsigned char>(c) % (sizeof chars - 1)];
    return out;
}

} // namespace

std::string request_lines(std::string_view input) {
    reset_status();
    calc::Display d;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = input.find('\n', start);
        const std::string_view line =
            input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const Before before{d.history.size(), d.Edit2, d.Edit3, d.StatusBar1, d.Color, xxxx::BIT_HEX_OCT};
        d.ComboBox1 = std::string(line);
        calc::Outcome o;
        if (!calc::ComboBox1KeyDown(d, calc::VK_RETURN, &o)) return "Return did not run a request";
        std::string why = check_request(before, d, o);
        if (!why.empty()) return why;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {};
}

std::string real_text_round_trip(std::string_view input) {
    std::string why;
    if (input.size() >= sizeof(double)) {
        double x = 0.0;
        std::memcpy(&x, input.data(), sizeof x);
        if (std::isfinite(x)) why += check_round_trip(x);
    }
    double y = 0.0;
    if (num::parse_real(input, y) && std::isfinite(y)) why += check_round_trip(y);

    // Any bytes as a finished expression text: whatever the reader makes of them.
    reset_status();
    (void)Rlib::PUT_NO_IN(std::string(input));
    return why;
}

std::string evaluated(const std::string& text, bool fast) {
    const Rlib::PassesScope passes(fast);
    std::string OUTP, FMES, work;
    std::int32_t ERR = 0;
    reset_status();
    Rlib::MAINPROC(text, OUTP, FMES, ERR);
    std::string all = OUTP + "\n" + FMES + "\n" + std::to_string(ERR) + "\n";
    reset_status();
    all += Rlib::OPERATION(text, work) + "\n" + work + "\n" + status();
    return all;
}

namespace {

// How far the reuse check reaches: the lengths of the text of a shape, whether each text is
// evaluated with the reductions put off always and as usual or one of the two (an input's
// choice), and how long the grown text may get.
struct Reach {
    std::size_t shortest, lengths; // shortest .. shortest + lengths - 1 characters
    bool both_put_offs;
    std::size_t longest_grown;
};

constexpr Reach kWide{16, 205, true, 2048};
// Two evaluations a text in place of three, on texts a third as long or less, so that the fuzz
// target built without AddressSanitizer runs thousands of inputs a second. The kept reductions
// are used from 4 characters on, so that the short texts still take the fast paths.
constexpr Reach kShort{8, 41, false, 256};

std::string passes_agree(std::string_view input, const Reach& reach) {
    shapes::Choices c(input);
    const shapes::Shape shape = shapes::random_shape(c);
    const std::size_t length = reach.shortest + c.below(reach.lengths);
    const std::string text = shapes::noisy(shapes::render(shape, length), c, c.below(4) * c.below(60));
    std::vector<std::string> texts = {text};
    if (!text.empty()) {
        for (auto& v : shapes::variants(text, c)) {
            if (c.below(2) == 0) texts.push_back(std::move(v));
        }
    }
    for (const auto& t : texts) {
        const std::string plain = evaluated(t, false);
        // Once the input's choices are used up, the length of the text chooses.
        const bool always = reach.both_put_offs || (c.below(2) + t.size()) % 2 == 0;
        const bool as_usual = reach.both_put_offs || !always;
        for (std::size_t put_off_from : {std::size_t{0}, Rlib::fast::tuning::kPutOffFrom}) {
            if (!(put_off_from == 0 ? always : as_usual)) continue;
            const Rlib::fast::tuning::TuningScope tuning(4, put_off_from);
            const std::string fast = evaluated(t, true);
            if (plain != fast) {
                return shown(t) + " gives " + shown(fast) +
                       " with the fast passes (reductions put off from " + std::to_string(put_off_from) +
                       "), " + shown(plain) + " with the plain ones";
            }
        }
    }
    return {};
}

std::string reuse_within(std::string_view input, const Reach& reach) {
    std::string why = passes_agree(input, reach);
    if (!why.empty()) return why;

    // text[at, at + length) is the last text's [last_at, last_at + length).
    struct Shared {
        std::size_t at, last_at, length;
    };
    Rlib::fast::KeptReduction kept;
    bool kept_grown = false; // the kept text is `grown`
    std::string grown;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = input.find('\n', start);
        const std::string_view line =
            input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::optional<Shared> shared;
        if (line.size() >= 3 && line[0] == '\t' && grown.size() >= 2) {
            // A part of the last text: the two bytes after the tab say how much goes before and after.
            const std::size_t room = grown.size() / 2;
            const std::size_t cut_before = static_cast<unsigned char>(line[1]) % (room + 1);
            const std::size_t cut_after = static_cast<unsigned char>(line[2]) % (room + 1);
            grown = grown.substr(cut_before, grown.size() - cut_before - std::min(cut_after, room - 1));
            if (kept_grown) shared = Shared{0, cut_before, grown.size()};
        } else {
            // A vertical tab and a byte: the first characters that go (as a sign merged away).
            std::size_t cut = 0;
            std::string_view grow = line;
            if (grow.size() >= 2 && grow[0] == '\v') {
                cut = std::min<std::size_t>(1 + static_cast<unsigned char>(grow[1]) % 3, grown.size());
                grow.remove_prefix(2);
            }
            const std::size_t bar = grow.find('|');
            const std::string before = accepted(grow.substr(0, bar));
            const std::string after =
                bar == std::string_view::npos ? std::string() : accepted(grow.substr(bar + 1));
            if (grown.size() > reach.longest_grown) break;
            if (kept_grown && grown.size() > cut) shared = Shared{before.size(), cut, grown.size() - cut};
            grown = before + grown.substr(cut) + after;
        }
        kept_grown = false;
        if (!grown.empty()) {
            reset_status();
            if (grown.size() % 3 == 0) xxxx::ERR_EXIT(9); // a status left by an earlier report
            const bool expected = Rlib::SIMPLE_OPERATION(grown).has_value();
            const std::string expected_status = status();
            reset_status();
            if (grown.size() % 3 == 0) xxxx::ERR_EXIT(9);
            const std::string_view g = grown;
            const auto got = shared ? kept.reduce(g.substr(0, shared->at), shared->last_at, shared->length,
                                                  g.substr(shared->at + shared->length))
                                    : kept.reduce(g, 0, 0, {});
            Rlib::fast::KeptReduction::put_status(got);
            kept_grown = true;
            if (got.result != expected || status() != expected_status) {
                return shown(grown) + (got.result ? " has" : " has no") + " result, " + shown(status()) +
                       " kept, " + (expected ? "has" : "has no") + " result, " + shown(expected_status) +
                       " plainly";
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {};
}

} // namespace

std::string reuse_agrees(std::string_view input) {
    return reuse_within(input, kWide);
}

std::string reuse_agrees_short(std::string_view input) {
    return reuse_within(input, kShort);
}

} // namespace fuzzing
