#pragma once

#include "Error.h"

namespace Pallesk {

// The one error type of the archive module: a tool or libarchive failed (its message, already worded for
// the user), an archive that cannot be extracted, or a password that is missing or wrong.
class ArchiveError final : public Error {
public:
    enum class Kind { toolFailed, unsupportedArchive, passwordRequired };

    ArchiveError(Kind kind, QString text);
    [[nodiscard]] static ArchiveError toolFailed(const QString& message);
    [[nodiscard]] static ArchiveError unsupportedArchive(const QString& archiveName);
    [[nodiscard]] static ArchiveError passwordRequired(const QString& archiveName);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The message, or the archive's name.
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QString description() const override;

    friend bool operator==(const ArchiveError& a, const ArchiveError& b)
    {
        return a.m_kind == b.m_kind && a.m_text == b.m_text;
    }

private:
    Kind m_kind;
    QString m_text;
};

// The text cut in its middle when longer than longest characters: half of longest from each end around "…"
// (never inside a surrogate pair); as it is otherwise.
[[nodiscard]] QString shortenedInTheMiddle(const QString& text, qsizetype longest);

// A name in curly quotes for a message: “name”, a long one cut in its middle ("“start…end”") to at most
// about 100 characters.
[[nodiscard]] QString quotedName(const QString& name);

// Whether libarchive's text (or bsdtar's line with it) says that a member's data did not check out as it was
// read: a bad CRC or authentication code, a decompression that failed, a wrong size. Of an encrypted member
// this is what a wrong password gives once it passed the one byte ZIP's traditional encryption checks it
// by (one wrong password in 256 does).
[[nodiscard]] bool saysDataDoesNotCheckOut(const QString& text);
// Whether a failure of a member's data means a wrong password: it failed with a warning (libarchive's
// ARCHIVE_WARN: a ZIP member's CRC) or with a text that says it does not check out, and the data is
// encrypted. dataIsEncrypted() is asked last, only for such a failure (it may have to read the archive).
template <typename IsEncrypted>
[[nodiscard]] bool failureMeansWrongPassword(bool isWarning, const QString& text,
                                             IsEncrypted&& dataIsEncrypted)
{
    return (isWarning || saysDataDoesNotCheckOut(text)) && dataIsEncrypted();
}

// Whether a held exception is an ArchiveError of the kind.
[[nodiscard]] bool isArchiveError(const std::exception_ptr& error, ArchiveError::Kind kind);

} // namespace Pallesk
