/*
 * Holds each user-visible platform word against a list of Mac terms that must not appear in it,
 * then pins two exact wordings. A word added to PlatformWords is covered only once it is listed in
 * the array.
 */
#include "PlatformWords.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(PlatformWords, NameLinuxPlacesNotMacOnes)
{
    const QString words[] = {PlatformWords::thisComputer(),
                             PlatformWords::fileManager(),
                             PlatformWords::keyring(),
                             PlatformWords::search(),
                             PlatformWords::preview(),
                             PlatformWords::systemSettings(),
                             PlatformWords::permissionDeniedSuggestion(),
                             PlatformWords::keyringTitle(),
                             PlatformWords::byThisComputer(),
                             PlatformWords::desktopAsksForPassword(),
                             PlatformWords::notificationCenter(),
                             PlatformWords::notificationsUnavailable(),
                             PlatformWords::gitNotInstalled()};
    for (const auto& word : words) {
        // An empty string would pass the search for Mac terms, so it is ruled out first.
        EXPECT_FALSE(word.isEmpty());
        // The search is case-sensitive and matches parts of words: "Mac" would also reject
        // "Machine", but it doesn't match "macOS", which has its own entry.
        for (const char* macWord : {"Mac", "Finder", "Keychain", "Spotlight", "Quick Look",
                                    "Full Disk Access", "macOS", "Notification Center", "Homebrew", "Xcode"})
            EXPECT_FALSE(word.contains(QString::fromUtf8(macWord))) << word.toStdString();
    }
    EXPECT_EQ(PlatformWords::thisComputer(), QStringLiteral("This Computer"));
    EXPECT_EQ(QStringLiteral("Remember in ") + PlatformWords::keyringTitle(),
              QStringLiteral("Remember in Keyring"));
}
