#include "UpdateFeed.h"

#include "Error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Pallesk {

namespace {
[[noreturn]] void unreadable()
{
    throw GenericError(QStringLiteral("The update information couldn’t be read."),
                       QStringLiteral("Try again later."));
}
} // namespace

UpdateFeed UpdateFeed::parse(const QByteArray& json)
{
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        unreadable();
    const auto object = document.object();
    UpdateFeed feed;
    feed.versionText = object.value(QLatin1String("version")).toString().trimmed();
    qsizetype suffix = 0;
    feed.version = QVersionNumber::fromString(feed.versionText, &suffix);
    if (feed.version.isNull() || suffix != feed.versionText.size())
        unreadable();
    feed.url = QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    const auto scheme = feed.url.scheme().toLower();
    if (!feed.url.isValid() || feed.url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        unreadable();
    return feed;
}

} // namespace Pallesk
