#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace Pallesk {

// One ended job of the transfer queue, as the history keeps it.
struct TransferRecord {
    // How the job ended; two failures are equal when their texts are.
    class Outcome {
    public:
        enum class Kind { finished, failed, cancelled };

        Outcome(Kind kind = Kind::finished) : m_kind(kind) {}
        [[nodiscard]] static Outcome failed(QString errorText);

        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] const QString& errorText() const { return m_errorText; }

        friend bool operator==(const Outcome&, const Outcome&) = default;

    private:
        Kind m_kind;
        QString m_errorText;
    };

    QUuid id;
    QString title;
    QString symbolName;
    std::optional<QString> sourceLocation;
    QString destinationLocation;
    // Present only when the destination is a local folder.
    std::optional<QString> destinationFolderPath;
    QDateTime startedAt;
    QDateTime endedAt;
    qint64 totalItems = 0;
    qint64 completedBytes = 0;
    qint64 totalBytes = 0;
    qint64 completedFiles = 0;
    qint64 totalFiles = 0;
    Outcome outcome;

    friend bool operator==(const TransferRecord&, const TransferRecord&) = default;

    // The record as one compact JSON object, keys in field order, optional keys only when present, times in
    // whole UTC seconds ("2024-05-01T12:00:00Z"), the id in upper case.
    [[nodiscard]] QByteArray toJsonText() const;
    // A record from its JSON object; absent when a required key is missing or of the wrong type, or the
    // outcome is not exactly one known case.
    [[nodiscard]] static std::optional<TransferRecord> fromJson(const QJsonObject& object);

    // The history file's content: a JSON array of records, in the order given.
    [[nodiscard]] static QByteArray encodeList(const QList<TransferRecord>& records);
    // Decodes record by record: unreadable records are skipped, never the whole list, and at most limit
    // records are kept (the first ones, which are the newest). Data that is no JSON array gives none.
    [[nodiscard]] static QList<TransferRecord> decodeList(const QByteArray& data, qsizetype limit);
    // The same, telling apart data that is no JSON array at all (nothing): a file that could not be read.
    [[nodiscard]] static std::optional<QList<TransferRecord>> decodeFile(const QByteArray& data,
                                                                         qsizetype limit);
};

size_t qHash(const TransferRecord& record, size_t seed = 0) noexcept;

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::TransferRecord)
