#pragma once

#include "Error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace Pallesk {

// The engine's JSON answers as records: the disk-usage listing (GET /system/df) and the inspection of one
// container or image. Only the keys the program reads; a required key that is missing, null or of the wrong
// type fails the whole answer with DockerDecodingError, an optional one that is missing or null is absent.

// An engine answer that is not the JSON its request gives.
class DockerDecodingError : public Error {
public:
    explicit DockerDecodingError(QString detail) : m_detail(std::move(detail)) {}
    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_detail; }

private:
    QString m_detail;
};

struct DockerMount {
    QString type;
    std::optional<QString> name;
    std::optional<QString> source;
    QString destination;
};

struct DockerPortBinding {
    std::optional<QString> hostIP;
    std::optional<QString> hostPort;
};

struct DockerImage {
    QString id;
    std::optional<QStringList> repoTags;
    qint64 createdAt = 0;
    qint64 sizeInBytes = 0;
    qint64 sharedSizeInBytes = 0;
    qint64 containerCount = 0;

    // The repository tags without the engine's "<none>:<none>" placeholder.
    [[nodiscard]] QStringList tags() const;
};

struct DockerContainer {
    QString id;
    QStringList names;
    QString image;
    QString imageID;
    QString state;
    QString status;
    qint64 createdAt = 0;
    std::optional<qint64> writableLayerSizeInBytes;
    std::optional<QList<DockerMount>> mounts;

    // The first name (else the id) without one leading "/".
    [[nodiscard]] QString name() const;
};

struct DockerVolume {
    struct UsageData {
        qint64 sizeInBytes = 0;
        qint64 referenceCount = 0;
    };
    QString name;
    QString driver;
    std::optional<QString> mountpoint;
    std::optional<QString> createdAt;
    std::optional<QMap<QString, QString>> labels;
    std::optional<UsageData> usageData;

    // The "com.docker.compose.project" label.
    [[nodiscard]] std::optional<QString> composeProject() const;
};

struct DockerBuildCacheRecord {
    QString id;
    QString type;
    std::optional<QString> description;
    bool isInUse = false;
    bool isShared = false;
    qint64 sizeInBytes = 0;
    std::optional<QString> createdAt;
    std::optional<QString> lastUsedAt;
    std::optional<qint64> usageCount;
};

struct DockerSystemUsage {
    std::optional<QList<DockerImage>> images;
    std::optional<QList<DockerContainer>> containers;
    std::optional<QList<DockerVolume>> volumes;
    std::optional<QList<DockerBuildCacheRecord>> buildCache;

    [[nodiscard]] static DockerSystemUsage decode(const QByteArray& json);
};

struct DockerContainerDetails {
    QString id;
    QString stateStatus;
    QString image;
    std::optional<bool> hasTTY;
    // Container port ("80/tcp") to its bindings; a null value gives an absent list.
    std::optional<QMap<QString, std::optional<QList<DockerPortBinding>>>> ports;
    std::optional<QList<DockerMount>> mounts;

    [[nodiscard]] static DockerContainerDetails decode(const QByteArray& json);
};

struct DockerImageDetails {
    QString id;
    std::optional<QStringList> repoTags;
    std::optional<QString> architecture;
    std::optional<QString> operatingSystem;
    // RootFS.Layers; absent when either is.
    std::optional<QStringList> layers;

    [[nodiscard]] static DockerImageDetails decode(const QByteArray& json);
};

// An engine date text (ISO 8601, fractional seconds dropped, not rounded); absent when unreadable.
[[nodiscard]] std::optional<QDateTime> parseDockerDate(const std::optional<QString>& text);

// The JSON object of a whole answer; DockerDecodingError when the body is not one.
[[nodiscard]] QJsonObject dockerJsonObject(const QByteArray& json);

} // namespace Pallesk
