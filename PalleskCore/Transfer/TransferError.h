#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>

namespace Pallesk {

// Failures of the transfer engine itself; every other failure is the provider's own error.
class TransferError : public Error {
public:
    enum class Kind {
        // A folder copied or moved into itself or into a folder inside it.
        destinationInsideSource,
        // A listed name that cannot name an item ("", ".", "..", or holding "/" or NUL).
        invalidName,
        // Replacing failed after the new item was complete: it is kept under a hidden name.
        replacementKeptAside,
        // A move left items at the source that could not be recreated (symbolic links to folders).
        itemsKeptAtSource,
        // A file's reader ended before the size the file had when the copy began.
        readEndedEarly,
        // The same for a server file downloaded to be opened (in its application or the preview).
        openEndedEarly,
    };

    [[nodiscard]] static TransferError destinationInsideSource(const QString& name);
    [[nodiscard]] static TransferError invalidName(const QString& name);
    // cause: the text of the failure; hiddenName: where the new item is, in folderPath.
    [[nodiscard]] static TransferError replacementKeptAside(const QString& name, const QString& hiddenName,
                                                            const QString& folderPath, const QString& cause);
    [[nodiscard]] static TransferError itemsKeptAtSource(const QStringList& names);
    // receivedBytes: what the reader gave before its end; expectedBytes: the size known when the copy began.
    [[nodiscard]] static TransferError readEndedEarly(const QString& name, qint64 receivedBytes,
                                                      qint64 expectedBytes);
    // The same sizes, for a download that was to open the file.
    [[nodiscard]] static TransferError openEndedEarly(const QString& name, qint64 receivedBytes,
                                                      qint64 expectedBytes);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The item's name (the first kept item's for itemsKeptAtSource).
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QStringList& names() const { return m_names; }
    // For readEndedEarly and openEndedEarly (0 otherwise).
    [[nodiscard]] qint64 receivedBytes() const { return m_receivedBytes; }
    [[nodiscard]] qint64 expectedBytes() const { return m_expectedBytes; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const TransferError& a, const TransferError& b)
    {
        return a.m_kind == b.m_kind && a.m_name == b.m_name && a.m_names == b.m_names &&
               a.m_hiddenName == b.m_hiddenName && a.m_folderPath == b.m_folderPath &&
               a.m_cause == b.m_cause && a.m_receivedBytes == b.m_receivedBytes &&
               a.m_expectedBytes == b.m_expectedBytes;
    }

private:
    TransferError(Kind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}

    Kind m_kind;
    QString m_name;
    QStringList m_names;
    QString m_hiddenName;
    QString m_folderPath;
    QString m_cause;
    qint64 m_receivedBytes = 0;
    qint64 m_expectedBytes = 0;
};

} // namespace Pallesk
