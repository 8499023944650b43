/*
 * Turns the engine's JSON answers into typed records and stops at the first thing that doesn't
 * fit. Each decode() parses the whole body with dockerJsonObject, then wraps the root and the
 * nested objects in Fields, which checks presence and type key by key. Lists go through
 * optionalList, which hands each entry to the decoder of its record. A failure at any depth throws
 * DockerDecodingError out of decode(), so a caller gets a complete record or none. Dates given as
 * text are kept as text; parseDockerDate reads them separately.
 */
#include "DockerEngineRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace Pallesk {

// The same sentence for every decoding failure; what exactly failed is in the detail, given out as
// the recovery suggestion.
QString DockerDecodingError::description() const
{
    return QStringLiteral("Docker’s answer couldn’t be read.");
}

namespace {

// Reads the keys of one JSON object, naming the first key that fails.
class Fields {
public:
    // Keeps a reference to the object, not a copy, so the object must outlive the reader. The
    // record name is used only in error texts.
    Fields(const QJsonObject& object, QString record) : m_object(object), m_record(std::move(record)) {}

    // A missing key and an explicit null are treated alike, so required() rejects both as missing
    // and the optional readers return nothing for both. A value of the wrong type isn't absent: it
    // fails even in an optional reader.
    [[nodiscard]] bool isAbsent(const QString& key) const
    {
        const auto value = m_object.value(key);
        return value.isUndefined() || value.isNull();
    }
    [[nodiscard]] QJsonValue required(const QString& key) const
    {
        if (isAbsent(key))
            fail(key, QStringLiteral("is missing"));
        return m_object.value(key);
    }
    [[noreturn]] void fail(const QString& key, const QString& what) const
    {
        // The three-argument arg() fills all places in one pass, so a "%1" inside a key isn't
        // replaced again. A typical result: The key “Size” of an image is missing.
        throw DockerDecodingError(QStringLiteral("The key “%1” of %2 %3.").arg(key, m_record, what));
    }

    [[nodiscard]] QString text(const QString& key) const { return asText(key, required(key)); }
    [[nodiscard]] std::optional<QString> optionalText(const QString& key) const
    {
        return isAbsent(key) ? std::nullopt : std::optional(asText(key, m_object.value(key)));
    }
    [[nodiscard]] qint64 integer(const QString& key) const { return asInteger(key, required(key)); }
    [[nodiscard]] std::optional<qint64> optionalInteger(const QString& key) const
    {
        return isAbsent(key) ? std::nullopt : std::optional(asInteger(key, m_object.value(key)));
    }
    [[nodiscard]] bool boolean(const QString& key) const
    {
        const auto value = required(key);
        if (!value.isBool())
            fail(key, QStringLiteral("is not true or false"));
        return value.toBool();
    }
    [[nodiscard]] std::optional<bool> optionalBoolean(const QString& key) const
    {
        // The absence test has to come first, because boolean() goes through required(), which
        // throws on an absent key.
        return isAbsent(key) ? std::nullopt : std::optional(boolean(key));
    }
    [[nodiscard]] QJsonObject object(const QString& key) const { return asObject(key, required(key)); }
    [[nodiscard]] std::optional<QJsonObject> optionalObject(const QString& key) const
    {
        return isAbsent(key) ? std::nullopt : std::optional(asObject(key, m_object.value(key)));
    }
    [[nodiscard]] QJsonArray array(const QString& key) const { return asArray(key, required(key)); }
    [[nodiscard]] std::optional<QJsonArray> optionalArray(const QString& key) const
    {
        return isAbsent(key) ? std::nullopt : std::optional(asArray(key, m_object.value(key)));
    }
    [[nodiscard]] QStringList texts(const QString& key) const { return asTexts(key, array(key)); }
    [[nodiscard]] std::optional<QStringList> optionalTexts(const QString& key) const
    {
        // Three outcomes: no key or null gives nothing, [] gives an empty list, and one entry that
        // isn't a text fails the answer.
        const auto list = optionalArray(key);
        return list ? std::optional(asTexts(key, *list)) : std::nullopt;
    }

