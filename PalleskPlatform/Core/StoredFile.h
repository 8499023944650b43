#pragma once

#include "Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Pallesk {

// A file the program keeps its own data in and writes whole (the settings of a domain, the transfer history).
// It is read only when it is a regular file (a link to one counts) of at most the store's size limit, and
// never so that a pipe or a device could make the reader wait: such a path is not even opened. Writes are
// atomic (temporary file and rename, through a link to its target). A file that could not be read is never
// lost: the first write after such a read first moves it aside in its folder, under a name that says so
// (keptAsideName), and a path that holds anything but a regular file (a pipe, a device, a folder, a link to
// one of them) is left as it is and never written over. Not thread-safe: its store serialises the calls.
class StoredFile {
public:
    enum class State {
        // Not read yet.
        unknown,
        missing,
        read,
        // A regular file that could not be read (no permission, larger than the limit, an I/O error), or
        // whose contents the store could not decode (markUnreadable).
        unreadable,
        // A pipe, a device, a socket or a folder (also behind a link).
        notRegularFile,
    };

    StoredFile(QString path, qint64 sizeLimit);

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] qint64 sizeLimit() const { return m_sizeLimit; }
    [[nodiscard]] State state() const { return m_state; }

    // The whole file; nothing when it is missing or could not be read (state() tells which).
    [[nodiscard]] std::optional<QByteArray> read();
    // The store could not decode what read() gave: the file is kept aside before the next write over it.
    void markUnreadable();

    // Writes data as the whole file, creating its folder when missing. Before writing over a file that was
    // not read (unreadable, or something else stood there), moves that file aside; refuses to write over
    // anything but a regular file. Throws StoredFileError; nothing is written over then.
    void write(const QByteArray& data);
    // Where the last write moved an unreadable file, if it moved one.
    [[nodiscard]] const std::optional<QString>& keptAsidePath() const { return m_keptAside; }

    // Appends text (whole lines, each ending in a line feed) to a text file that a person may also edit, such
    // as a known-hosts file: when the file does not end with a line feed, one is written first, so the last
    // line stays whole. A missing file is created holding the text (atomically). Refuses anything but a
    // regular file without opening it. Throws StoredFileError.
    static void appendLines(const QString& path, const QByteArray& text);

    // The name an unreadable file is kept under: "<base> (unreadable, 2026-12-29 12-05-32)" followed by the
    // name's last suffix (".json"), and ", <number>" after the time for number 2 and up.
    [[nodiscard]] static QString keptAsideName(const QString& fileName, const QDateTime& at, int number = 1);

private:
    void keepAside();
    void warnLeftAlone();

    QString m_path;
    qint64 m_sizeLimit;
    State m_state = State::unknown;
    // The file at the path is not one this store read: it is kept aside before being written over.
    bool m_mustKeepAside = false;
    bool m_warnedLeftAlone = false;
    std::optional<QString> m_keptAside;
};

// A stored file that could not be written (or appended to); its reason is a sentence of its own.
class StoredFileError : public Error {
public:
    enum class Kind {
        // Something other than a regular file stands at the path and is left alone.
        notRegularFile,
        failed,
    };

    StoredFileError(Kind kind, QString path, QString reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const QString& reason() const { return m_reason; }
    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_reason; }

private:
    Kind m_kind;
    QString m_path;
    QString m_reason;
};

} // namespace Pallesk
