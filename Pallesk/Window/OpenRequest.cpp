/*
 * Turns the text of a program URL into a list of places and a placement. QUrl only checks that the
 * text is valid; scheme, host and query are cut from the text itself, since QUrl would lower-case
 * the first two. Each "path" item becomes a file URL or a server URL, unusable ones are dropped,
 * and a request with no place left is refused.
 */
#include "OpenRequest.h"

#include "SavedServerStore.h"

#include <QDir>

namespace Pallesk {

namespace {

const QString programScheme = QStringLiteral("pallesk");
const QString openHost = QStringLiteral("open");

struct QueryItem {
    QString name;
    // An item without "=" has no value, while "path=" has an empty one. fromUrl() skips the first,
    // and placeUrl() refuses the second as an invalid URL.
    std::optional<QString> value;
};

// The host of the URL's authority as written (still percent-encoded), or nothing without an authority.
std::optional<QStringView> writtenHost(QStringView afterScheme)
{
    if (!afterScheme.startsWith(u"//"))
        return std::nullopt;
    QStringView authority = afterScheme.mid(2);
    qsizetype end = authority.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const auto found = authority.indexOf(stop);
        if (found >= 0 && found < end)
            end = found;
    }
    // For example, "//me@open:80?path=/a" leaves "me@open:80" here, then "open:80" without the
    // user part, then "open" without the port.
    authority = authority.left(end);
    const auto at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    const auto closingBracket = authority.lastIndexOf(u']');
    const auto colon = authority.lastIndexOf(u':');
    // Colons inside a bracketed IPv6 address stand before its "]" and are kept; only a later one
    // starts a port. Without a bracket the index is -1, so any colon counts.
    if (colon > closingBracket)
        authority = authority.left(colon);
    return authority;
}

// The query items of the written URL, names and values percent-decoded ("+" stays "+").
QList<QueryItem> queryItems(const QString& urlText)
{
    const auto fragment = urlText.indexOf(u'#');
    const auto question = urlText.indexOf(u'?');
    if (question < 0 || (fragment >= 0 && fragment < question))
        return {};
    // A length of -1 takes the rest of the text. In "a?x=1#f" the "?" is at 1 and the "#" at 5,
    // which gives 3 characters: "x=1".
    const auto query = QStringView(urlText).mid(question + 1, fragment < 0 ? -1 : fragment - question - 1);
    QList<QueryItem> items;
    for (const auto part : query.split(u'&')) {
        // The split at the first "=" comes before decoding, so an encoded %3D or %26 stays inside
        // its name or value.
        const auto equals = part.indexOf(u'=');
        QueryItem item;
        item.name = QUrl::fromPercentEncoding((equals < 0 ? part : part.left(equals)).toUtf8());
        if (equals >= 0)
            item.value = QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8());
        items.append(std::move(item));
    }
    return items;
}

// A local path becomes a standardised file URL ("." and ".." removed); a trailing "/" marks a folder.
QUrl fileUrl(const QString& path)
{
    QString cleaned = QDir::cleanPath(path);
    // cleanPath() drops a trailing slash, so it is put back: "/a/../b/" becomes "/b" and then
    // "/b/". The root stays "/".
    if (path.endsWith(u'/') && !cleaned.endsWith(u'/'))
        cleaned.append(u'/');
    return QUrl::fromLocalFile(cleaned);
}

std::optional<QUrl> placeUrl(const QString& value)
{
    if (value.startsWith(u'/'))
        return fileUrl(value);
    // Anything but an absolute path needs a scheme from the saved servers' list, so a relative
    // path such as "a/b" is refused.
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    if (!SavedServerStore::serverURLSchemes().contains(url.scheme().toLower()))
        return std::nullopt;
    return url;
}

} // namespace

std::optional<OpenRequest> OpenRequest::fromUrl(const QString& urlText)
{
    if (!QUrl(urlText).isValid())
        return std::nullopt;
    const auto colon = urlText.indexOf(u':');
    if (colon <= 0 || QStringView(urlText).left(colon) != programScheme)
        return std::nullopt;
    const auto host = writtenHost(QStringView(urlText).mid(colon + 1));
    if (!host || *host != openHost)
        return std::nullopt;

    const auto items = queryItems(urlText);
    OpenRequest request;
    for (const auto& item : items) {
        if (item.name != u"path" || !item.value)
            continue;
        if (auto url = placeUrl(*item.value))
            request.urls.append(*url);
    }
    if (request.urls.isEmpty())
        return std::nullopt;

    for (const auto& item : items) {
        // The first placement item decides, even when its value is missing or unknown: the request
        // then keeps the active pane, and later items are not read.
        if (item.name != u"placement")
            continue;
        if (item.value == u"sides")
            request.placement = Placement::sideBySide;
        else if (item.value == u"other")
            request.placement = Placement::otherPane;
        break;
    }
    return request;
}

std::optional<OpenRequest::Placement> OpenRequest::placementFromRawValue(const QString& rawValue)
{
    if (rawValue == u"active")
        return Placement::activePane;
    if (rawValue == u"other")
        return Placement::otherPane;
    if (rawValue == u"sides")
        return Placement::sideBySide;
    return std::nullopt;
}

QString OpenRequest::rawValue(Placement placement)
{
    switch (placement) {
    case Placement::activePane:
        return QStringLiteral("active");
    case Placement::otherPane:
        return QStringLiteral("other");
    case Placement::sideBySide:
        return QStringLiteral("sides");
    }
    return {};
}

} // namespace Pallesk
