/*
 * Writes the saved place of a tab as a JSON object and reads it back, with one set of keys for
 * both directions. Reading is all or nothing: after the required path, the optional fields go
 * through readOptional() in turn, and the first that is present but unreadable rejects the whole
 * object. The UUID helpers give the server identifier its text form, upper case when written and
 * either case when read.
 */
#include "PaneLocation.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace Pallesk {

namespace {

const QString pathKey = QStringLiteral("path");
const QString savedServerIDKey = QStringLiteral("savedServerID");
const QString tagNameKey = QStringLiteral("tagName");
const QString viewModeKey = QStringLiteral("viewMode");
const QString terminalHeightKey = QStringLiteral("terminalHeight");
const QString showsHiddenFilesKey = QStringLiteral("showsHiddenFiles");

// Reads an optional field: absent for a missing key or null, false for a value that cannot be read.
template <class T, class Read>
bool readOptional(const QJsonObject& object, const QString& key, std::optional<T>& field, Read read)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    // A reader answers a wrong type with an empty optional, so the field itself tells whether the
    // reading worked.
    field = read(value);
    return field.has_value();
}

std::optional<QString> readString(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString& text)
{
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // QUuid::fromString() also takes braces, and answers unreadable text with a null UUID rather
    // than a failure, which would pass for a value here. The pattern turns such text away first.
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QJsonObject PaneLocation::toJson() const
{
    // The path is written even when it is empty, since fromJson() refuses an object without it.
    QJsonObject object{{pathKey, path}};
    if (savedServerID)
        object.insert(savedServerIDKey, uuidText(*savedServerID));
    if (tagName)
        object.insert(tagNameKey, *tagName);
    if (viewMode)
        object.insert(viewModeKey, FileViewModes::rawValue(*viewMode));
    if (terminalHeight)
        object.insert(terminalHeightKey, *terminalHeight);
    if (showsHiddenFiles)
        object.insert(showsHiddenFilesKey, *showsHiddenFiles);
    return object;
}

std::optional<PaneLocation> PaneLocation::fromJson(const QJsonObject& object)
{
    const auto path = object.value(pathKey);
    if (!path.isString())
        return std::nullopt;
    PaneLocation location;
    location.path = path.toString();
    // The chain stops at the first field that fails, and the partly filled location is then
    // discarded. With "terminalHeight" given as the string "200" the object is refused; with 200
    // it is read, and with null the tab simply has no height.
    const bool readable =
        readOptional(object, savedServerIDKey, location.savedServerID,
                     [](const QJsonValue& value) {
                         return value.isString() ? uuidFromText(value.toString()) : std::nullopt;
                     }) &&
        readOptional(object, tagNameKey, location.tagName, readString) &&
        readOptional(object, viewModeKey, location.viewMode,
                     [](const QJsonValue& value) {
                         return value.isString() ? FileViewModes::fromRawValue(value.toString())
                                                 : std::nullopt;
                     }) &&
        readOptional(object, terminalHeightKey, location.terminalHeight,
                     [](const QJsonValue& value) {
                         // JSON numbers of either kind count as doubles here, so a whole number
                         // such as 200 is accepted like 200.5.
                         return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
                     }) &&
        readOptional(object, showsHiddenFilesKey, location.showsHiddenFiles, [](const QJsonValue& value) {
            return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
        });
    if (!readable)
        return std::nullopt;
    return location;
}

} // namespace Pallesk
