// Extract Here on a pane of an SFTP server (the test sshd): the archives are unpacked by the server itself,
// in one job, and the pane lists what they gave.
#include "ArchiveCommands.h"
#include "BridgedPane.h"
#include "PaneArchiveCommands.h"
#include "ProviderPath.h"
#include "SSHTestSupport.h"
#include "TemporaryFolder.h"
#include "TransferJob.h"

#include <QDir>

#include <gtest/gtest.h>

namespace Pallesk {
void registerPalleskSFTP();
} // namespace Pallesk

using namespace Pallesk;
using namespace Pallesk::Testing;

TEST(ServerArchiveCommands, ExtractHereOnAnSFTPPaneUnpacksOnTheServer)
{
    registerPalleskSFTP();
    PaneArchiveCommands::registerCommandSet();
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    // stored.rar is one stored file in the RAR 4 layout, which Debian's 7z unpacks without a RAR codec.
    ASSERT_EQ(runShell(QStringLiteral("set -e; cd '%1' && mkdir -p src/top && echo a > src/top/a"
                                      " && (cd src && zip -q -r ../top.zip top) && rm -r src"
                                      " && cp '%2/stored.rar' stored.rar && chmod a+r top.zip stored.rar")
                           .arg(folder, QStringLiteral(PALLESK_FIXTURES))),
              0);

    TemporaryFolder settings;
    Defaults defaults(QStringLiteral("server-archive-test"), settings.path());
    FolderViewOptionsStore viewOptions(defaults);
    RecentFolderStore recentFolders(defaults);
    TestTransferQueue transfers;
    BridgedPane pane(provider, folder, defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(2));
    pane.controller.selectRows({0, 1});
    ASSERT_TRUE(pane.bridge->validateAction(ArchiveCommands::extractHere));
    EXPECT_FALSE(pane.bridge->validateAction(ArchiveCommands::compress)) << "archives are made only locally";
    pane.send(ArchiveCommands::extractHere);

    ASSERT_EQ(transfers.queue().jobs().size(), 1);
    const auto job = transfers.queue().jobs().first();
    EXPECT_EQ(job->subject, QStringLiteral("2 archives"));
    EXPECT_EQ(job->destinationName, ProviderPath::lastComponent(folder));
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished) << job->state.errorText().toStdString();
    EXPECT_EQ(job->progress.completedItems, 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"only.txt", "stored.rar", "top", "top.zip"}));
    ASSERT_TRUE(pane.waitForRows(4)) << "the pane lists the results";
    PaneCommandSets::remove(QStringLiteral("archives.open"));
}
