// When the archive commands are enabled and what their menu entries say, over scripted panes, and the
// reports of an extraction job.
#include "ArchiveCommands.h"
#include "ArchiveExtractionJob.h"
#include "CommandsTestSupport.h"
#include "LocalFileSystemProvider.h"
#include "PaneArchiveCommands.h"
#include "ServerModules.h"
#include "TemporaryFolder.h"
#include "TestPaneHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

namespace C = ArchiveCommands;

// Names the provider behind a scripted pane; provider() turns a value into the object. sftp and
// managedSFTP share one address and differ in a flag, while otherSFTP differs from sftp in its
// host, so a case that changes from one to the other shows which property decides.
enum class Side { local, sftp, otherSFTP, unknownServer, managedSFTP };

class PaneArchiveRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered through a static call, so the entry would outlast this fixture object;
        // TearDown takes it back to keep it from reaching later tests.
        ServerModules::add({QStringLiteral("sftp"), QStringLiteral("sftp"), {}});
        // The content is a single "x", not real archive data. Cases that expect these to be
        // extractable therefore hold that the name alone decides, the double ending of b.tar.gz
        // included.
        for (const auto* name : {"a.zip", "b.tar.gz", "c.rar", "notes.txt"})
            folder.write(QLatin1String(name), "x");
        // docs is selected as a plain folder, and other is the folder the second pane shows.
        folder.makeFolder(QStringLiteral("docs"));
        folder.makeFolder(QStringLiteral("other"));
    }
    void TearDown() override { ServerModules::remove(QStringLiteral("sftp")); }

    static FileSystemProviderPtr provider(Side side)
    {
        switch (side) {
        case Side::local:
            return LocalFileSystemProvider::create();
        case Side::sftp:
            return makeServerLikeProvider(QStringLiteral("sftp://tester@example.org"));
        case Side::otherSFTP:
            return makeServerLikeProvider(QStringLiteral("sftp://tester@example.net"));
        case Side::unknownServer: {
            auto server = makeServerLikeProvider(QStringLiteral("dav://example.org"));
            // The flag belongs to the concrete type, so it is set before the return converts the
            // object to the general provider pointer.
            server->hasURLs = false;
            return server;
        }
        case Side::managedSFTP: {
            auto server = makeServerLikeProvider(QStringLiteral("sftp://tester@example.org"));
            // The address is the same as for Side::sftp, so a different result can come from this
            // flag alone.
            server->managedObjects = true;
            return server;
        }
        }
        // The switch handles every enumerator and returns in each; this line gives the function a
        // return value for anything else.
        return nullptr;
    }

    // Keeps the order of the entries, so comparing with a list checks their sequence as well as
    // their wording.
    static QStringList titles(const QList<ContextMenuEntry>& entries)
    {
        QStringList titles;
        for (const auto& entry : entries)
            titles.append(entry.title);
        return titles;
    }

    TemporaryFolder folder;
};

} // namespace

