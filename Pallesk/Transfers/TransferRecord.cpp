/*
 * Turns transfer records into JSON text and back. Writing goes through ObjectWriter, which builds
 * the text by hand because QJsonObject would sort the keys. Reading goes the other way through
 * small typed readers, each giving nothing when its key is missing or has the wrong type, so
 * fromJson can reject a record as a whole. The list functions wrap both directions for whole
 * arrays. Key names and outcome case names appear on both sides as separate literals, so a change
 * to one side needs the same change on the other.
 */
#include "TransferRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace Pallesk {

namespace {

// Used only for reading; outcomeText spells the same names out in its literals, and the two must
// agree.
const QString finishedKey = QStringLiteral("finished");
const QString failedKey = QStringLiteral("failed");
const QString cancelledKey = QStringLiteral("cancelled");
const QString failureTextKey = QStringLiteral("_0");

// Gives text as a quoted JSON string, ready to be placed as a value.
QByteArray jsonString(const QString& text)
{
    // The array wrapper lets QJsonDocument do the escaping; the brackets are cut off again.
    const auto wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For ab the wrapped form is ["ab"], six bytes, so the middle four, "ab" with its quotes,
    // remain.
    return wrapped.mid(1, wrapped.size() - 2);
}

// The Z in the format is a quoted literal that converts nothing, so the date has to be moved to
// UTC first. Milliseconds are not written.
QByteArray jsonDate(const QDateTime& date)
{
    return jsonString(date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
}

// Collects the members of one JSON object in the order they are added. Keys are written without
// escaping, so they must be plain literals.
class ObjectWriter {
public:
    // This overload takes finished JSON text and inserts it unchanged. The other two turn their
    // value into such text first, so a QString is quoted and a QByteArray is not.
    void add(const char* key, const QByteArray& value)
    {
        // Empty text means no member yet: the first one opens the object, later ones are set off
        // by a comma.
        m_text += m_text.isEmpty() ? "{" : ",";
        m_text += '"';
        m_text += key;
        m_text += "\":";
        m_text += value;
    }
    void add(const char* key, const QString& value) { add(key, jsonString(value)); }
    void add(const char* key, qint64 value) { add(key, QByteArray::number(value)); }
    QByteArray finish() { return m_text.isEmpty() ? QByteArray("{}") : m_text + '}'; }

private:
    QByteArray m_text;
};

// A case is an object whose single key names it, such as {"failed":{"_0":"Disk full"}}. Only a
// failure carries text, which is escaped through jsonString.
QByteArray outcomeText(const TransferRecord::Outcome& outcome)
{
    switch (outcome.kind()) {
    case TransferRecord::Outcome::Kind::finished:
        return "{\"finished\":{}}";
    case TransferRecord::Outcome::Kind::cancelled:
        return "{\"cancelled\":{}}";
    case TransferRecord::Outcome::Kind::failed:
        break;
    }
    return "{\"failed\":{\"_0\":" + jsonString(outcome.errorText()) + "}}";
}

std::optional<QString> requiredString(const QJsonObject& object, const QString& key)
{
    const auto value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Absent or null is none; any other type makes the record unreadable.
bool optionalString(const QJsonObject& object, const QString& key, std::optional<QString>& result)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    result = value.toString();
    return true;
}

// JSON numbers are read as doubles, so 3.0 is accepted as 3 while 1.5 is refused. Negative values
// pass.
std::optional<qint64> requiredInteger(const QJsonObject& object, const QString& key)
{
    const auto value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound is 2 to the power of 53; beyond it doubles can no longer hold every whole number.
    if (std::floor(number) != number || std::abs(number) > 9.007199254740992e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QDateTime> requiredDate(const QJsonObject& object, const QString& key)
{
    const auto text = requiredString(object, key);
    if (!text)
        return std::nullopt;
    auto date = QDateTime::fromString(*text, Qt::ISODate);
    // ISO text without a zone parses as local time. It is refused because its moment would depend
    // on the machine's time zone.
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    // An offset is folded into UTC, so 14:00:00+02:00 becomes 12:00:00Z. Fractions of a second are
    // then dropped, matching the precision jsonDate writes.
    date = date.toUTC();
    const auto time = date.time();
    date.setTime(QTime(time.hour(), time.minute(), time.second()));
    return date;
}

std::optional<QUuid> requiredUuid(const QJsonObject& object, const QString& key)
{
    const auto text = requiredString(object, key);
    // 36 characters is the length without braces; the braced form, which QUuid would also parse,
    // is refused.
    if (!text || text->size() != 36)
        return std::nullopt;
    const auto uuid = QUuid::fromString(*text);
    // Malformed text also parses to the null id, so a null result counts only when the text spells
    // that id out.
    if (uuid.isNull() && *text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

std::optional<TransferRecord::Outcome> requiredOutcome(const QJsonObject& object, const QString& key)
{
    const auto value = object.value(key);
    if (!value.isObject())
        return std::nullopt;
    const auto outcome = value.toObject();
    // Exactly one key is required, which also guarantees that begin() below points at an entry.
    if (outcome.size() != 1)
        return std::nullopt;
    const auto caseName = outcome.begin().key();
    const auto payload = outcome.begin().value();
    // Every case needs an object as its payload, but only the failed case looks inside it.
    if (!payload.isObject())
        return std::nullopt;
    if (caseName == finishedKey)
        return TransferRecord::Outcome(TransferRecord::Outcome::Kind::finished);
    if (caseName == cancelledKey)
        return TransferRecord::Outcome(TransferRecord::Outcome::Kind::cancelled);
    if (caseName == failedKey) {
        const auto text = requiredString(payload.toObject(), failureTextKey);
        if (!text)
            return std::nullopt;
        return TransferRecord::Outcome::failed(*text);
    }
    return std::nullopt;
}

} // namespace

// The constructor takes only a kind and leaves the text empty, so a failure with a text is made
// here.
TransferRecord::Outcome TransferRecord::Outcome::failed(QString errorText)
{
    Outcome outcome(Kind::failed);
    outcome.m_errorText = std::move(errorText);
    return outcome;
}

// The order of these calls is the key order of the output.
QByteArray TransferRecord::toJsonText() const
{
    ObjectWriter writer;
    // The form without braces has the 36 characters requiredUuid insists on.
    writer.add("id", id.toString(QUuid::WithoutBraces).toUpper());
    writer.add("title", title);
    writer.add("symbolName", symbolName);
    if (sourceLocation)
        writer.add("sourceLocation", *sourceLocation);
    writer.add("destinationLocation", destinationLocation);
    if (destinationFolderPath)
        writer.add("destinationFolderPath", *destinationFolderPath);
    writer.add("startedAt", jsonDate(startedAt));
    writer.add("endedAt", jsonDate(endedAt));
    writer.add("totalItems", totalItems);
    writer.add("completedBytes", completedBytes);
    writer.add("totalBytes", totalBytes);
    writer.add("completedFiles", completedFiles);
    writer.add("totalFiles", totalFiles);
    // outcomeText returns a QByteArray, so it goes in as a nested object and not as a quoted
    // string.
    writer.add("outcome", outcomeText(outcome));
    return writer.finish();
}

// Reads all required values before judging them together. Keys it does not know are ignored.
std::optional<TransferRecord> TransferRecord::fromJson(const QJsonObject& object)
{
    TransferRecord record;
    const auto id = requiredUuid(object, QStringLiteral("id"));
    const auto title = requiredString(object, QStringLiteral("title"));
    const auto symbolName = requiredString(object, QStringLiteral("symbolName"));
    const auto destinationLocation = requiredString(object, QStringLiteral("destinationLocation"));
    const auto startedAt = requiredDate(object, QStringLiteral("startedAt"));
    const auto endedAt = requiredDate(object, QStringLiteral("endedAt"));
    const auto totalItems = requiredInteger(object, QStringLiteral("totalItems"));
    const auto completedBytes = requiredInteger(object, QStringLiteral("completedBytes"));
    const auto totalBytes = requiredInteger(object, QStringLiteral("totalBytes"));
    const auto completedFiles = requiredInteger(object, QStringLiteral("completedFiles"));
    const auto totalFiles = requiredInteger(object, QStringLiteral("totalFiles"));
    const auto outcome = requiredOutcome(object, QStringLiteral("outcome"));
    if (!id || !title || !symbolName || !destinationLocation || !startedAt || !endedAt || !totalItems ||
        !completedBytes || !totalBytes || !completedFiles || !totalFiles || !outcome)
        return std::nullopt;
    // These write straight into the record, which is discarded if either one fails.
    if (!optionalString(object, QStringLiteral("sourceLocation"), record.sourceLocation) ||
        !optionalString(object, QStringLiteral("destinationFolderPath"), record.destinationFolderPath))
        return std::nullopt;
    record.id = *id;
    record.title = *title;
    record.symbolName = *symbolName;
    record.destinationLocation = *destinationLocation;
    record.startedAt = *startedAt;
    record.endedAt = *endedAt;
    record.totalItems = *totalItems;
    record.completedBytes = *completedBytes;
    record.totalBytes = *totalBytes;
    record.completedFiles = *completedFiles;
    record.totalFiles = *totalFiles;
    record.outcome = *outcome;
    return record;
}

// An empty list gives [], which decodeFile reads as an empty list and not as a failure.
QByteArray TransferRecord::encodeList(const QList<TransferRecord>& records)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            text += ',';
        text += records[i].toJsonText();
    }
    return text + ']';
}

QList<TransferRecord> TransferRecord::decodeList(const QByteArray& data, qsizetype limit)
{
    return decodeFile(data, limit).value_or(QList<TransferRecord>());
}

std::optional<QList<TransferRecord>> TransferRecord::decodeFile(const QByteArray& data, qsizetype limit)
{
    QList<TransferRecord> records;
    const auto document = QJsonDocument::fromJson(data);
    // Text that does not parse yields a null document, which is no array either, so both cases end
    // here.
    if (!document.isArray())
        return std::nullopt;
    for (const auto& element : document.array()) {
        // The limit counts records kept, not elements seen: with a limit of 2, a list of good,
        // bad, good, good keeps the first and the third.
        if (records.size() >= limit)
            break;
        if (!element.isObject())
            continue;
        if (auto record = fromJson(element.toObject()))
            records.append(std::move(*record));
    }
    return records;
}

// Hashes only some of the fields operator== compares, so equal records hash alike; records that
// differ elsewhere merely collide.
size_t qHash(const TransferRecord& record, size_t seed) noexcept
{
    return qHashMulti(seed, record.id, record.title, record.endedAt, record.completedBytes);
}

} // namespace Pallesk
