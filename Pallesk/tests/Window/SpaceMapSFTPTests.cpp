/*
 * Shows a folder of a connected SSH server in the space map and checks, without waiting, that a
 * message takes the content's place.
 */
#include "SSHTestSupport.h"
#include "SpaceMapViewController.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace Pallesk::Testing {
namespace {

TEST(SpaceMapSFTPTest, AFolderOnAnSSHServerShowsTheMessageAndNoSizes)
{
    auto server = connectAsKeyAccount();
    const QString folder = makeServerFolder(*server);
    SpaceMapViewController map;
    QList<QHash<QString, qint64>> reported;
    map.onFolderSizesChange = [&](const QHash<QString, qint64>& sizes) { reported.append(sizes); };
    map.show();
    map.show(folder, server, {});
    EXPECT_TRUE(map.contentStack()->isHidden());
    EXPECT_EQ(map.messageLabel()->text(), QStringLiteral("Space Map measures folders on this computer."));
    // Both show calls together give exactly one report; a fatal assertion, since first() below
    // needs a non-empty list.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().isEmpty());
    EXPECT_FALSE(map.folderPath());
    EXPECT_FALSE(map.isMeasuring());
}

} // namespace
} // namespace Pallesk::Testing
