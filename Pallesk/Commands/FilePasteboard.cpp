/*
 * Converts between local paths and file URLs by way of the path's raw bytes, and builds or reads
 * clipboard data on top of that.
 */
#include "FilePasteboard.h"

#include "LocalPath.h"
#include "ProviderPath.h"

#include <QMimeData>

namespace Pallesk::FilePasteboard {

QUrl fileURL(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // The slash stays unencoded as the separator, while a percent sign in a name is encoded: "/a
    // b%" becomes "/a%20b%25".
    url.setPath(QString::fromLatin1(LocalPath::toBytes(path).toPercentEncoding("/")), QUrl::StrictMode);
    return url;
}

QString path(const QUrl& fileURL)
{
    // Asking for the fully encoded path keeps escapes such as %FF intact, so they are decoded here
    // to single bytes and not interpreted as text by QUrl.
    const auto encoded = fileURL.path(QUrl::FullyEncoded).toLatin1();
    return ProviderPath::normalize(LocalPath::fromBytes(QByteArray::fromPercentEncoding(encoded)));
}

QList<QUrl> fileURLs(const QMimeData* data)
{
    QList<QUrl> result;
    if (!data || !data->hasUrls())
        return result;
    for (const auto& url : data->urls()) {
        if (url.isLocalFile())
            result.append(url);
    }
    return result;
}

QStringList filePaths(const QMimeData* data)
{
    QStringList paths;
    for (const auto& url : fileURLs(data))
        paths.append(path(url));
    return paths;
}

QMimeData* makeData(const QStringList& paths)
{
    // Created without an owner: the caller deletes it or passes it to a clipboard or drag, which
    // takes it over.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls.append(fileURL(path));
    data->setUrls(urls);
    return data;
}

QMimeData* makeTextData(const QString& text)
{
    auto* data = new QMimeData;
    const QByteArray bytes = LocalPath::toBytes(text);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
    data->setData(QStringLiteral("text/plain"), bytes);
    return data;
}

} // namespace Pallesk::FilePasteboard
