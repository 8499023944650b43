// The inspector's versions section against the versioned S3 stand-in, through the real S3 provider.
#include "ChecksumsSectionView.h"
#include "CommandsTestSupport.h"
#include "FileSystemChange.h"
#include "FlippedStackView.h"
#include "InspectorViewController.h"
#include "LocalFileSystemProvider.h"
#include "NotificationCenter.h"
#include "S3TestConnection.h"
#include "S3VersionsSectionView.h"
#include "TestServer.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));

// The name is the part after the last slash, so "/history/a.txt" gives "a.txt". A path ending in a
// slash would give an empty name.
FileItem fileItem(const QString& path, bool isDirectory = false)
{
    FileItem item;
    item.path = path;
    item.name = path.section('/', -1);
    item.isDirectory = isDirectory;
    return item;
}

// Making the section is enough to start its load; this helper only waits for the result. It uses
// EXPECT because the fatal ASSERT macros need a function returning void, so after a timeout the
// caller still gets the section, with an empty list.
std::unique_ptr<S3VersionsSectionView> loadedSection(const std::shared_ptr<S3FileSystemProvider>& provider,
                                                     const QString& path)
{
    auto section = S3VersionsSectionView::makeIfApplicable(fileItem(path), provider);
    EXPECT_TRUE(section);
    // The load is done once a list arrived; one of fewer than two versions leaves the content empty.
    EXPECT_TRUE(waitUntil([&] { return !section->versions().isEmpty(); }));
    return section;
}

QStringList copiesLogged(const TestServer& server)
{
    QFile file(server.filePath("requests.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n').filter(QStringLiteral("COPY source="));
}

} // namespace

TEST(S3VersionsSection, ShowsTenRowsAndCountsTheOlderVersions)
{
    const auto provider = connectToLoopback(standIn->server().port());
    // The rows stop at ten and the rest is only counted: 25 versions of "many" give 10 rows and
    // "15 older versions", while 11 give the singular "1 older version". Exactly ten leave nothing
    // over, so the null pointer means that no such line is expected.
    const struct {
        const char* file;
        int rows;
        const char* older;
    } cases[] = {
        {"ten", 10, nullptr},
        {"eleven", 10, "And 1 older version."},
        {"many", 10, "And 15 older versions."},
    };
    const QString note = QStringLiteral("Restoring a version keeps the current one as an earlier version.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto section = loadedSection(provider, QStringLiteral("/history/counts/%1.txt").arg(c.file));
        EXPECT_FALSE(section->isHidden());
        QStringList expectedTail;
        if (c.older)
            expectedTail.append(QString::fromUtf8(c.older));
        expectedTail.append(note);
        const QStringList texts = section->contentTexts();
        // The texts are the rows, then the line about older versions if there is one, then the
        // note: 10 + 1 for "ten" and 10 + 2 for "many". The size is checked first because the tail
        // is cut out by position.
        ASSERT_EQ(texts.size(), c.rows + expectedTail.size());
        EXPECT_EQ(texts.mid(c.rows), expectedTail);
    }

    auto single = S3VersionsSectionView::makeIfApplicable(fileItem("/history/counts/one.txt"), provider);
    // Waiting for exactly one version shows that the list has arrived, so the hidden state checked
    // next is the outcome of the load and not the state before it.
    ASSERT_TRUE(waitUntil([&] { return single->versions().size() == 1; }));
    EXPECT_TRUE(single->isHidden()) << "one version shows no section";
}

TEST(S3VersionsSection, MarksTheCurrentVersionAndDeleteMarkersAndOffersRestoreElsewhere)
{
    const auto provider = connectToLoopback(standIn->server().port());
    auto section = loadedSection(provider, QStringLiteral("/history/counts/many.txt"));
    // Only the first ten texts are version rows; the cut drops the line about older versions and
    // the note, which carry no state or button.
    const QStringList rows = section->contentTexts().mid(0, 10);
    EXPECT_TRUE(rows[0].endsWith(" | Current")) << rows[0].toStdString();
    // Newest first: the sixth entry (the 20th version) is the delete marker, with no size.
    EXPECT_TRUE(rows[5].endsWith(" |  | Deleted")) << rows[5].toStdString();
    // Rows 0 and 5 are left out because the current version and a delete marker can't be restored.
    // That leaves 10 - 2 = 8 rows, matching the number of buttons below.
    for (int row : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_TRUE(rows[row].endsWith(" | [Restore]")) << rows[row].toStdString();
    EXPECT_EQ(section->restoreButtons().size(), 8);

    // A version without a date.
    section->show({{"v2", std::nullopt, 5, true, false}, {"v1", std::nullopt, 3, false, false}});
    // Calling show() directly replaces the loaded list without the server. The entry v1 is row 1
    // and gets the only button, since v2 above it is the current version.
    EXPECT_TRUE(section->contentTexts().value(1).startsWith("Unknown date"));
    ASSERT_EQ(section->restoreButtons().size(), 1);
    EXPECT_EQ(section->restoreButtons()[0]->accessibleName(),
              QStringLiteral("Restore the version from an unknown date"));
}

TEST(S3VersionsSection, RestoringRunsOneAtATimeAndReloadsWithTheNewCurrentVersion)
{
    const auto provider = connectToLoopback(standIn->server().port());
    auto section = loadedSection(provider, QStringLiteral("/history/a.txt"));
    ASSERT_EQ(section->versions().size(), 3);
    // The callback writes to posted by reference, so posted is declared before the observer and
    // outlives it.
    std::optional<FileSystemChange> posted;
    QObject observer;
    NotificationCenter::shared().observe(Notifications::fileSystemDidChange, &observer,
                                         [&](const Notification& n) { posted = FileSystemChange::from(n); });

    // Buttons skip the current version, so their indexes are one behind the version indexes here:
    // of three versions, buttons[0] belongs to version 1 and buttons[1] to version 2, the oldest,
    // which the log below names as v-a1.
    const auto buttons = section->restoreButtons();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    // No event loop has run since the click, so the new text and the disabled state have to be set
    // inside the click handler itself.
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Restoring…"));
    EXPECT_FALSE(buttons[1]->isEnabled());
    // Three more attempts while the first restore is under way: the current version, the other
    // button, and an index past the three entries. None may send a copy or disturb the running
    // one.
    section->restoreVersion(0);
    buttons[0]->click();
    section->restoreVersion(7);

    // Restoring copies the old version over the object, which makes a new version on top: 3 + 1 =
    // 4. Waiting for the fourth also shows that the section reloaded by itself.
    ASSERT_TRUE(waitUntil([&] { return section->versions().size() == 4; }));
    // The whole log is compared, so a second copy from the attempts above would fail this, and so
    // would a restore added to another test on the shared server.
    EXPECT_EQ(copiesLogged(standIn->server()),
              QStringList{"COPY source=/history/a.txt?versionId=v-a1 to=a.txt"});
    ASSERT_TRUE(posted);
    // The change names the folder that holds the file, not the file itself.
    EXPECT_EQ(posted->folderPaths, QSet<QString>{"/history"});
    EXPECT_TRUE(section->contentTexts()[0].endsWith(" | Current"));
    EXPECT_EQ(section->restoreButtons().size(), 3);
    for (auto* button : section->restoreButtons())
        EXPECT_TRUE(button->isEnabled());
}

TEST(S3VersionsSection, AFailedRestoreKeepsTheListAndAddsTheRedLine)
{
    // This test stops its server, so it starts one of its own and leaves the shared one running
    // for the others.
    auto server = TestServer::start(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));
    const auto provider = connectToLoopback(server->port());
    auto section = loadedSection(provider, QStringLiteral("/history/a.txt"));
    const QStringList before = section->contentTexts();
    // The server goes away only after the list has loaded, so the restore is the step that fails
    // and there are rows to keep.
    server->stop();
    section->restoreButtons()[0]->click();
    QLabel* failure = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        failure = section->contentStack()->findChild<QLabel*>(QStringLiteral("restoreFailure"));
        return failure != nullptr;
    }));
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Couldn’t restore the version: ")));
    // The text must be longer than its fixed beginning, so a reason has to follow the colon
    // whatever its wording is.
    EXPECT_GT(failure->text().size(), QStringLiteral("Couldn’t restore the version: ").size());
    // The failure line comes after the earlier texts, so comparing as many texts as there were
    // before shows that rows and note are unchanged.
    EXPECT_EQ(section->contentTexts().mid(0, before.size()), before);
    for (auto* button : section->restoreButtons())
        EXPECT_TRUE(button->isEnabled());
}