TEST_F(PaneArchiveRulesTest, CompressAndExtractHereFollowTheProviderTheStateAndTheSelection)
{
    // The rows spell out all flags although three have defaults: the expectations come last, and a
    // row that stopped early would leave them false without notice.
    struct Case {
        const char* name;
        Side side;
        QStringList selection;
        bool readOnly = false;
        bool fileSearch = false;
        bool taggedItemsRoot = false;
        bool compresses;
        bool extracts;
    };
    // Compressing needs a local, writable, ordinary folder and a selection of any kind. Extracting
    // also works over SFTP but wants nothing except archives. The empty selection has a row of its
    // own because "all selected items are archives" holds trivially for no items, and must still
    // leave the command disabled.
    const QList<Case> cases{
        {"archives of this computer",
         Side::local,
         {"a.zip", "b.tar.gz", "c.rar"},
         false,
         false,
         false,
         true,
         true},
        {"an archive beside a plain file",
         Side::local,
         {"a.zip", "notes.txt"},
         false,
         false,
         false,
         true,
         false},
        {"an archive beside a folder", Side::local, {"a.zip", "docs"}, false, false, false, true, false},
        {"nothing selected", Side::local, {}, false, false, false, false, false},
        {"a read-only folder", Side::local, {"a.zip"}, true, false, false, false, false},
        {"search results", Side::local, {"a.zip"}, false, true, false, false, false},
        {"the tagged items", Side::local, {"a.zip"}, false, false, true, false, false},
        {"archives on an SFTP server", Side::sftp, {"a.zip", "c.rar"}, false, false, false, false, true},
        {"a plain file on an SFTP server", Side::sftp, {"notes.txt"}, false, false, false, false, false},
        {"another kind of server", Side::unknownServer, {"a.zip"}, false, false, false, false, false},
        {"a provider of managed objects", Side::managedSFTP, {"a.zip"}, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Server cases get the local folder's path as well; the rules are asked without any
        // connection.
        TestPaneHost host(provider(c.side), folder.path());
        host.select(c.selection);
        host.readOnly = c.readOnly;
        host.fileSearch = c.fileSearch;
        host.taggedItemsRoot = c.taggedItemsRoot;
        PaneArchiveCommands set(host);
        // Both compress commands share one expected value, since they are enabled under the same
        // conditions.
        EXPECT_EQ(set.isEnabled(C::compress), c.compresses) << c.name;
        EXPECT_EQ(set.isEnabled(C::compressAs), c.compresses) << c.name;
        EXPECT_EQ(set.isEnabled(C::extractHere), c.extracts) << c.name;
    }
}

TEST_F(PaneArchiveRulesTest, TheExtractEntriesNameTheArchives)
{
    TestPaneHost host(provider(Side::local), folder.path());
    // Made before anything is selected, and asked again after each change below: the titles must
    // come from the selection at the time of the call, not from the time of construction.
    PaneArchiveCommands set(host);
    host.select({"a.zip"});
    // One archive is named, several are counted. The second entry is there although this host was
    // given no other pane, so being listed does not depend on being enabled.
    EXPECT_EQ(titles(set.contextMenuEntries()), (QStringList{"Extract “a.zip”", "Extract to Other Pane"}));
    host.select({"a.zip", "b.tar.gz"});
    EXPECT_EQ(titles(set.contextMenuEntries()), (QStringList{"Extract 2 Archives", "Extract to Other Pane"}));
    for (const auto& entry : set.contextMenuEntries())
        EXPECT_EQ(entry.group, ContextMenuGroups::itemArchive);
}

TEST_F(PaneArchiveRulesTest, ExtractToOtherPaneNeedsAWritableFolderOfTheSameSide)
{
    // The three state flags describe the other pane, the destination; the source pane stays in its
    // default state.
    struct Case {
        const char* name;
        Side side;
        Side otherSide;
        bool hasOther = true;
        bool readOnly = false;
        bool fileSearch = false;
        bool taggedItemsRoot = false;
        bool enabled;
    };
    // Both panes must be on this computer or on the same server. The two servers differ in host
    // and are refused, and managed objects are refused even though the address matches.
    const QList<Case> cases{
        {"this computer to this computer", Side::local, Side::local, true, false, false, false, true},
        {"no other pane", Side::local, Side::local, false, false, false, false, false},
        {"a read-only other pane", Side::local, Side::local, true, true, false, false, false},
        {"search results", Side::local, Side::local, true, false, true, false, false},
        {"the tagged items", Side::local, Side::local, true, false, false, true, false},
        {"this computer to a server", Side::local, Side::sftp, true, false, false, false, false},
        {"a server to this computer", Side::sftp, Side::local, true, false, false, false, false},
        {"the same server", Side::sftp, Side::sftp, true, false, false, false, true},
        {"another server", Side::sftp, Side::otherSFTP, true, false, false, false, false},
        {"managed objects", Side::sftp, Side::managedSFTP, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        TestPaneHost host(provider(c.side), folder.path());
        host.select({"a.zip"});
        // The host keeps a plain pointer to this pane, so it has to live as long as the command
        // set is asked.
        TestPaneHost other(provider(c.otherSide), folder.filePath(QStringLiteral("other")));
        other.readOnly = c.readOnly;
        other.fileSearch = c.fileSearch;
        other.taggedItemsRoot = c.taggedItemsRoot;
        // Left out for the "no other pane" row, where the host keeps its default.
        if (c.hasOther)
            host.other = &other;
        PaneArchiveCommands set(host);
        EXPECT_EQ(set.isEnabled(C::extractToOtherPane), c.enabled) << c.name;
    }

    // The table selects a.zip throughout, so a mixed selection is tried here with panes that would
    // otherwise allow the command.
    TestPaneHost host(provider(Side::local), folder.path());
    TestPaneHost other(provider(Side::local), folder.filePath(QStringLiteral("other")));
    host.other = &other;
    host.select({"a.zip", "notes.txt"});
    EXPECT_FALSE(PaneArchiveCommands(host).isEnabled(C::extractToOtherPane)) << "not only archives";
}

TEST(ArchiveExtractionJob, ReportsTheArchivesDoneAndTheBytesOfTheOneInWork)
{
    // The paths need not exist, because the unpacking is a callback. The sizes differ so that the
    // byte totals show which archive they came from: 100 + 300 = 400.
    const QList<PlannedArchive> archives{{"/w/a.zip", "a.zip", 100, std::nullopt},
                                         {"/w/b.tar.gz", "b.tar.gz", 300, std::nullopt}};
    QList<TransferProgress> reports;
    const auto report = [&](const TransferProgress& progress) { reports.append(progress); };
    ArchiveExtractionJob::run(
        archives,
        [](const PlannedArchive& archive, const std::function<void(double)>& progress) {
            // Fractions are not clamped by the extractor.
            progress(archive.name == u"a.zip" ? 1.7 : 0.5);
        },
        report);
    // Puts a report on one line; "-" stands for a report without a current item.
    const auto summary = [](const TransferProgress& p) {
        return QStringLiteral("%1/%2 items %3/%4 bytes %5")
            .arg(p.completedItems)
            .arg(p.totalItems)
            .arg(p.completedBytes)
            .arg(p.totalBytes)
            .arg(p.currentItemName.value_or(QStringLiteral("-")));
    };
    QStringList summaries;
    for (const auto& progress : reports)
        summaries.append(summary(progress));
    // The fraction 1.7 counts as 1, giving 100 bytes and not 170. Finishing a.zip and starting
    // b.tar.gz are one report. Half of 300 then gives 100 + 150 = 250, and the last report has no
    // current item.
    EXPECT_EQ(summaries, (QStringList{"0/2 items 0/400 bytes a.zip", "0/2 items 100/400 bytes a.zip",
                                      "1/2 items 100/400 bytes b.tar.gz", "1/2 items 250/400 bytes b.tar.gz",
                                      "2/2 items 400/400 bytes -"}));

    // Emptied so that last() below belongs to the second run.
    reports.clear();
    QStringList extracted;
    EXPECT_THROW(ArchiveExtractionJob::run(
                     archives,
                     [&](const PlannedArchive& archive, const auto&) {
                         // Throws before the name is noted, so the list holds the archives that
                         // were finished.
                         if (archive.name == u"b.tar.gz")
                             throw std::runtime_error("broken");
                         extracted.append(archive.name);
                     },
                     report),
                 std::runtime_error);
    EXPECT_EQ(extracted, QStringList{"a.zip"});
    // The last report is the one that started b.tar.gz: the failure adds none, and the archive is
    // not counted as done.
    EXPECT_EQ(summary(reports.last()), QStringLiteral("1/2 items 100/400 bytes b.tar.gz"));
    EXPECT_EQ(ArchiveExtractionJob::subject(archives), QStringLiteral("2 archives"));
    EXPECT_EQ(ArchiveExtractionJob::subject(archives.mid(1)), QStringLiteral("“b.tar.gz”"));
}
