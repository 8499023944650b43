/*
 * Runs selections through a live inspector and checks the title, sections, notes and preview that
 * result. Most tests write files into a temporary folder, select them through the fixture's
 * helpers and read the sections back as text. The providers' counters show which lookups and reads
 * the inspector made; where something must not happen, settle() comes first so that late work has
 * had its chance. A last test, without a window, checks that symbol names resolve to icons.
 */
#include "ChecksumsSectionView.h"
#include "FlippedStackView.h"
#include "InspectorPreviewBar.h"
#include "InspectorTestSupport.h"
#include "S3VersionsSectionView.h"
#include "SymbolIcons.h"

#include <QLabel>
#include <QTest>

namespace Pallesk::Testing {
namespace {

// Gives the position of the first arranged view of that type, or -1 without one. Views are found
// by type here, so the result does not depend on their titles.
template <class View> int indexOf(InspectorViewController* inspector)
{
    const auto& views = inspector->sectionsStack()->arrangedViews();
    for (int index = 0; index < views.size(); ++index) {
        if (qobject_cast<View*>(views[index]))
            return index;
    }
    return -1;
}

TEST_F(InspectorTest, QuickSelectionsShowOnlyTheLastWithOneLookup)
{
    const QStringList paths{folder.write(QStringLiteral("a.txt"), "a"),
                            folder.write(QStringLiteral("b.txt"), "b"),
                            folder.write(QStringLiteral("c.txt"), "c")};
    QSignalSpy shown(inspector, &InspectorViewController::selectionShown);
    // The event loop does not run between these updates, so the first two selections are replaced
    // before they can be shown. The count of 1 below also requires that itemAt() makes no details
    // lookup.
    for (const auto& path : paths)
        inspector->update({itemAt(path)}, folder.path(), provider);
    ASSERT_TRUE(shown.wait(30000));
    // Leaves time for a second signal or lookup, which would otherwise come after the counts were
    // checked.
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(provider->detailsCalls.load(), 1);
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("c.txt"));
}

TEST_F(InspectorTest, NothingSelectedShowsTheFolderAndTheRootIsNamedByItsSource)
{
    folder.write(QStringLiteral("only"), "1");
    inspectFolder(folder.path());
    EXPECT_EQ(inspector->titleLabel()->text(), QFileInfo(folder.path()).fileName());
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("Folder — 1 item"));
    EXPECT_EQ(rowValue(QStringLiteral("General"), QStringLiteral("Contains")), QStringLiteral("1 item"));
    // A folder has no checksums.
    EXPECT_EQ(sectionTitles(), (QStringList{QStringLiteral("General"), QStringLiteral("Permissions")}));
    EXPECT_FALSE(inspector->previewBar()->isVisible());

    // The root has no file name to use as a title, so the provider's display name is expected.
    inspectFolder(QStringLiteral("/"));
    EXPECT_EQ(inspector->titleLabel()->text(), provider->displayName());
    EXPECT_EQ(rowValue(QStringLiteral("General"), QStringLiteral("Where")), QStringLiteral("/"));
}

TEST_F(InspectorTest, AFailedLookupSaysNoInformationAvailable)
{
    const QString path = folder.write(QStringLiteral("secret"), "x");
    // Fails the details lookup alone; the item itself is still found, so the selection reaches the
    // inspector.
    provider->failsDetails = true;
    inspect({path});
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("No information available"));
    EXPECT_TRUE(inspector->subtitleLabel()->text().isEmpty());
    // The note must be the description of the very error the provider throws, with the same kind
    // and path.
    EXPECT_EQ(noteText(),
              FileSystemProviderError(FileSystemProviderError::Kind::permissionDenied, path).description());
    EXPECT_EQ(inspector->shownPreview(), inspector->iconView());
    EXPECT_EQ(inspector->iconView()->accessibleName(), QStringLiteral("Error"));
}

TEST_F(InspectorTest, FileSectionsInOrderAndChecksumsOnlyWhereTheyMakeSense)
{
    const QString path = folder.write(QStringLiteral("file.txt"), "hello");
    inspect({path});
    // Just the first two titles are compared; the checksums view is looked up by type and must
    // come right after them, at index 2.
    EXPECT_EQ(sectionTitles().mid(0, 2),
              (QStringList{QStringLiteral("General"), QStringLiteral("Permissions")}));
    EXPECT_EQ(indexOf<ChecksumsSectionView>(inspector), 2);
    EXPECT_EQ(rowValue(QStringLiteral("General"), QStringLiteral("Size")),
              QStringLiteral("5 bytes (5 bytes)"));
    EXPECT_FALSE(rowValue(QStringLiteral("General"), QStringLiteral("Hidden")));

    const QString hidden = folder.write(QStringLiteral(".hidden"), "h");
    // For a provider that lists managed objects the checksums section is left out, hence the index
    // of -1.
    provider->listsObjects = true;
    inspect({hidden});
    EXPECT_EQ(rowValue(QStringLiteral("General"), QStringLiteral("Hidden")), QStringLiteral("Yes"));
    EXPECT_EQ(indexOf<ChecksumsSectionView>(inspector), -1);
}

TEST_F(InspectorTest, AFileOfAnotherSourceShowsItsIconAndIsNeverRead)
{
    const QString path = folder.write(QStringLiteral("remote.txt"), "remote text");
    // The file does exist on disk, so an attempt to read it would succeed and be counted. Passing
    // true makes the provider return two versions, which brings up the versions section.
    auto remote = std::make_shared<RemoteFilesProvider>(true);
    inspect({path}, remote);
    EXPECT_EQ(inspector->shownPreview(), inspector->iconView());
    EXPECT_FALSE(inspector->iconView()->pixmap().isNull());
    EXPECT_FALSE(inspector->previewBar()->isVisible());
    // Versions come before the checksums.
    const int versions = indexOf<S3VersionsSectionView>(inspector);
    const int checksums = indexOf<ChecksumsSectionView>(inspector);
    // General and Permissions take indexes 0 and 1.
    EXPECT_GE(versions, 2);
    EXPECT_EQ(checksums, versions + 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(remote->reads.load(), 0);
}

TEST_F(InspectorTest, SeveralItemsShowASummary)
{
    const QStringList paths{folder.makeFolder(QStringLiteral("one")),
                            folder.makeFolder(QStringLiteral("two")),
                            folder.write(QStringLiteral("kilo"), QByteArray(1000, 'k'))};
    inspect(paths);
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("3 items"));
    EXPECT_EQ(rowValue(QStringLiteral("Selection"), QStringLiteral("Files")), QStringLiteral("1"));
    EXPECT_EQ(rowValue(QStringLiteral("Selection"), QStringLiteral("Folders")), QStringLiteral("2"));
    EXPECT_TRUE(rowValue(QStringLiteral("Selection"), QStringLiteral("Total size"))
                    ->endsWith(u", excluding folders"));
    // The summary is made from the items already at hand, without looking up details for each one.
    EXPECT_EQ(provider->detailsCalls.load(), 0);
    EXPECT_FALSE(inspector->previewBar()->isVisible());
}

} // namespace
} // namespace Pallesk::Testing

namespace Pallesk {
namespace {

TEST(InspectorSymbolsTest, EverySymbolTheInspectorNamesExists)
{
    // The names are listed here by hand, so a symbol newly used by the inspector is covered once
    // it is added to this list.
    for (const char* name :
         {"doc.on.doc", "exclamationmark.triangle", "chevron.left", "chevron.right", "arrow.down.circle"})
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(name))) << name;
}

} // namespace
} // namespace Pallesk
