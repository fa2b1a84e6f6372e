// SPDX-License-Identifier: GPL-3.0-or-later
// Texts built from units of the syntax, in the shapes that make a rewriting evaluator slow or its
// shortcuts wrong: one unit repeated, units in runs or in turn, units wrapped around a core, with
// noise and foreign units mixed in; and texts grown, cut and re-ended from them. The fuzz
// harness, the tests of the fast pass loop and the search for slow inputs build them alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shapes {

// The pieces a unit is made of: signs, parentheses, "%", "!", ".", ",", digits, "E", "PI",
// function names, radix letters, operators, a blank, a "#".
inline const std::vector<std::string>& tokens() {
    static const std::vector<std::string> t = {
        "(",   "(", "(", ")", ")", "+", "-", "*", "/",   "^",    "**", "%",   "!",
        ".",   ",", "0", "1", "2", "5", "9", "E", "PI",  "SQRT", "LN", "SIN", "ROUND",
        "ABS", "B", "H", "O", "A", "X", " ", "#", "1.5", "50",   "E5", "1.1",
    };
    return t;
}

// A source of choices: random (seeded, the same on every machine) or read from bytes, so that a
// fuzzer's bytes map to the choices they make.
class Choices {
  public:
    explicit Choices(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 1), bytes_(), random_(true) {}
    explicit Choices(std::string_view bytes) : state_(0), bytes_(bytes), random_(false) {}
    // A number below n (n > 0); 0 once the bytes are used up.
    std::size_t below(std::size_t n) {
        if (random_) {
            state_ ^= state_ << 13;
            state_ ^= state_ >> 7;
            state_ ^= state_ << 17;
            return static_cast<std::size_t>(state_ % n);
        }
        if (at_ >= bytes_.size()) return 0;
        return static_cast<unsigned char>(bytes_[at_++]) % n;
    }
    bool done() const { return !random_ && at_ >= bytes_.size(); }

  private:
    std::uint64_t state_;
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool random_;
};

// How a shape is rendered to a length: one unit repeated; units one after the other, each
// repeated over its share; the units in turn, repeated together; or the first unit repeated, a
// core, then the second unit as often as the first.
enum class Kind { Repeat, Runs, Turns, Wrap };

struct Shape {
    Kind kind = Kind::Repeat;
    std::vector<std::string> units; // one to three
    std::string core;
};

inline std::string repeat_to(const std::string& unit, std::size_t length) {
    std::string s;
    if (unit.empty()) return s;
    while (s.size() + unit.size() <= length) s += unit;
    return s;
}

inline std::string render(const Shape& sh, std::size_t n) {
    switch (sh.kind) {
    case Kind::Repeat:
        return repeat_to(sh.units[0], n);
    case Kind::Runs: {
        std::string s;
        const std::size_t share = n / sh.units.size();
        for (const auto& u : sh.units) s += repeat_to(u, share);
        return s;
    }
    case Kind::Turns: {
        std::string turn;
        for (const auto& u : sh.units) turn += u;
        return repeat_to(turn, n);
    }
    case Kind::Wrap: {
        const std::string& open = sh.units[0];
        const std::string& close = sh.units.size() > 1 ? sh.units[1] : sh.units[0];
        if (sh.core.size() >= n) return sh.core.substr(0, n);
        const std::size_t k = (n - sh.core.size()) / (open.size() + close.size());
        std::string s = repeat_to(open, k * open.size()) + sh.core;
        for (std::size_t i = 0; i < k; ++i) s += close;
        return s;
    }
    }
    return {};
}

inline std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The shape as the traps.hpp expression that builds it (m: a traps maker).
inline std::string describe(const Shape& sh) {
    std::string units;
    for (std::size_t i = 0; i < sh.units.size(); ++i) units += (i ? ", " : "") + quoted(sh.units[i]);
    switch (sh.kind) {
    case Kind::Repeat:
        return "m.fill(\"\", " + quoted(sh.units[0]) + ")";
    case Kind::Runs:
        return "m.runs({" + units + "})";
    case Kind::Turns:
        return "m.turns({" + units + "})";
    case Kind::Wrap:
        return "m.wrapped(" + quoted(sh.core) + ", " + units + ")";
    }
    return {};
}

