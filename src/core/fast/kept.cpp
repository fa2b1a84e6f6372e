// How a kept reduction is reused. An operator class runs over its input left to right; the
// text left of the scan is final except for the few characters that later operators may still
// read: those after the context start of the last operator (a literal written by an operator
// is never read past the character before the signs in front of it). So when the new input
// holds the old one, the class runs on the new characters until its state (the input index,
// and every character that the old run went on to read) is a state of the old run; from there
// it goes as the old run went, as long as that run read only characters the two inputs share,
// and the output of that stretch is taken from the old output. The class then runs on over
// the rest. The summation reads only to the right, so it follows the old summation once a
// term starts where an old term started.
#include "fast/kept.hpp"

#include <algorithm>
#include <limits>

namespace Rlib {

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// How many states of the new run between operators are compared with the old run: past the
// first characters of the shared part, such a state that matches none is unlikely to be followed
// by one that does.
constexpr int kTries = 256;
constexpr std::size_t kUnset = std::numeric_limits<std::size_t>::max();

std::int64_t sz(std::size_t n) { return static_cast<std::int64_t>(n); }
std::size_t ix(std::int64_t n) { return static_cast<std::size_t>(n); }

} // namespace

// A state of the new run that is a state of the old one, and how far the old run goes on.
struct KeptReduction::Stage::Plan {
    std::size_t q = 0;         // the first old step after the state
    std::size_t kept_end = 0;  // the old steps q .. kept_end - 1 are taken over
    std::int64_t lo = 0;       // old output index: the old run goes on to read from here (or 0)
    std::int64_t Lt = 0;       // the old output length at the state
    std::int64_t K2 = 0;       // the old output up to here is what the stretch leaves
    std::int64_t i2 = 0;       // the old input index where the stretch ends
    bool to_the_end = false;   // the stretch is the rest of the run
    std::string R2;            // the stretch's output from K2 on
};

bool KeptReduction::Stage::plan(std::string_view in, const Common& c, std::string_view pre, std::int64_t ik,
                                std::size_t& cursor, Plan& P) const {
    const std::int64_t iT = ik - c.x + c.a;
    if (iT < 1 || (iT < c.a && !c.from_start) || iT > c.a + c.m) return false;
    const std::int64_t hi = c.to_end ? kNever : c.a + c.m - 1; // the old run may read below hi
    const std::size_t n = steps_.size();

    // q: the first step with op >= iT. The states come in order: the first is looked up, the
    // others are found from the one before.
    std::size_t q = cursor;
    if (q == kUnset) {
        std::size_t lo_k = 0, hi_k = n;
        while (lo_k < hi_k) {
            const std::size_t mid = (lo_k + hi_k) / 2;
            if (op(mid) < iT) lo_k = mid + 1; else hi_k = mid;
        }
        q = lo_k;
    }
    while (q < n && op(q) < iT) ++q;
    cursor = q;
    const bool has_p = q > 0;
    if (has_p && end(q - 1) > iT) return false; // inside the right operand of a step

    // The old output at a state after step p_idx (or after none) at input index i: the tail of
    // that step, then input characters. -1 where it cannot be told from the new input.
    auto old_char = [&](std::size_t p_idx, bool with_p, std::int64_t i, std::int64_t pos) -> int {
        const std::int64_t base = with_p ? std::max<std::int64_t>(ctx(p_idx), 0) : 0;
        const std::int64_t k = pos - base;
        if (k < 0) return -1;
        if (with_p && k < sz(steps_[p_idx].tail.size())) return static_cast<unsigned char>(steps_[p_idx].tail[ix(k)]);
        const std::int64_t j = (with_p ? end(p_idx) + (k - sz(steps_[p_idx].tail.size())) : k);
        if ((j < c.a && !c.from_start) || j < 0 || j >= i) return -1;
        return static_cast<unsigned char>(in[ix(j - c.a + c.x)]);
    };

    // The length of that old output.
    auto old_length = [&](std::size_t p_idx, bool with_p, std::int64_t i) {
        return with_p ? std::max<std::int64_t>(ctx(p_idx), 0) + sz(steps_[p_idx].tail.size()) + (i - end(p_idx)) : i;
    };

    const std::int64_t Lt = old_length(q - 1, has_p, iT);
    const std::int64_t lo = q < n ? std::min(ctx(q), Lt) : Lt;
    const std::int64_t lo0 = std::max<std::int64_t>(lo, 0);
    const std::int64_t len = Lt - lo0;
    if (len > sz(pre.size()) || (lo < 0 && sz(pre.size()) != Lt)) return false;
    // From the right: a result that differs differs in its last digits.
    for (std::int64_t k = 1; k <= len; ++k) {
        if (old_char(q - 1, has_p, iT, Lt - k) != static_cast<unsigned char>(pre[pre.size() - ix(k)])) return false;
    }

    // The stretch: the old steps whose reads stay below hi.
    std::size_t that = q;
    for (std::size_t a = q, b = n; a < b;) {
        const std::size_t mid = (a + b) / 2;
        if (end(mid) < hi) { that = mid + 1; a = mid + 1; } else { b = mid; }
    }
    const bool kept = that > q;
    const bool has_p2 = kept || has_p;
    const std::size_t p2 = kept ? that - 1 : q - 1;
    const std::size_t q2 = that;
    P = Plan{};
    P.q = q;
    P.kept_end = that;
    P.lo = lo0;
    P.Lt = Lt;
    if (c.to_end && q2 >= n) {
        P.to_the_end = true;
        P.K2 = sz(out_.size());
        return true;
    }
    const std::int64_t i2 = std::min(q2 < n ? op(q2) : kNever, hi);
    if (i2 <= iT) return false;
    const std::int64_t Lt2 = old_length(p2, has_p2, i2);
    // The old output is taken up to where the step after the stretch may rewrite it (from lo0 on
    // at the least: a step that may reach the start of the text leaves none of it), the rest of
    // the state at the end of the stretch is made from its last step and the input.
    const std::int64_t K2 = std::max(q2 < n ? std::min(ctx(q2), Lt2) : Lt2, lo0);
    if (K2 > sz(out_.size())) return false;
    for (std::int64_t pos = K2; pos < Lt2; ++pos) {
        const int ch = old_char(p2, has_p2, i2, pos);
        if (ch < 0) return false;
        P.R2 += static_cast<char>(ch);
    }
    P.K2 = K2;
    P.i2 = i2;
    return true;
}

