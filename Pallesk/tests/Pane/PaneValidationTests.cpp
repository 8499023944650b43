#include "PaneFixture.h"

#include "FilePasteboard.h"
#include "PaneCommandBridge.h"
#include "PaneCommands.h"
#include "PresentFeaturesScope.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// The pane's commands as its view answers them: through the command sets of its bridge.
class PaneValidationTest : public PaneFixture {
protected:
    void startAt(const QString& path, const QList<FileItem>& items)
    {
        makePane(path);
        bridge = new PaneCommandBridge(*pane, {}, {});
        pane->start();
        answer(path, items);
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        PaneFixture::TearDown();
    }
    static void putFilesOnTheClipboard()
    {
        QGuiApplication::clipboard()->setMimeData(FilePasteboard::makeData({QStringLiteral("/elsewhere/a")}));
    }

    static CommandItem menuItem(const QString& id, const QVariant& representedObject = {})
    {
        return CommandItem{CommandItem::Kind::menuItem, id, representedObject};
    }

    bool enabled(const QString& id) const { return bridge->validateAction(id); }

    // The commands of the feature areas of this build (their main-menu items), which only the features'
    // command sets answer; the pane's bridge, made before, has none of them.
    static QStringList featureCommandIDs()
    {
        const PresentFeaturesScope features;
        return PresentFeaturesScope::mainMenuCommandIDs();
    }

    // Enabled state of each id, in order.
    QList<bool> states(const QStringList& ids) const
    {
        QList<bool> result;
        for (const auto& id : ids)
            result.append(enabled(id));
        return result;
    }

    void waitForReadOnlyState()
    {
        ASSERT_TRUE(waitUntil([this] { return pane->isReadOnly() == provider->readOnly; }));
    }

    PaneCommandBridge* bridge = nullptr;
};

const QList<FileItem> mixedItems{Testing::folderItem("/w/folder"), Testing::fileItem("/w/file.txt")};

} // namespace

TEST_F(PaneValidationTest, ItemsWithoutAnActionAreEnabledAndIdsNoSetAnswersAreNot)
{
    startAt("/w", mixedItems);
    EXPECT_TRUE(enabled(QString()));
    EXPECT_FALSE(enabled(QStringLiteral("somethingElse")));
    EXPECT_TRUE(bridge->respondsToCommand(C::goBack));
    EXPECT_TRUE(bridge->respondsToCommand(C::newFolder));
    for (const auto& id : featureCommandIDs())
        EXPECT_FALSE(bridge->respondsToCommand(id)) << id.toStdString() << ": no set performs it";
}

TEST_F(PaneValidationTest, NavigationRulesFollowHistoryLoadingAndRoot)
{
    startAt("/", {Testing::folderItem("/w")});
    EXPECT_EQ(states({C::goBack, C::goForward, C::goToEnclosingFolder}), (QList<bool>{false, false, false}));
    pane->navigate("/w", NavigationIntent::visit());
    EXPECT_TRUE(enabled(C::goBack)); // while loading
    answer("/w", mixedItems);
    EXPECT_EQ(states({C::goBack, C::goForward, C::goToEnclosingFolder}), (QList<bool>{true, false, true}));
    bridge->performCommand(Command{C::goBack});
    answer("/", {Testing::folderItem("/w")});
    EXPECT_EQ(states({C::goBack, C::goForward, C::goToEnclosingFolder}), (QList<bool>{false, true, false}));
}

TEST_F(PaneValidationTest, SelectionRules)
{
    provider = std::make_shared<DeferredProvider>(QStringLiteral("disk"), true);
    startAt("/w", mixedItems);
    const QStringList ids{C::openSelection, C::openInNewTab, C::deselectAllItems, C::invertSelection,
                          C::copy,          C::moveToTrash,  C::renameSelection};
    EXPECT_EQ(states(ids), (QList<bool>{false, false, false, true, false, false, false}));
    pane->selectItem("/w/folder");
    EXPECT_EQ(states(ids), (QList<bool>{true, true, true, true, true, true, true}));
    pane->selectRows({0, 1});
    EXPECT_EQ(states(ids), (QList<bool>{true, false, true, true, true, true, true}));
}

TEST_F(PaneValidationTest, ManagedObjectsAllowFewerCommands)
{
    provider->managed = true;
    startAt("/w", mixedItems);
    auto copyPath = menuItem(C::copyPath);
    bridge->validateCommand(copyPath);
    EXPECT_EQ(copyPath.title, QStringLiteral("Copy Name"));
    EXPECT_FALSE(enabled(C::copyPath));

    pane->selectRows({0, 1});
    EXPECT_EQ(states({C::moveToTrash, C::openSelection, C::newFolder, C::duplicate, C::copyPath}),
              (QList<bool>{false, false, false, false, true}));
    pane->selectItem("/w/file.txt");
    EXPECT_EQ(states({C::moveToTrash, C::openSelection}), (QList<bool>{true, false}));
    pane->selectItem("/w/folder");
    EXPECT_EQ(states({C::moveToTrash, C::openSelection}), (QList<bool>{false, true}));
}

