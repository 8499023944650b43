/*
 * Turns a server record into JSON and back, and maps paths on the server to public web addresses.
 * Reading is all or nothing: one bad member rejects the whole record. For the web side,
 * normalizedWebAddress prepares the typed base without a trailing slash, webRelativePath finds the
 * part of a path below the published folder, and webURL joins the two.
 */
#include "SavedServer.h"

#include "AdjustableStreams.h"
#include "ProviderPath.h"
#include "SavedServerKinds.h"
#include "TextTrimming.h"

#include <QJsonValue>

#include <algorithm>

namespace Pallesk {

namespace {

// toJson and fromJson share these keys. Changing one makes stored records lose that optional
// member, or fail to load if it is id, name or destination.
const QString idKey = QStringLiteral("id");
const QString nameKey = QStringLiteral("name");
const QString destinationKey = QStringLiteral("destination");
const QString iconKey = QStringLiteral("icon");
const QString downloadLimitKey = QStringLiteral("downloadLimitInBytesPerSecond");
const QString uploadLimitKey = QStringLiteral("uploadLimitInBytesPerSecond");
const QString simultaneousTransfersKey = QStringLiteral("simultaneousTransfers");
const QString webAddressKey = QStringLiteral("webAddress");
const QString webFolderPathKey = QStringLiteral("webFolderPath");

// An optional member: absent or null reads as none; a value of the wrong type makes the record unreadable.
struct Unreadable {};

std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    // QJsonObject::value gives Undefined for an absent key, which is how a missing member is told
    // from a mistyped one.
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw Unreadable();
    return value.toString();
}

std::optional<qint64> optionalInteger(const QJsonObject& object, const QString& key)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    if (!value.isDouble() || number != static_cast<double>(static_cast<qint64>(number)))
        throw Unreadable();
    return static_cast<qint64>(number);
}

} // namespace

QString SavedServer::InvalidWebAddress::description() const
{
    return QStringLiteral("The web address should look like https://files.example.com.");
}

QString SavedServer::displayName() const
{
    return name.isEmpty() ? destination.displayName() : name;
}

QString SavedServer::providerID() const
{
    return destination.providerID();
}

int SavedServer::effectiveSimultaneousTransfers() const
{
    return int(AdjustableStreams::streamsForSetting(simultaneousTransfers));
}

QJsonObject SavedServer::toJson() const
{
    // The id is written without braces because fromJson accepts only that form.
    QJsonObject object{
        {idKey, id.toString(QUuid::WithoutBraces)}, {nameKey, name}, {destinationKey, destination.toJson()}};
    if (icon)
        object.insert(iconKey, icon->toJson());
    if (downloadLimitInBytesPerSecond)
        object.insert(downloadLimitKey, *downloadLimitInBytesPerSecond);
    if (uploadLimitInBytesPerSecond)
        object.insert(uploadLimitKey, *uploadLimitInBytesPerSecond);
    if (simultaneousTransfers)
        object.insert(simultaneousTransfersKey, *simultaneousTransfers);
    if (webAddress)
        object.insert(webAddressKey, *webAddress);
    if (webFolderPath)
        object.insert(webFolderPathKey, *webFolderPath);
    return object;
}

