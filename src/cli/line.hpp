// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of input as the batch evaluator takes them: in memory bounded by the input limit,
// whatever a line's length, and (when asked) UTF-8 taken as the Latin-1 characters it spells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// One request as read: views of the texts of its reader, valid until the reader takes more.
struct Line {
    std::string_view input;   // the line, or its first kKeptInput characters when it is longer
    std::string_view text;    // a longer line only: what the evaluators get (see LineBuilder)
    std::uint64_t length = 0; // the whole line's length
    bool shortened() const { return length > input.size(); }
    std::string_view request() const { return shortened() ? text : input; }
};

// Builds one line from the pieces read. A line up to the input limit (and one character more,
// for a carriage return) is kept as it is. Of a longer one only its first characters are kept,
// and the text between its first and its last blank-free character (blanks are code 32 only)
// is followed as the evaluators trim it: while that text stays within the limit it is what
// they get, so leading and trailing blanks cost nothing. Once it is longer, the evaluators
// refuse it whatever follows: they get its first characters and its last one, a text over the
// limit after trimming, and the rest of the line is only counted.
class LineBuilder {
  public:
    void add(std::string_view piece);
    // Ends the line (dropping one carriage return at its end when drop_cr) and starts the next.
    // The line returned refers to the builder's texts: they stay until the next piece is added.
    Line take(bool drop_cr);
    bool empty() const { return !open_; } // nothing added since the line began
    void clear();

  private:
    void restart() {
        if (taken_) clear();
    }
    void go_long();
    void add_long(std::string_view piece);
    void follow(std::string_view piece); // the line goes on with piece

    std::string kept_;
    bool open_ = false, taken_ = false; // taken_: what is kept is the line taken last
    // A longer line: its length, a carriage return at the end of the last piece (dropped if the
    // line ends there), and the trimmed text so far with the blanks after its last character.
    bool long_ = false, cr_held_ = false, over_ = false;
    std::uint64_t length_ = 0, span_length_ = 0, blanks_held_ = 0;
    std::string span_;
};

// The lines of one stream. As bytes, or with utf8: a line that is valid UTF-8 and holds only
// characters of Latin-1 is taken as those characters (the evaluators' 8-bit texts), and any
// other line as its bytes.
class LineReader {
  public:
    explicit LineReader(bool utf8) : utf8_(utf8) {}
    void add(std::string_view piece);
    Line take(bool drop_cr);
    // A line that was read whole: add(line), then take(drop_cr), but a line that is kept as it
    // is refers to line itself and is not copied.
    Line whole(std::string_view line, bool drop_cr);
    bool empty() const { return bytes_.empty(); }

  private:
    bool utf8_;
    LineBuilder bytes_, chars_;
    bool decodable_ = true;
    unsigned char lead_ = 0; // a lead byte whose second byte is still to come
    std::string decoded_;
};

} // namespace cli
