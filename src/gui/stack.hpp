// SPDX-License-Identifier: GPL-3.0-or-later
// The stack: the input line's history of entered expressions, as its drop-down list shows it, and
// the stack files it is saved to and opened from.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// The largest stack file that Open takes: far beyond any history typed by hand, and small
// enough to be read at once.
inline constexpr qint64 max_stack_file_size = qint64(64) << 20;
inline constexpr char max_stack_file_size_text[] = "64 MiB";

// The history. Every entry is kept as its bytes (one Latin-1 character a byte) in one buffer,
// each followed by "\n" as in a stack file, with the offset where it ends: an entry costs its
// characters, one byte and one offset, a stack file is read and written with few copies, and a
// history of millions of entries opens its list at once (the list view lays out no rows but the
// visible).
class StackModel : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    std::string_view entry(int row) const;
    void append(std::string_view entry);

    // Replaces the entries by the lines of a stack file: each line break ends a line, a "\r"
    // before it is dropped (so files from Windows read the same), and a last line without a
    // break counts too.
    void read_lines(std::string content);
    // Hands the stack file's content to write, in pieces: each entry followed by the platform's
    // line break. Stops when write returns false.
    void write_lines(const std::function<bool(std::string_view)>& write) const;
    // The first entry that would not read back as it is, or -1. No entry holds a line break (the
    // input line turns them into blanks, and reading splits at them), but one read from a file
    // may end in a "\r", which reading would take as part of its line break.
    int first_changed_by_reading() const;

  private:
    std::string bytes_;             // every entry followed by "\n"
    std::vector<std::size_t> ends_; // where each entry's "\n" stands
};

// The whole content of a stack file. Only a regular file of at most max_stack_file_size bytes is
// read, and a device or FIFO is never waited for; otherwise nullopt, with the reason in why.
std::optional<std::string> read_stack_file(const QString& path, QString& why);

// Saves the entries to path, replacing the file whole or not at all. Only a regular file is
// replaced: a folder, device, FIFO or socket of that name is refused. On failure the reason is in
// why, and an earlier file of that name is left as it was.
bool save_stack_file(const QString& path, const StackModel& stack, QString& why);

} // namespace gui