inline std::string random_unit(Choices& c, std::size_t longest = 5) {
    const auto& t = tokens();
    const std::size_t n = 1 + c.below(longest);
    std::string u;
    for (std::size_t i = 0; i < n; ++i) u += t[c.below(t.size())];
    return u;
}

inline Shape random_shape(Choices& c) {
    Shape sh;
    sh.kind = static_cast<Kind>(c.below(4));
    const std::size_t units = sh.kind == Kind::Repeat ? 1 : sh.kind == Kind::Wrap ? 2 : 2 + c.below(2);
    for (std::size_t i = 0; i < units; ++i) sh.units.push_back(random_unit(c));
    if (sh.kind == Kind::Wrap) sh.core = random_unit(c);
    return sh;
}

inline void mutate_unit(std::string& u, Choices& c) {
    const auto& t = tokens();
    const std::string tok = t[c.below(t.size())];
    const std::size_t at = c.below(u.size() + 1);
    switch (c.below(4)) {
    case 0:
        u.insert(at, tok);
        break;
    case 1:
        if (u.size() > 1) u.erase(std::min(at, u.size() - 1), 1);
        break;
    case 2:
        if (!u.empty()) u[std::min(at, u.size() - 1)] = tok[0];
        break;
    default:
        if (u.size() > 1) std::swap(u[c.below(u.size())], u[c.below(u.size())]);
    }
    if (u.size() > 24) u.resize(24);
    if (u.empty()) u = "(";
}

// A shape changed in one to three places: a unit or the core, another unit, or another way of
// putting the units together.
inline Shape mutate(Shape sh, Choices& c) {
    const std::size_t changes = 1 + c.below(3);
    for (std::size_t k = 0; k < changes; ++k) {
        const std::size_t what = c.below(10);
        if (what < 6) {
            mutate_unit(sh.units[c.below(sh.units.size())], c);
        } else if (what == 6 && sh.kind == Kind::Wrap) {
            mutate_unit(sh.core, c);
        } else if (what == 7 && sh.units.size() < 3 && (sh.kind == Kind::Runs || sh.kind == Kind::Turns)) {
            sh.units.push_back(random_unit(c));
        } else if (what == 8) {
            sh.kind = static_cast<Kind>(c.below(4));
            if (sh.kind == Kind::Repeat) sh.units.resize(1);
            while (sh.kind != Kind::Repeat && sh.units.size() < 2) sh.units.push_back(random_unit(c));
            if (sh.kind == Kind::Wrap) {
                sh.units.resize(2);
                if (sh.core.empty()) sh.core = random_unit(c);
            }
        } else {
            std::swap(sh.units.front(), sh.units.back());
        }
    }
    return sh;
}

// The text with noise: now and then a token or a foreign unit in place of a character, about
// per_thousand times in a thousand.
inline std::string noisy(const std::string& text, Choices& c, std::size_t per_thousand) {
    if (per_thousand == 0) return text;
    const auto& t = tokens();
    const std::string foreign = random_unit(c);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (c.below(1000) >= per_thousand) {
            out += text[i];
        } else if (c.below(2) == 0) {
            out += t[c.below(t.size())];
        } else {
            out += foreign;
        }
    }
    return out;
}

// Texts made from one: grown (a unit more in front, at the end, or both), cut (its first or
// last characters gone) and re-ended (its end in place of another).
inline std::vector<std::string> variants(const std::string& text, Choices& c) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    const std::string unit = random_unit(c);
    out.push_back(unit + text);
    out.push_back(text + unit);
    out.push_back(unit + text + random_unit(c));
    const std::size_t cut = 1 + c.below(std::max<std::size_t>(text.size() / 3, 1));
    out.push_back(text.substr(std::min(cut, text.size() - 1)));
    out.push_back(text.substr(0, text.size() - std::min(cut, text.size() - 1)));
    out.push_back(text.substr(0, text.size() - std::min(cut, text.size() - 1)) + random_unit(c, 8));
    return out;
}

} // namespace shapes
