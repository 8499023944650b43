#pragma once

#include "AWSSSOCachedToken.h"
#include "AWSSSOSettings.h"

namespace Pallesk {

// The single sign-on token cache folder, laid out as the AWS command-line tools lay it out: one file per
// sign-in, named after the SHA-1 of the sso-session name (or, for older profiles, the start URL). The files
// hold tokens in the clear as those tools need them, so the folder is made 0700 and every file 0600; modes
// that exist are never widened.
class AWSSSOTokenCache {
public:
    explicit AWSSSOTokenCache(QString directory = defaultDirectory());

    // "~/.aws/sso/cache" in the user's home folder.
    [[nodiscard]] static QString defaultDirectory();

    [[nodiscard]] const QString& directory() const { return m_directory; }
    [[nodiscard]] QString filePath(const AWSSSOSettings& settings) const;
    // The cached token of the settings, or none when the file is missing or unreadable.
    [[nodiscard]] std::optional<AWSSSOCachedToken> read(const AWSSSOSettings& settings) const;
    // Writes the token through a temporary file in the same folder that replaces the old file whole; throws
    // the file error.
    void save(const AWSSSOCachedToken& token, const AWSSSOSettings& settings) const;

private:
    QString m_directory;
};

} // namespace Pallesk