std::optional<SavedServer> SavedServer::fromJson(const QJsonObject& object)
{
    const auto idValue = object.value(idKey);
    const auto nameValue = object.value(nameKey);
    const auto destinationValue = object.value(destinationKey);
    if (!idValue.isString() || !nameValue.isString() || !destinationValue.isObject())
        return std::nullopt;
    const QUuid id = QUuid::fromString(idValue.toString());
    // QUuid::fromString also reads the braced form of 38 characters; the length test leaves just
    // the plain one, 32 digits and 4 hyphens. A null id means the text could not be parsed, or was
    // all zeros.
    if (id.isNull() || idValue.toString().size() != 36)
        return std::nullopt;
    auto destination = ServerDestination::fromJson(destinationValue.toObject());
    if (!destination)
        return std::nullopt;
    SavedServer server{id, nameValue.toString(), std::move(*destination)};
    // The helpers throw Unreadable for a mistyped member, and the catch below turns that into no
    // record, so the exception does not leave this function.
    try {
        const auto iconValue = object.value(iconKey);
        // A null icon reads like an absent one, but an icon that is present and unreadable rejects
        // the record.
        if (!iconValue.isUndefined() && !iconValue.isNull()) {
            if (!iconValue.isObject())
                return std::nullopt;
            server.icon = ServerIcon::fromJson(iconValue.toObject());
            if (!server.icon)
                return std::nullopt;
        }
        server.downloadLimitInBytesPerSecond = optionalInteger(object, downloadLimitKey);
        server.uploadLimitInBytesPerSecond = optionalInteger(object, uploadLimitKey);
        // Kept as stored; a count out of range is brought into range where it is used.
        if (const auto transfers = optionalInteger(object, simultaneousTransfersKey))
            server.simultaneousTransfers =
                int(std::clamp<qint64>(*transfers, 0, qint64(AdjustableStreams::maximumStreams)));
        server.webAddress = optionalString(object, webAddressKey);
        server.webFolderPath = optionalString(object, webFolderPathKey);
    } catch (const Unreadable&) {
        return std::nullopt;
    }
    return server;
}

std::optional<QString> SavedServer::normalizedWebAddress(const QString& text)
{
    QString trimmed = trimmingWhitespaces(text, TrimmedWhitespace::horizontal);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Has to happen before parsing: in "files:8080" QUrl would take "files" for the scheme instead
    // of the host.
    if (!trimmed.contains(QStringLiteral("://")))
        trimmed.prepend(QStringLiteral("https://"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        throw InvalidWebAddress();
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        throw InvalidWebAddress();
    // webURL adds its own slash after this text, so one left here would be doubled.
    return trimmingTrailing(url.toString(QUrl::FullyEncoded), QStringLiteral("/"));
}

std::optional<QString> SavedServer::webRelativePath(const QString& providerPath) const
{
    // A destination whose kind is not registered falls back to the plain folder rule.
    if (const auto kind = SavedServerKinds::find(destination.kind()))
        return kind->webRelativePath(providerPath, webFolderPath);
    return SavedServerKind::pathInWebFolder(providerPath, webFolderPath);
}

std::optional<QUrl> SavedServer::webURL(const QString& providerPath) const
{
    if (!webAddress)
        return std::nullopt;
    // The folder comparison works on literal text, so the path is normalised first.
    const auto relative = webRelativePath(ProviderPath::normalize(providerPath));
    if (!relative)
        return std::nullopt;
    QStringList encoded;
    // Each part is encoded alone so that the slashes between parts stay separators. A "?" or "#"
    // in a file name becomes %3F or %23 and cannot start a query or fragment. With the web folder
    // "/site", the default folder rule turns "/site/a b/c#1.txt" into "a b/c#1.txt", which is
    // appended as "a%20b/c%231.txt".
    for (const QString& part : relative->split(u'/', Qt::SkipEmptyParts))
        encoded.append(QString::fromUtf8(QUrl::toPercentEncoding(part, "!$&'()*+,;=:@")));
    // For the published folder itself the relative path is empty, and the result is the web
    // address followed by a slash.
    const QUrl url(*webAddress + u'/' + encoded.join(u'/'), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString trimmingTrailing(const QString& text, const QString& suffix)
{
    QString result = text;
    // Every string ends with an empty suffix and chopping nothing changes nothing, so without the
    // isEmpty test the loop would never end. With "/" the text "a//" becomes "a".
    while (!suffix.isEmpty() && result.endsWith(suffix))
        result.chop(suffix.size());
    return result;
}

} // namespace Pallesk
