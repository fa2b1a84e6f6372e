// SPDX-License-Identifier: GPL-3.0-or-later
#include "line.hpp"

#include <algorithm>

#include "batch.hpp"

namespace cli {

void LineBuilder::add(std::string_view piece) {
    if (piece.empty()) return;
    restart();
    open_ = true;
    if (!long_ && kept_.size() + piece.size() <= kKeptInput + 1) {
        kept_.append(piece);
        return;
    }
    if (!long_) go_long();
    add_long(piece);
}

// The line has outgrown what is kept: what was kept is taken again as the start of a long line.
void LineBuilder::go_long() {
    long_ = true;
    std::string head = std::move(kept_);
    kept_.clear();
    kept_.reserve(kKeptInput);
    add_long(head);
}

// A carriage return at the end of a piece is held back until more of the line follows.
void LineBuilder::add_long(std::string_view piece) {
    if (piece.empty()) return;
    if (cr_held_) {
        cr_held_ = false;
        follow("\r"); // more follows: it was no carriage return at the end
    }
    cr_held_ = piece.back() == '\r';
    piece.remove_suffix(cr_held_ ? 1 : 0);
    follow(piece);
}

void LineBuilder::follow(std::string_view piece) {
    length_ += piece.size();
    if (kept_.size() < kKeptInput) kept_.append(piece.substr(0, kKeptInput - kept_.size()));
    // The trimmed text keeps its first kKeptInput characters. When a character takes it over
    // the limit, nothing that follows can trim it back: the evaluators get those characters and
    // that last one, a text over the limit too, and the rest of the line is only counted.
    while (!over_ && !piece.empty()) {
        const std::size_t word = std::min(piece.find(' '), piece.size());
        if (word != 0) {
            if (blanks_held_ != 0) {
                span_.append(std::min<std::uint64_t>(blanks_held_, kKeptInput - span_.size()), ' ');
                span_length_ += blanks_held_;
                blanks_held_ = 0;
            }
            span_length_ += word;
            span_.append(piece.substr(0, std::min(word, kKeptInput - span_.size())));
            if (span_length_ > kKeptInput) {
                span_ += piece[word - 1];
                over_ = true;
            }
            piece.remove_prefix(word);
        }
        const std::size_t blanks = std::min(piece.find_first_not_of(' '), piece.size());
        if (span_length_ != 0) blanks_held_ += blanks; // leading blanks are trimmed away
        piece.remove_prefix(blanks);
    }
}

Line LineBuilder::take(bool drop_cr) {
    restart(); // a line ends right after the last: it is empty
    taken_ = true;
    open_ = false;
    if (!long_) {
        if (drop_cr && !kept_.empty() && kept_.back() == '\r') kept_.pop_back();
        if (kept_.size() <= kKeptInput) return {kept_, {}, kept_.size()};
        go_long();
        drop_cr = false; // the carriage return to drop is gone already
    }
    if (cr_held_ && !drop_cr) follow("\r");
    return {kept_, span_, length_};
}

void LineBuilder::clear() {
    kept_.clear();
    span_.clear();
    open_ = taken_ = long_ = cr_held_ = over_ = false;
    length_ = span_length_ = blanks_held_ = 0;
}

void LineReader::add(std::string_view piece) {
    bytes_.add(piece);
    if (!utf8_ || !decodable_) return;
    // Characters up to U+00FF take one byte below 0x80, or 0xC2 or 0xC3 and a continuation byte.
    decoded_.clear();
    for (char ch : piece) {
        const auto b = static_cast<unsigned char>(ch);
        if (lead_ != 0) {
            if ((b & 0xC0) != 0x80) {
                decodable_ = false;
                return;
            }
            decoded_ += static_cast<char>(((lead_ & 0x03) << 6) | (b & 0x3F));
            lead_ = 0;
        } else if (b < 0x80) {
            decoded_ += ch;
        } else if (b == 0xC2 || b == 0xC3) {
            lead_ = b;
        } else {
            decodable_ = false;
            return;
        }
    }
    chars_.add(decoded_);
}

Line LineReader::whole(std::string_view line, bool drop_cr) {
    if (!utf8_ && bytes_.empty()) {
        std::string_view kept = line;
        if (drop_cr && !kept.empty() && kept.back() == '\r') kept.remove_suffix(1);
        if (kept.size() <= kKeptInput) return {kept, {}, kept.size()};
    }
    add(line);
    return take(drop_cr);
}

Line LineReader::take(bool drop_cr) {
    const bool as_chars = utf8_ && decodable_ && lead_ == 0;
    decodable_ = true;
    lead_ = 0;
    if (!as_chars) {
        chars_.clear();
        return bytes_.take(drop_cr);
    }
    bytes_.clear();
    return chars_.take(drop_cr);
}

} // namespace cli