TEST_F(PaneValidationTest, AFolderThatHoldsNoFilesTakesNoNewItems)
{
    // New Folder there is left to a set of the provider's (an object store's New Bucket…); without one
    // nothing answers it.
    provider->forbiddenFolders = {"/"};
    startAt("/", {Testing::folderItem("/bucket")});
    pane->selectItem("/bucket");
    EXPECT_FALSE(bridge->respondsToCommand(C::newFolder));
    putFilesOnTheClipboard();
    EXPECT_EQ(states({C::newFile, C::duplicate, C::renameSelection, C::paste, C::moveToOtherPane}),
              (QList<bool>{false, false, false, false, false}));
}

TEST_F(PaneValidationTest, ReadOnlyFoldersRefuseChanges)
{
    provider->readOnly = true;
    startAt("/w", mixedItems);
    waitForReadOnlyState();
    pane->selectItem("/w/file.txt");
    putFilesOnTheClipboard();
    EXPECT_EQ(states({C::moveToTrash, C::duplicate, C::newFolder, C::newFile, C::paste, C::renameSelection}),
              QList<bool>(6, false));
    EXPECT_EQ(pane->status().text, QStringLiteral("1 of 2 items selected, read-only"));
    EXPECT_EQ(
        pane->status().toolTip,
        QStringLiteral("This disk is read-only, so its files can be opened and copied but not changed."));
}

TEST_F(PaneValidationTest, TransfersNeedAWritableOtherPane)
{
    startAt("/w", mixedItems);
    pane->selectItem("/w/file.txt");
    EXPECT_EQ(states({C::copyToOtherPane, C::moveToOtherPane}), (QList<bool>{false, false}));

    struct Case {
        const char* name;
        bool managed;
        bool readOnly;
        bool enabled;
    };
    const Case cases[] = {
        {"writable", false, false, true}, {"read-only", false, true, false}, {"managed", true, false, false}};
    for (const auto& c : cases) {
        auto otherProvider = std::make_shared<DeferredProvider>(QStringLiteral("other"));
        otherProvider->managed = c.managed;
        otherProvider->readOnly = c.readOnly;
        PaneController other(otherProvider, "/o", FileViewMode::list,
                             PaneServices{&defaults, &viewOptions, &recentFolders});
        new PaneCommandBridge(other, {}, {});
        other.start();
        ASSERT_TRUE(waitForListing("/o", otherProvider.get()));
        otherProvider->completeListing("/o", {});
        ASSERT_TRUE(waitUntil([&] { return !other.isLoading() && other.isReadOnly() == c.readOnly; }));
        pane->findOtherPane = [&other] { return &other; };
        EXPECT_EQ(states({C::copyToOtherPane, C::moveToOtherPane}), (QList<bool>{c.enabled, c.enabled}))
            << c.name;
        pane->findOtherPane = {};
        other.tearDown();
    }
}

TEST_F(PaneValidationTest, CommandsOfLaterFeaturesAreDisabled)
{
    startAt("/w", mixedItems);
    pane->selectRows({0, 1});
    for (const auto& id :
         featureCommandIDs() + QStringList{C::upload, C::downloadSelection, C::copyWebURL,
                                           C::downloadCloudItems, C::ejectVolume, C::addToSidebar})
        EXPECT_FALSE(enabled(id)) << id.toStdString();
}

TEST_F(PaneValidationTest, MenuCheckMarksFollowTheState)
{
    startAt("/w", mixedItems);
    pane->sorting().headerClicked(ListColumn::modified);
    pane->sorting().headerClicked(ListColumn::modified);

    auto byDate = menuItem(C::arrangeBy, QStringLiteral("modifiedAt"));
    auto byName = menuItem(C::arrangeBy, QStringLiteral("name"));
    auto ascending = menuItem(C::sortAscending);
    auto descending = menuItem(C::sortDescending);
    auto hidden = menuItem(C::toggleHiddenFiles);
    auto list = menuItem(C::showAsList);
    auto icons = menuItem(C::showAsIcons);
    for (auto* item : {&byDate, &byName, &ascending, &descending, &hidden, &list, &icons})
        bridge->validateCommand(*item);
    EXPECT_EQ(byDate.checked, true);
    EXPECT_EQ(byName.checked, false);
    EXPECT_EQ(ascending.checked, false);
    EXPECT_EQ(descending.checked, true);
    EXPECT_EQ(hidden.checked, false);
    EXPECT_EQ(list.checked, true);
    EXPECT_EQ(icons.checked, false);
}

TEST_F(PaneValidationTest, HiddenFilesToolbarItemShowsWhatItWillDo)
{
    startAt("/w", mixedItems);
    CommandItem item{CommandItem::Kind::toolbarItem, C::toggleHiddenFiles};
    bridge->validateCommand(item);
    EXPECT_EQ(item.symbolName, QStringLiteral("eye.slash"));
    EXPECT_EQ(item.toolTip, QStringLiteral("Show Hidden Files"));
    bridge->performCommand(Command{C::toggleHiddenFiles});
    bridge->validateCommand(item);
    EXPECT_EQ(item.symbolName, QStringLiteral("eye"));
    EXPECT_EQ(item.toolTip, QStringLiteral("Hide Hidden Files"));
}