void KeptReduction::Reports::push_front(std::int64_t id, std::uint16_t gerr, std::uint16_t reported) {
    if (gerr != 0) gerr_.emplace_front(id, gerr);
    if (reported != 0) reported_.emplace_front(id, reported);
}

void KeptReduction::Reports::push_back(std::int64_t id, std::uint16_t gerr, std::uint16_t reported) {
    if (gerr != 0) gerr_.emplace_back(id, gerr);
    if (reported != 0) reported_.emplace_back(id, reported);
}

void KeptReduction::Reports::pop_front(std::int64_t id) {
    if (!gerr_.empty() && gerr_.front().first == id) gerr_.pop_front();
    if (!reported_.empty() && reported_.front().first == id) reported_.pop_front();
}

void KeptReduction::Reports::pop_back(std::int64_t id) {
    if (!gerr_.empty() && gerr_.back().first == id) gerr_.pop_back();
    if (!reported_.empty() && reported_.back().first == id) reported_.pop_back();
}

void KeptReduction::Reports::clear() {
    gerr_.clear();
    reported_.clear();
}

void KeptReduction::Stage::push_front(stream::Step s) {
    s.op -= in_off_;
    s.end -= in_off_;
    s.ctx -= out_off_;
    --first_id_;
    reports_.push_front(first_id_, s.gerr, s.reported);
    steps_.push_front(std::move(s));
}

void KeptReduction::Stage::push_back(stream::Step s) {
    s.op -= in_off_;
    s.end -= in_off_;
    s.ctx -= out_off_;
    reports_.push_back(first_id_ + sz(steps_.size()), s.gerr, s.reported);
    steps_.push_back(std::move(s));
}

void KeptReduction::Stage::pop_front() {
    reports_.pop_front(first_id_);
    ++first_id_;
    steps_.pop_front();
}

void KeptReduction::Stage::pop_back() {
    reports_.pop_back(first_id_ + sz(steps_.size()) - 1);
    steps_.pop_back();
}

void KeptReduction::Stage::restart(std::string_view in, std::string_view out, std::vector<stream::Step>& steps) {
    out_.assign(out);
    steps_.clear();
    reports_.clear();
    in_off_ = out_off_ = first_id_ = 0;
    for (auto& s : steps) push_back(std::move(s));
    in_len_ = sz(in.size());
}