TEST(S3VersionsSection, OnlyFilesOfAnObjectStoreGetASection)
{
    const auto provider = connectToLoopback(standIn->server().port());
    // Two conditions are tried apart: folders on an S3 provider, both the top one and one inside
    // it, and then a plain file whose provider is local.
    EXPECT_FALSE(S3VersionsSectionView::makeIfApplicable(fileItem("/history", true), provider));
    EXPECT_FALSE(S3VersionsSectionView::makeIfApplicable(fileItem("/history/docs", true), provider));
    EXPECT_FALSE(S3VersionsSectionView::makeIfApplicable(fileItem("/tmp/a.txt"),
                                                         std::make_shared<LocalFileSystemProvider>()));
}

TEST(S3VersionsSection, TheInspectorShowsTheVersionsOfAnS3FileBeforeItsChecksums)
{
    const auto provider = connectToLoopback(standIn->server().port());
    InspectorViewController inspector;
    QSignalSpy shown(&inspector, &InspectorViewController::selectionShown);
    const QString path = QStringLiteral("/history/counts/ten.txt");
    inspector.update({provider->item(path)}, QStringLiteral("/history/counts"), provider);
    // QSignalSpy::wait() counts only signals emitted after it is called, so selectionShown has to
    // come from the event loop and not from within update().
    ASSERT_TRUE(shown.wait(30000));
    // Starting at -1 makes a missing section fail: without a versions section the first check sees
    // -1, and with both missing the second compares -1 with 0.
    int versions = -1;
    int checksums = -1;
    const auto& views = inspector.sectionsStack()->arrangedViews();
    for (int index = 0; index < views.size(); ++index) {
        if (qobject_cast<S3VersionsSectionView*>(views[index]))
            versions = index;
        if (qobject_cast<ChecksumsSectionView*>(views[index]))
            checksums = index;
    }
    EXPECT_GE(versions, 1);
    EXPECT_EQ(checksums, versions + 1);
    // A file of a server shows its icon; nothing is read for a preview.
    EXPECT_EQ(inspector.shownPreview(), inspector.iconView());
}
