#pragma once

#include <QString>
#include <QUrl>

namespace Pallesk {

// The outcome of one update check.
struct UpdateCheckResult {
    enum class Kind { updateAvailable, upToDate, failed };

    Kind kind = Kind::failed;
    QString currentVersion;
    QString latestVersion; // the feed's version (update available or up to date)
    QUrl url;              // where the newer version can be had
    QString errorText;     // the failure's sentence
    QString recoverySuggestion;
};

} // namespace Pallesk