KeptReduction::Common KeptReduction::Stage::advance(std::string_view in, const Common& c, char OPER,
                                                    STRFUNC FUNC) {
    std::vector<stream::Step> fresh;
    std::string pre;
    pre.push_back(in[0]); // the first character is never an operator
    Plan P;
    // Every state after an operator is compared (a run of operators may meet the old one only
    // when their results have run into zero or infinity), other states only near the start of
    // the shared part.
    int tries = kTries;
    bool past = !c.valid;
    std::size_t cursor = kUnset;
    auto stop = [&](const std::string& o, std::size_t i, bool after_operator) {
        if (past) return false;
        const std::int64_t ik = sz(i);
        if (ik < c.x && !c.from_start) return false;
        if (ik > c.x + c.m) {
            past = true;
            return false;
        }
        if (!after_operator) {
            if (tries == 0) return false;
            --tries;
        }
        return plan(in, c, o, ik, cursor, P);
    };
    if (!stream::run(pre, in, 1, OPER, FUNC, &fresh, stop)) {
        restart(in, pre, fresh);
        return {};
    }

    // pre is the new output up to the state; its last Lt - lo characters are the old output
    // from lo on, which the stretch goes on to rewrite as it did.
    const std::int64_t A = sz(pre.size()) - (P.Lt - P.lo);
    const std::int64_t d_in = c.x - c.a, d_out = A - P.lo;
    out_.replace_back(out_.size() - ix(P.K2), P.R2);
    out_.replace_front(ix(P.lo), std::string_view(pre).substr(0, ix(A)));
    while (steps_.size() > P.kept_end) pop_back();
    for (std::size_t k = 0; k < P.q; ++k) pop_front();
    in_off_ += d_in;
    out_off_ += d_out;
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) push_front(std::move(*it));
    Common next;
    next.valid = true;
    next.x = A;
    next.a = P.lo;
    next.m = P.K2 - P.lo;
    next.to_end = P.to_the_end;
    // The run over inputs that are the same from the start is the same: so are the outputs.
    next.from_start = c.from_start && A == P.lo;
    if (!P.to_the_end) {
        std::vector<stream::Step> tail;
        stream::run(out_, in, ix(P.i2 + d_in), OPER, FUNC, &tail, stream::ToTheEnd{});
        // What the rest of the run rewrote of the stretch's output is not shared any more.
        std::int64_t shared_end = A + next.m;
        for (const auto& s : tail) shared_end = std::min(shared_end, std::max<std::int64_t>(s.ctx, 0));
        next.m = std::max<std::int64_t>(shared_end - A, 0);
        if (shared_end < A) next.from_start = false;
        for (auto& s : tail) push_back(std::move(s));
    }
    in_len_ = sz(in.size());
    return next;
}

void KeptReduction::Sum::forget(std::map<std::int64_t, Onward>::iterator first,
                                std::map<std::int64_t, Onward>::iterator last) {
    for (auto it = first; it != last; ++it) {
        auto [b, e] = by_end_.equal_range(it->second.fail_end);
        for (auto j = b; j != e; ++j) {
            if (j->second == it->first) {
                by_end_.erase(j);
                break;
            }
        }
    }
    from_.erase(first, last);
}

