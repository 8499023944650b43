/*
 * Converts paths to file URLs and back through raw bytes, never through decoded text.
 */
#include "LocalFileUrl.h"

#include "LocalPath.h"

namespace Pallesk::LocalFileUrl {

QUrl fromPath(const QString& path)
{
    // "#" and "?" are not in the kept list: they become %23 and %3F instead of starting a fragment
    // or query.
    const QByteArray encoded = LocalPath::toBytes(path).toPercentEncoding("/!$&'()*+,;=:@~");
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(encoded), QUrl::StrictMode);
}

QString toPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return LocalPath::fromBytes(QByteArray::fromPercentEncoding(encoded));
}

} // namespace Pallesk::LocalFileUrl
