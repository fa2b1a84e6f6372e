// SPDX-License-Identifier: GPL-3.0-or-later
#include "stack.hpp"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gui {

namespace {

#ifdef Q_OS_WIN
constexpr std::string_view line_break = "\r\n";
#else
constexpr std::string_view line_break = "\n";
#endif

QString system_error(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// What a name that is no regular file stands for, as the messages say it.
QString kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

QString cannot_read(const QString& path, const QString& reason) {
    return QStringLiteral("The stack could not be read from %1: %2").arg(path, reason);
}

QString too_large(const QString& path) {
    return cannot_read(path, QStringLiteral("it is larger than %1, the most that a stack file may hold.")
                                 .arg(QLatin1String(max_stack_file_size_text)));
}

// Checks what stat or fstat found: a regular file within the size limit.
bool openable(const QString& path, const struct stat& st, QString& why) {
    if (!S_ISREG(st.st_mode)) {
        why = cannot_read(path, QStringLiteral("it is %1, and a stack is opened only from a regular file.")
                                    .arg(kind_of(st.st_mode)));
        return false;
    }
    if (st.st_size > max_stack_file_size) {
        why = too_large(path);
        return false;
    }
    return true;
}

} // namespace

int StackModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

QVariant StackModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const std::string_view e = entry(index.row());
    return QString::fromLatin1(e.data(), qsizetype(e.size()));
}

std::string_view StackModel::entry(int row) const {
    const std::size_t start = row == 0 ? 0 : ends_[std::size_t(row) - 1] + 1;
    return std::string_view(bytes_).substr(start, ends_[std::size_t(row)] - start);
}

void StackModel::append(std::string_view entry) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    bytes_ += entry;
    ends_.push_back(bytes_.size());
    bytes_ += '\n';
    endInsertRows();
}

void StackModel::read_lines(std::string content) {
    // Each line break becomes one "\n", and the last line gets one if it has none. A file with
    // "\n" line breaks only is taken as it is; after a "\r\n" the lines move up in place.
    if (!content.empty() && content.back() != '\n') content += '\n';
    std::vector<std::size_t> ends;
    ends.reserve(std::size_t(std::count(content.begin(), content.end(), '\n')));
    std::size_t kept = 0;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = content.find('\n', start);
        std::size_t stop = end;
        if (stop > start && content[stop - 1] == '\r') --stop;
        if (kept != start) std::memmove(content.data() + kept, content.data() + start, stop - start);
        kept += stop - start;
        ends.push_back(kept);
        content[kept++] = '\n';
        start = end + 1;
    }
    content.resize(kept);
    content.shrink_to_fit();
    beginResetModel();
    bytes_ = std::move(content);
    ends_ = std::move(ends);
    endResetModel();
}

void StackModel::write_lines(const std::function<bool(std::string_view)>& write) const {
    constexpr std::size_t piece = std::size_t(1) << 20;
    if (line_break == "\n") {
        // The entries stand in the buffer as the file holds them.
        const std::string_view all(bytes_);
        for (std::size_t at = 0; at < all.size(); at += piece)
            if (!write(all.substr(at, piece))) return;
        return;
    }
    std::string out;
    for (int row = 0; row < rowCount(); ++row) {
        out += entry(row);
        out += line_break;
        if (out.size() >= piece) {
            if (!write(out)) return;
            out.clear();
        }
    }
    if (!out.empty()) write(out);
}

int StackModel::first_changed_by_reading() const {
    for (int row = 0; row < rowCount(); ++row) {
        const std::string_view e = entry(row);
        if (line_break == "\n" && !e.empty() && e.back() == '\r') return row;
    }
    return -1;
}

std::optional<std::string> read_stack_file(const QString& path, QString& why) {
    // Looked at before it is opened, so that a FIFO or device is not opened at all; opened without
    // waiting and looked at again, in case the name stands for another file by then.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        why = cannot_read(path, system_error(errno));
        return std::nullopt;
    }
    if (!openable(path, st, why)) return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = cannot_read(path, system_error(errno));
        return std::nullopt;
    }
    std::string content;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = cannot_read(path, system_error(errno));
    ok = ok && openable(path, st, why);
    // Read to the end, but never more than one byte past the limit: a file may grow meanwhile.
    const std::size_t limit = std::size_t(max_stack_file_size) + 1;
    std::size_t got = 0;
    if (ok) content.resize(std::min(std::size_t(st.st_size) + 1, limit));
    while (ok) {
        if (got == content.size()) {
            if (got == limit) break;
            content.resize(std::min(2 * got, limit));
        }
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = cannot_read(path, system_error(errno));
            ok = false;
        }
        if (n <= 0) break;
        got += std::size_t(n);
    }
    content.resize(got);
    if (ok && got == limit) {
        why = too_large(path);
        ok = false;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return content;
}

bool save_stack_file(const QString& path, const StackModel& stack, QString& why) {
    auto cannot_save = [&path](const QString& reason) {
        return QStringLiteral("The stack could not be saved to %1: %2").arg(path, reason);
    };
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = cannot_save(QStringLiteral("it is %1, and a stack is saved only to a regular file or under a "
                                         "new name.")
                              .arg(kind_of(st.st_mode)));
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        why = cannot_save(QStringLiteral("the folder %1 does not exist.").arg(folder));
        return false;
    }
    // The save is atomic: a new file in the same folder takes the old one's place once it is
    // complete. So the folder must take a new file, even when the old file itself is writable.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        why = cannot_save(QStringLiteral("%1. A stack is written to a new file in its folder, which then "
                                         "takes the place of the old one, so the folder %2 must be writable.")
                              .arg(file.errorString(), folder));
        return false;
    }
    stack.write_lines([&file](std::string_view piece) {
        return file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
    });
    if (!file.commit()) {
        why = cannot_save(
            QStringLiteral("%1. An earlier file of that name is left as it was.").arg(file.errorString()));
        return false;
    }
    return true;
}

} // namespace gui