std::optional<std::string> KeptReduction::Sum::run(std::string_view in, const Common& c) {
    // What is known holds for the new text where it lies in the shared part and reads only there.
    if (!c.valid) {
        from_.clear();
        by_end_.clear();
        off_ = 0;
    } else {
        const std::int64_t hi = c.to_end ? kNever : c.a + c.m - 1;
        forget(from_.begin(), from_.lower_bound(c.a - off_));
        forget(from_.lower_bound(c.a + c.m - off_), from_.end());
        if (hi != kNever) {
            for (auto it = by_end_.lower_bound(hi - off_); it != by_end_.end(); it = by_end_.erase(it)) {
                from_.erase(it->second);
            }
        }
        off_ += c.x - c.a;
    }

    // A text that begins as the last one did reads the same terms as far as both agree: the
    // run goes on from the last term the last run began there, with its sum and reports.
    std::size_t kept_terms = 0;
    double I_SUM = 0.0;
    std::uint16_t gerr_before = 0, reported_before = 0;
    std::int64_t ts = 0, fs = 0; // where the term starts, where its literal is searched
    if (c.valid && c.from_start) {
        const std::int64_t hi = c.to_end ? kNever : c.a + c.m - 1;
        const auto below = std::partition_point(run_.begin(), run_.end(), [&](const Begun& b) { return b.start < hi; });
        if (below - run_.begin() >= 2) {
            const Begun& b = *(below - 1);
            kept_terms = static_cast<std::size_t>(below - run_.begin()) - 1;
            ts = b.start;
            fs = ts + 1;
            I_SUM = b.sum;
            gerr_before = b.gerr;
            reported_before = b.reported;
        }
    }
    run_.resize(kept_terms);

    struct Term {
        std::int64_t start;
        std::uint16_t gerr, reported;
    };
    std::vector<Term> fresh;
    // Ends the run without a result: the fresh terms learn how the summation goes on from them.
    auto fail = [&](Onward onward) {
        for (auto t = fresh.rbegin(); t != fresh.rend(); ++t) {
            if (onward.gerr == 0) onward.gerr = t->gerr;
            if (onward.reported == 0) onward.reported = t->reported;
            if (t->start == 0) continue; // the first term is searched from its own start
            from_[t->start - off_] = {onward.fail_end - off_, onward.gerr, onward.reported};
            by_end_.emplace(onward.fail_end - off_, t->start - off_);
        }
        gerr_ = onward.gerr != 0 ? onward.gerr : gerr_before;
        reported_ = onward.reported != 0 ? onward.reported : reported_before;
        return std::nullopt;
    };
    const std::int64_t n = sz(in.size());
    std::uint16_t gerr_so_far = gerr_before, reported_so_far = reported_before;
    do {
        if (ts > 0) {
            const auto it = from_.find(ts - off_);
            if (it != from_.end()) {
                Onward known = it->second;
                known.fail_end += off_;
                return fail(known);
            }
        }
        const std::int64_t te = scan::forw(in, static_cast<int>(n), static_cast<int>(fs) + 1) - 1;
        xxxx::GERR = xxxx::REPORTED = 0;
        double I_LED = 0.0;
        const bool read = read_real(in.substr(ix(ts), ix(te - ts)), I_LED);
        fresh.push_back({ts, xxxx::GERR, xxxx::REPORTED});
        run_.push_back({ts, I_SUM, gerr_so_far, reported_so_far});
        if (xxxx::GERR != 0) gerr_so_far = xxxx::GERR;
        if (xxxx::REPORTED != 0) reported_so_far = xxxx::REPORTED;
        if (!read) return fail({te, 0, 0});
        I_SUM = I_SUM + I_LED;
        ts = te;
        fs = te + 1;
    } while (fs < n);
    gerr_ = gerr_so_far;
    reported_ = reported_so_far;
    return real_literal(I_SUM);
}

KeptReduction::Reduced KeptReduction::reduce_quietly(std::string_view text, std::optional<Shared> shared) {
    // What each step reports is told apart by clearing the error numbers before it; the status
    // is put back after them all.
    const std::uint16_t gerr = xxxx::GERR, reported = xxxx::REPORTED;
    Common c;
    if (shared && holds_ && shared->length > 0) {
        c.valid = true;
        c.x = sz(shared->at);
        c.a = sz(shared->last_at);
        c.m = sz(shared->length);
        c.to_end = shared->at + shared->length == text.size() && shared->last_at + shared->length == size_;
        c.from_start = shared->at == 0 && shared->last_at == 0;
    }
    c = stages_[0].advance(text, c, '^', YIX);
    c = stages_[1].advance(stages_[0].output(), c, '/', DIV_P);
    c = stages_[2].advance(stages_[1].output(), c, '*', MULT);
    Reduced r;
    r.result = sum_.run(stages_[2].output(), c);
    r.gerr = sum_.last_gerr();
    r.reported = sum_.last_reported();
    for (int s = 2; s >= 0; --s) {
        if (r.gerr == 0) r.gerr = stages_[s].reports().last_gerr();
        if (r.reported == 0) r.reported = stages_[s].reports().last_reported();
    }
    xxxx::GERR = gerr;
    xxxx::REPORTED = reported;
    holds_ = true;
    size_ = text.size();
    return r;
}

// The reports one after the other leave the status as the last number set and the last error
// reported leave it.
void KeptReduction::set_status(std::uint16_t gerr, std::uint16_t reported) {
    if (gerr != 0) xxxx::GERR = gerr;
    if (reported != 0) {
        xxxx::REPORTED = reported;
        xxxx::FEJL = xxxx::error_message(reported);
        xxxx::ERR_OCC = true;
    }
}

std::optional<std::string> KeptReduction::reduce(std::string_view text, std::optional<Shared> shared) {
    Reduced r = reduce_quietly(text, shared);
    set_status(r.gerr, r.reported);
    return std::move(r.result);
}

} // namespace Rlib