    [[nodiscard]] QJsonObject asObject(const QString& key, const QJsonValue& value) const
    {
        if (!value.isObject())
            fail(key, QStringLiteral("is not an object"));
        return value.toObject();
    }

private:
    [[nodiscard]] QString asText(const QString& key, const QJsonValue& value) const
    {
        if (!value.isString())
            fail(key, QStringLiteral("is not a text"));
        return value.toString();
    }
    // Accepts 12 and 12.0, refuses 1.5 and "12". Negative numbers pass unchanged, so callers must
    // expect values such as -1. Unlike DockerEngine::prune, which holds a huge count at the limit,
    // this fails on it.
    [[nodiscard]] qint64 asInteger(const QString& key, const QJsonValue& value) const
    {
        const double number = value.toDouble();
        // 2^63 itself is out of range; anything below converts exactly enough.
        if (!value.isDouble() || std::floor(number) != number || std::abs(number) >= 9.2233720368547758e18)
            fail(key, QStringLiteral("is not a whole number"));
        return qint64(number);
    }
    [[nodiscard]] QJsonArray asArray(const QString& key, const QJsonValue& value) const
    {
        if (!value.isArray())
            fail(key, QStringLiteral("is not a list"));
        return value.toArray();
    }
    [[nodiscard]] QStringList asTexts(const QString& key, const QJsonArray& list) const
    {
        QStringList texts;
        texts.reserve(list.size());
        for (const auto& entry : list) {
            if (!entry.isString())
                fail(key, QStringLiteral("holds something that is not a text"));
            texts.append(entry.toString());
        }
        return texts;
    }

    // Callers therefore keep a nested object in a named local, or use the reader up within one
    // expression. A reader that outlived a temporary object would read freed memory.
    const QJsonObject& m_object;
    QString m_record;
};

// List entries have no key to name, so the message names the list instead: An entry of the images
// is not an object.
QJsonObject entryObject(const QJsonValue& value, const QString& record)
{
    if (!value.isObject())
        throw DockerDecodingError(QStringLiteral("An entry of %1 is not an object.").arg(record));
    return value.toObject();
}

// Record has to be spelled out at the call, while Decode is deduced from the function passed. An
// absent list stays distinct from an empty one, and a single bad entry throws, so no shortened
// list is returned.
template <typename Record, typename Decode>
std::optional<QList<Record>> optionalList(const Fields& fields, const QString& key, const QString& record,
                                          Decode decode)
{
    const auto list = fields.optionalArray(key);
    if (!list)
        return std::nullopt;
    QList<Record> records;
    records.reserve(list->size());
    for (const auto& entry : *list)
        records.append(decode(entryObject(entry, record)));
    return records;
}

DockerMount decodeMount(const QJsonObject& object)
{
    const Fields f(object, QStringLiteral("a mount"));
    // Filled by position: the order must follow the fields of DockerMount. Name and source are
    // both optional texts, so swapping them would still compile.
    return {f.text(QStringLiteral("Type")), f.optionalText(QStringLiteral("Name")),
            f.optionalText(QStringLiteral("Source")), f.text(QStringLiteral("Destination"))};
}

DockerImage decodeImage(const QJsonObject& object)
{
    const Fields f(object, QStringLiteral("an image"));
    DockerImage image;
    image.id = f.text(QStringLiteral("Id"));
    // Null is accepted here and leaves the tags absent. The four numbers below are required, and
    // leaving one out fails the whole listing.
    image.repoTags = f.optionalTexts(QStringLiteral("RepoTags"));
    image.createdAt = f.integer(QStringLiteral("Created"));
    image.sizeInBytes = f.integer(QStringLiteral("Size"));
    image.sharedSizeInBytes = f.integer(QStringLiteral("SharedSize"));
    image.containerCount = f.integer(QStringLiteral("Containers"));
    return image;
}

DockerContainer decodeContainer(const QJsonObject& object)
{
    const Fields f(object, QStringLiteral("a container"));
    DockerContainer container;
    container.id = f.text(QStringLiteral("Id"));
    container.names = f.texts(QStringLiteral("Names"));
    container.image = f.text(QStringLiteral("Image"));
    container.imageID = f.text(QStringLiteral("ImageID"));
    container.state = f.text(QStringLiteral("State"));
    container.status = f.text(QStringLiteral("Status"));
    container.createdAt = f.integer(QStringLiteral("Created"));
    // An absent size stays absent instead of turning into 0, so an unmeasured container can be
    // told from one that has written nothing.
    container.writableLayerSizeInBytes = f.optionalInteger(QStringLiteral("SizeRw"));
    container.mounts =
        optionalList<DockerMount>(f, QStringLiteral("Mounts"), QStringLiteral("the mounts"), decodeMount);
    return container;
}

DockerVolume decodeVolume(const QJsonObject& object)
{
    const Fields f(object, QStringLiteral("a volume"));
    DockerVolume volume;
    volume.name = f.text(QStringLiteral("Name"));
    volume.driver = f.text(QStringLiteral("Driver"));
    volume.mountpoint = f.optionalText(QStringLiteral("Mountpoint"));
    volume.createdAt = f.optionalText(QStringLiteral("CreatedAt"));
    // Null labels leave the field absent, {} gives an empty map. A label whose value is null or a
    // number fails the volume.
    if (const auto labels = f.optionalObject(QStringLiteral("Labels"))) {
        QMap<QString, QString> map;
        for (auto it = labels->constBegin(); it != labels->constEnd(); ++it) {
            if (!it.value().isString())
                f.fail(QStringLiteral("Labels"), QStringLiteral("holds something that is not a text"));
            map.insert(it.key(), it.value().toString());
        }
        volume.labels = map;
    }
    // The usage block may be missing, but once it is there both of its numbers are required. They
    // are placed by position, size before reference count.
    if (const auto usage = f.optionalObject(QStringLiteral("UsageData"))) {
        const Fields u(*usage, QStringLiteral("a volume's usage"));
        volume.usageData =
            DockerVolume::UsageData{u.integer(QStringLiteral("Size")), u.integer(QStringLiteral("RefCount"))};
    }
    return volume;
}

DockerBuildCacheRecord decodeBuildCache(const QJsonObject& object)
{
    const Fields f(object, QStringLiteral("a build cache record"));
    DockerBuildCacheRecord record;
    // JSON keys are case-sensitive: this record uses "ID", where images and containers use "Id".
    record.id = f.text(QStringLiteral("ID"));
    record.type = f.text(QStringLiteral("Type"));
    record.description = f.optionalText(QStringLiteral("Description"));
    record.isInUse = f.boolean(QStringLiteral("InUse"));
    record.isShared = f.boolean(QStringLiteral("Shared"));
    record.sizeInBytes = f.integer(QStringLiteral("Size"));
    record.createdAt = f.optionalText(QStringLiteral("CreatedAt"));
    record.lastUsedAt = f.optionalText(QStringLiteral("LastUsedAt"));
    record.usageCount = f.optionalInteger(QStringLiteral("UsageCount"));
    return record;
}

} // namespace

