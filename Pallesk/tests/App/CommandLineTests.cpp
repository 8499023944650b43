/*
 * Gives CommandLine::openUrls raw byte arguments and a working folder, then checks the URL each
 * one turns into.
 */
#include "CommandLine.h"

#include "LocalFileUrl.h"
#include "LocalPath.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(CommandLine, ArgumentsBecomeUrlsToHandOver)
{
    Testing::TemporaryFolder folder;
    const QString here = folder.makeFolder(QStringLiteral("work"));
    // Has to exist before openUrls runs: the "sftp:odd" argument is expected to resolve to this
    // folder rather than stay a URL.
    folder.makeFolder(QStringLiteral("work/sftp:odd"));
    const QList<QByteArray> arguments{
        QByteArrayLiteral("/tmp/b"),
        QByteArrayLiteral("sub/../docs"),
        QByteArrayLiteral("pallesk://open?path=/tmp&placement=sides"),
        QByteArrayLiteral("file:///srv/a%20b"),
        QByteArrayLiteral("sftp:odd"),
        QByteArray("caf\xe9", 4),
        QByteArray(),
    };
    const auto urls = CommandLine::openUrls(arguments, here);
    // Seven arguments give six URLs because the empty one yields none; asserted, since the
    // indexing below needs all six.
    ASSERT_EQ(urls.size(), 6);
    EXPECT_EQ(urls[0], QStringLiteral("file:///tmp/b"));
    // Neither "sub" nor "docs" is created here, so "sub/.." has to collapse without either
    // existing.
    EXPECT_EQ(urls[1], QUrl::fromLocalFile(here + QStringLiteral("/docs")).toString(QUrl::FullyEncoded));
    EXPECT_EQ(urls[2], QStringLiteral("pallesk://open?path=/tmp&placement=sides"));
    EXPECT_EQ(urls[3], QStringLiteral("file:///srv/a%20b"));
    // An existing item whose name looks like a URL is the item.
    EXPECT_EQ(LocalFileUrl::toPath(QUrl(urls[4])), here + QStringLiteral("/sftp:odd"));
    // A name that is not UTF-8 keeps its bytes.
    EXPECT_EQ(LocalPath::toBytes(LocalFileUrl::toPath(QUrl(urls[5]))),
              LocalPath::toBytes(here) + QByteArray("/caf\xe9", 5));
}
