#include "AWSSSOTokenCache.h"
#include "AWSSSOTokenStore.h"
#include "TemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Pallesk;

namespace {

int modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return int(info.st_mode & 07777);
}

} // namespace

TEST(AWSSSOTokenCache, NamesFilesAfterTheSessionOrStartURL)
{
    const AWSSSOTokenCache cache("/c");
    AWSSSOSettings settings{"https://d-1234.awsapps.com/start", "us-east-1", "corp", {}, "1", "R"};
    // sha1("corp") and sha1 of the start URL, as the AWS command-line tools name them.
    EXPECT_EQ(cache.filePath(settings),
              "/c/" +
                  QString::fromLatin1(QCryptographicHash::hash("corp", QCryptographicHash::Sha1).toHex()) +
                  ".json");
    settings.sessionName.reset();
    EXPECT_EQ(
        cache.filePath(settings),
        "/c/" +
            QString::fromLatin1(
                QCryptographicHash::hash(settings.startURL.toUtf8(), QCryptographicHash::Sha1).toHex()) +
            ".json");
    EXPECT_EQ(QFileInfo(cache.filePath(settings)).fileName().size(), 45);
    EXPECT_EQ(AWSSSOTokenCache().directory(), QDir::homePath() + "/.aws/sso/cache");
}

TEST(AWSSSOTokenCache, SavesOwnerOnlyWithSortedMembers)
{
    const Testing::TemporaryFolder folder;
    const AWSSSOTokenCache cache(folder.path() + "/new/sso/cache");
    const AWSSSOSettings settings{"https://s", "eu-west-1", "corp", {}, "1", "R"};
    AWSSSOCachedToken token;
    token.startUrl = "https://s";
    token.region = "eu-west-1";
    token.accessToken = "access";
    token.expiresAt = "2030-01-01T00:00:00Z";
    token.clientId = "id";
    token.clientSecret = "secret";
    token.registrationExpiresAt = "2030-02-01T00:00:00Z";
    cache.save(token, settings);

    const QString path = cache.filePath(settings);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(folder.path() + "/new"), 0700);
    EXPECT_EQ(modeOf(cache.directory()), 0700);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), R"({"accessToken":"access","clientId":"id","clientSecret":"secret",)"
                              R"("expiresAt":"2030-01-01T00:00:00Z","region":"eu-west-1",)"
                              R"("registrationExpiresAt":"2030-02-01T00:00:00Z","startUrl":"https://s"})");
    EXPECT_EQ(cache.read(settings), token);
    EXPECT_EQ(QDir(cache.directory()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // An existing folder keeps its mode; a file of another shape is unreadable as a whole.
    ::chmod(QFile::encodeName(cache.directory()).constData(), 0750);
    cache.save(token, settings);
    EXPECT_EQ(modeOf(cache.directory()), 0750);
    folder.write("new/sso/cache/" + QFileInfo(path).fileName(), R"({"accessToken": 5, "expiresAt": "x"})");
    EXPECT_FALSE(cache.read(settings));
    folder.write("new/sso/cache/" + QFileInfo(path).fileName(), R"({"accessToken": "a"})");
    EXPECT_FALSE(cache.read(settings));

    EXPECT_EQ(parseSSOCacheDate("2030-01-01T00:00:00UTC"),
              QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(parseSSOCacheDate("2030-01-01T00:00:00Z"), parseSSOCacheDate("2030-01-01T00:00:00UTC"));
}
