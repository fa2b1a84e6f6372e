// The reduction of a parenthesis-free text, kept so that a text that shares a long part with it
// (holding it again with more characters before and after it, or being a part of it) is reduced
// at the cost of what differs. Parentheses that wrap an inside without a result text, level after
// level, give the passes exactly such texts.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fast/stream.hpp"

namespace Rlib {

class KeptReduction {
  public:
    // A part the text shares with the text of the last call: text[at, at + length) is
    // last[last_at, last_at + length).
    struct Shared {
        std::size_t at, last_at, length;
    };
    // What a reduction leaves: its result text, and the error number it set last and the
    // error it reported last (0 for none).
    struct Reduced {
        std::optional<std::string> result;
        std::uint16_t gerr = 0, reported = 0;
    };

    // Reduces `text` as SIMPLE_OPERATION does, with the same result text and the same status
    // after it; `text` is trimmed, not empty, and SIMPLE_OPERATION accepts every character of
    // it.
    std::optional<std::string> reduce(std::string_view text, std::optional<Shared> shared);
    // The same, leaving the status alone: what the reduction would report is returned, and
    // set_status puts it on the status as the reduction would.
    Reduced reduce_quietly(std::string_view text, std::optional<Shared> shared);
    static void set_status(std::uint16_t gerr, std::uint16_t reported);
    bool holds() const { return holds_; }
    std::size_t size() const { return size_; } // the length of the text of the last call
    void forget() { holds_ = false; }

    // Where the input of a stage of the new text is the same as the input the stage last ran
    // on: new[x, x + m) is old[a, a + m); to_end: both inputs end there; from_start: x is a and
    // the inputs are the same before it too.
    struct Common {
        bool valid = false;
        std::int64_t x = 0, a = 0, m = 0;
        bool to_end = false;
        bool from_start = false;
    };

  private:
    // What the steps of a stage left in the status, by step id: the steps that set an error
    // number and those that reported an error, each in the order of their ids. The status after
    // them all is set by the last of each.
    class Reports {
      public:
        void push_front(std::int64_t id, std::uint16_t gerr, std::uint16_t reported);
        void push_back(std::int64_t id, std::uint16_t gerr, std::uint16_t reported);
        void pop_front(std::int64_t id); // id: the lowest id
        void pop_back(std::int64_t id);  // id: the highest id
        void clear();
        std::uint16_t last_gerr() const { return gerr_.empty() ? 0 : gerr_.back().second; }
        std::uint16_t last_reported() const { return reported_.empty() ? 0 : reported_.back().second; }

      private:
        std::deque<std::pair<std::int64_t, std::uint16_t>> gerr_, reported_;
    };

    // One operator class: its last output and what each operator of it did, with the input
    // and output indices of the steps kept less in_off and out_off.
    class Stage {
      public:
        Common advance(std::string_view in, const Common& c, char OPER, STRFUNC FUNC);
        const Reports& reports() const { return reports_; }
        std::string_view output() const { return out_.view(); }

      private:
        struct Plan;
        std::int64_t op(std::size_t k) const { return steps_[k].op + in_off_; }
        std::int64_t end(std::size_t k) const { return steps_[k].end + in_off_; }
        std::int64_t ctx(std::size_t k) const { return steps_[k].ctx + out_off_; }
        bool plan(std::string_view in, const Common& c, std::string_view pre, std::int64_t ik, std::size_t& cursor,
                  Plan& p) const;
        void restart(std::string_view in, std::string_view out, std::vector<stream::Step>& steps);
        void push_front(stream::Step s);
        void push_back(stream::Step s);
        void pop_front();
        void pop_back();

        txt::EndsText out_;
        std::deque<stream::Step> steps_;
        std::int64_t in_off_ = 0, out_off_ = 0;
        std::int64_t first_id_ = 0; // the id of steps_.front(); ids go up with the input index
        Reports reports_;
        std::int64_t in_len_ = 0;
    };

    // The summation, with what is known of how it goes on from each term start it has met.
    class Sum {
      public:
        std::optional<std::string> run(std::string_view in, const Common& c);
        std::uint16_t last_gerr() const { return gerr_; } // what the last run left
        std::uint16_t last_reported() const { return reported_; }

      private:
        // From a term start (not the first) on: the end of the term that cannot be read, and
        // what the terms up to it leave in the status.
        struct Onward {
            std::int64_t fail_end;
            std::uint16_t gerr, reported;
        };
        void forget(std::map<std::int64_t, Onward>::iterator first, std::map<std::int64_t, Onward>::iterator last);

        // Each term the last run began: where, and the sum and the reports before it.
        struct Begun {
            std::int64_t start;
            double sum;
            std::uint16_t gerr, reported;
        };
        std::vector<Begun> run_;
        std::map<std::int64_t, Onward> from_;              // by term start; positions less off_
        std::multimap<std::int64_t, std::int64_t> by_end_; // the starts by fail_end
        std::int64_t off_ = 0;
        std::uint16_t gerr_ = 0, reported_ = 0;
    };

    Stage stages_[3];
    Sum sum_;
    bool holds_ = false;
    std::size_t size_ = 0;
};

} // namespace Rlib