QJsonObject dockerJsonObject(const QByteArray& json)
{
    // Two separate checks: a cut-off or empty body fails in the parser and carries the parser's
    // own message, while an answer such as [] parses well and fails only as not being an object.
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DockerDecodingError(error.errorString() + QLatin1Char('.'));
    if (!document.isObject())
        throw DockerDecodingError(QStringLiteral("The answer is not an object."));
    return document.object();
}

QStringList DockerImage::tags() const
{
    QStringList result;
    for (const auto& tag : repoTags.value_or(QStringList{}))
        if (tag != QStringLiteral("<none>:<none>"))
            result.append(tag);
    return result;
}

QString DockerContainer::name() const
{
    QString name = names.isEmpty() ? id : names.first();
    // Only one slash goes: "/web" gives "web" and "/a/b" gives "a/b".
    if (name.startsWith(u'/'))
        name.remove(0, 1);
    return name;
}

std::optional<QString> DockerVolume::composeProject() const
{
    if (!labels)
        return std::nullopt;
    // A label that is present but empty returns an empty text, not an absent one.
    const auto found = labels->constFind(QStringLiteral("com.docker.compose.project"));
    return found == labels->constEnd() ? std::nullopt : std::optional(*found);
}

DockerSystemUsage DockerSystemUsage::decode(const QByteArray& json)
{
    // Held in a local because the reader below refers to it until the function ends.
    const QJsonObject object = dockerJsonObject(json);
    const Fields f(object, QStringLiteral("the disk usage"));
    DockerSystemUsage usage;
    // The four lists are read independently, so an answer limited to one type by systemUsage
    // leaves the others absent. Absent means not reported; an empty list means there are none.
    usage.images =
        optionalList<DockerImage>(f, QStringLiteral("Images"), QStringLiteral("the images"), decodeImage);
    usage.containers = optionalList<DockerContainer>(f, QStringLiteral("Containers"),
                                                     QStringLiteral("the containers"), decodeContainer);
    usage.volumes =
        optionalList<DockerVolume>(f, QStringLiteral("Volumes"), QStringLiteral("the volumes"), decodeVolume);
    usage.buildCache = optionalList<DockerBuildCacheRecord>(
        f, QStringLiteral("BuildCache"), QStringLiteral("the build cache"), decodeBuildCache);
    return usage;
}

