#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

namespace Pallesk {

// The update feed: a small JSON document that names the newest version and the web page where it can be had,
// {"version": "1.2.0", "url": "https://…"}. The checker only reads it; nothing it names is downloaded.
struct UpdateFeed {
    QString versionText;
    QVersionNumber version;
    QUrl url;

    // Reads a feed; throws GenericError when it is no feed: not JSON, no dotted version, or an address that
    // is not an http or https web address.
    [[nodiscard]] static UpdateFeed parse(const QByteArray& json);

    // The largest feed read; a longer answer is no feed.
    static constexpr qint64 maximumSize = 64 * 1024;
};

} // namespace Pallesk