DockerContainerDetails DockerContainerDetails::decode(const QByteArray& json)
{
    const QJsonObject object = dockerJsonObject(json);
    const Fields f(object, QStringLiteral("the container"));
    DockerContainerDetails details;
    details.id = f.text(QStringLiteral("Id"));
    // State and Config must be present as objects; network settings and mounts may be missing.
    const QJsonObject state = f.object(QStringLiteral("State"));
    details.stateStatus = Fields(state, QStringLiteral("the state")).text(QStringLiteral("Status"));
    const QJsonObject config = f.object(QStringLiteral("Config"));
    const Fields c(config, QStringLiteral("the configuration"));
    // Taken from the configuration, not from a key at the top level of the answer.
    details.image = c.text(QStringLiteral("Image"));
    // Stays absent when the key is missing, so a caller can tell an unknown terminal setting from
    // false.
    details.hasTTY = c.optionalBoolean(QStringLiteral("Tty"));
    if (const auto network = f.optionalObject(QStringLiteral("NetworkSettings"))) {
        const Fields n(*network, QStringLiteral("the network settings"));
        if (const auto ports = n.optionalObject(QStringLiteral("Ports"))) {
            QMap<QString, std::optional<QList<DockerPortBinding>>> map;
            for (auto it = ports->constBegin(); it != ports->constEnd(); ++it) {
                // Null has to be handled before the list test, which would reject it. For
                // {"80/tcp":[{"HostPort":"8080"}],"443/tcp":null} the map gets "80/tcp" with one
                // binding that has no host address, and "443/tcp" with an absent list. An empty
                // array would give a list without bindings.
                if (it.value().isNull()) {
                    map.insert(it.key(), std::nullopt);
                    continue;
                }
                if (!it.value().isArray())
                    n.fail(QStringLiteral("Ports"), QStringLiteral("holds something that is not a list"));
                QList<DockerPortBinding> bindings;
                for (const auto& entry : it.value().toArray()) {
                    const QJsonObject binding = entryObject(entry, QStringLiteral("a port's bindings"));
                    const Fields b(binding, QStringLiteral("a port binding"));
                    // By position, address before port. The port is read as a text, so a JSON
                    // number here fails the answer.
                    bindings.append({b.optionalText(QStringLiteral("HostIp")),
                                     b.optionalText(QStringLiteral("HostPort"))});
                }
                map.insert(it.key(), bindings);
            }
            details.ports = map;
        }
    }
    details.mounts =
        optionalList<DockerMount>(f, QStringLiteral("Mounts"), QStringLiteral("the mounts"), decodeMount);
    return details;
}

DockerImageDetails DockerImageDetails::decode(const QByteArray& json)
{
    const QJsonObject object = dockerJsonObject(json);
    const Fields f(object, QStringLiteral("the image"));
    DockerImageDetails details;
    details.id = f.text(QStringLiteral("Id"));
    details.repoTags = f.optionalTexts(QStringLiteral("RepoTags"));
    details.architecture = f.optionalText(QStringLiteral("Architecture"));
    details.operatingSystem = f.optionalText(QStringLiteral("Os"));
    // The reader exists only within this one assignment, while root still holds the object.
    if (const auto root = f.optionalObject(QStringLiteral("RootFS")))
        details.layers =
            Fields(*root, QStringLiteral("the root file system")).optionalTexts(QStringLiteral("Layers"));
    return details;
}

std::optional<QDateTime> parseDockerDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The fraction must go before the shape is tested, since the shape has no place for it: a time
    // of 10:20:30.987Z becomes 10:20:30Z.
    static const QRegularExpression fraction(QStringLiteral("\\.\\d+"));
    QString plain = *text;
    plain.remove(fraction);
    // Date, "T", time and a zone designator, nothing more.
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    // Qt's ISO reader also takes a bare date or a time without a zone, reading the latter as local
    // time. The shape refuses both, so each result has a definite offset from UTC.
    if (!shape.match(plain).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(plain, Qt::ISODate);
    // The shape checks digits only; a month of 13 gets past it and is refused here.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace Pallesk
