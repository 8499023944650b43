// The sidebar with the system's parts: a keyring of its own (run-with-keyring.sh: gnome-keyring in a private
// D-Bus session, read back with secret-tool) for removing a saved server, and a real FUSE mount (squashfuse)
// in the private home for ejecting a volume from its button.
#include "SidebarViewController.h"

#include "Defaults.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "PresentKindDestinations.h"
#include "PresentModules.h"
#include "ProcessRunner.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"
#include "SidebarFavoriteStore.h"
#include "SidebarItemDelegate.h"
#include "TemporaryFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Pallesk;

namespace {

std::optional<QString> storedSecret(const QString& service, const QString& account)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {"lookup", "service", service, "account", account});
    EXPECT_TRUE(tool.waitForFinished(10000));
    if (tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

void storeSecret(const QString& service, const QString& account, const QString& secret)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {"store", "--label=test item", "service", service, "account", account});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(secret.toUtf8());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

bool isMounted(const QByteArray& mountPoint)
{
    const auto entries = MountTable::current();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const MountTableEntry& entry) { return entry.mountPoint == mountPoint; });
}

class SidebarSystemTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SidebarViewController* sidebar = nullptr;

    static void SetUpTestSuite() { registerPresentModules(); }

    void SetUp() override
    {
        Defaults::standard().remove(SavedServerStore::defaultsKey);
        SavedServerStore::shared().load();
    }

    void show()
    {
        sidebar = new SidebarViewController(window.get());
        window->resize(240, 700);
        sidebar->resize(240, 700);
        window->show();
        waitForReload();
    }

    void waitForReload()
    {
        bool reloaded = false;
        const auto connection =
            QObject::connect(sidebar, &SidebarViewController::sectionsReloaded, [&] { reloaded = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded; }, 5000));
        QObject::disconnect(connection);
    }

    [[nodiscard]] QTreeWidgetItem* row(const QString& section, const QString& title) const
    {
        auto* header = sidebar->itemFor(section);
        for (int r = 0; header && r < header->childCount(); ++r) {
            if (header->child(r)->text(0) == title)
                return header->child(r);
        }
        return nullptr;
    }

    // Chooses the item of the row's context menu, opened by a right-click.
    void choose(QTreeWidgetItem* item, const QString& title)
    {
        auto* outline = sidebar->outlineView();
        const QPoint at = outline->visualItemRect(item).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, outline->viewport()->mapToGlobal(at));
        QApplication::sendEvent(outline->viewport(), &event);
        auto* menu = sidebar->contextMenu();
        menu->hide();
        for (auto* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << title.toStdString();
    }

    // Answers the window's question with the button of that title; answers its texts.
    QStringList answer(const QString& button)
    {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (box = window->findChild<QMessageBox*>()) != nullptr; }, 3000));
        if (!box)
            return {};
        const QStringList texts{box->text(), box->informativeText(),
                                box->defaultButton() ? box->defaultButton()->text() : QString()};
        for (auto* candidate : box->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
        QTest::qWaitFor([&] { return window->findChild<QMessageBox*>() == nullptr; }, 3000);
        return texts;
    }
};

} // namespace

// A server of the first kind present that keeps a keyring item, under the kind's service and account.
TEST_F(SidebarSystemTest, RemovingAServerAsksThenDeletesItAndItsKeyringItem)
{
    const auto destination = Testing::destinationWithKeyringItems(QStringLiteral("files.example"));
    if (!destination)
        GTEST_SKIP() << "no kind of this build keeps keyring items";
    const auto items = SavedServerKinds::find(destination->kind())->secretsToForget(*destination, {});
    const QString service = items.first().first;
    const QString account = items.first().second;
    SavedServer server;
    server.id = QUuid::createUuid();
    server.name = QStringLiteral("Files");
    server.destination = *destination;
    SavedServerStore::shared().addIfNew(server);
    storeSecret(service, account, QStringLiteral("secret"));
    show();

    choose(row("Servers", "Files"), QStringLiteral("Remove from Sidebar"));
    EXPECT_EQ(answer(QStringLiteral("Cancel")),
              (QStringList{"Remove \u201CFiles\u201D from the sidebar?",
                           "Its saved connection and the passwords kept for it are deleted.", "Cancel"}));
    QTest::qWait(200);
    EXPECT_TRUE(SavedServerStore::shared().server(server.id));
    EXPECT_EQ(storedSecret(service, account), QStringLiteral("secret"));

    choose(row("Servers", "Files"), QStringLiteral("Remove from Sidebar"));
    answer(QStringLiteral("Remove"));
    EXPECT_FALSE(SavedServerStore::shared().server(server.id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSecret(service, account).has_value(); }, 10000));
    waitForReload();
    EXPECT_EQ(sidebar->itemFor("Servers"), nullptr);
}

TEST_F(SidebarSystemTest, ASquashfuseVolumeEjectsFromItsButtonAndItsRowGoes)
{
    const QString squashfuse = QStandardPaths::findExecutable("squashfuse");
    const QString mksquashfs = QStandardPaths::findExecutable("mksquashfs");
    const bool required = qEnvironmentVariableIntValue("PALLESK_REQUIRE_FUSE") == 1;
    if (squashfuse.isEmpty() || mksquashfs.isEmpty() ||
        QStandardPaths::findExecutable("fusermount3").isEmpty() || !QFile::exists("/dev/fuse")) {
        if (required)
            FAIL() << "squashfuse, mksquashfs, fusermount3 and /dev/fuse are required";
        GTEST_SKIP() << "no FUSE here";
    }
    Testing::TemporaryFolder folder;
    folder.write("content/a.txt", "a");
    const QByteArray image = LocalPath::toBytes(folder.filePath("image.sqfs"));
    ASSERT_TRUE(
        ProcessRunner::run(LocalPath::toBytes(mksquashfs),
                           {LocalPath::toBytes(folder.filePath("content")), image, "-quiet", "-noappend"})
            .succeeded());
    // Mounts in the home folder are listed.
    const QByteArray mountPoint = LocalPath::toBytes(QDir::homePath()) + "/Photos Disk";
    ASSERT_EQ(::mkdir(mountPoint.constData(), 0700), 0);
    const auto mounted = ProcessRunner::run(LocalPath::toBytes(squashfuse), {image, mountPoint});
    if (!mounted.succeeded()) {
        if (required)
            FAIL() << mounted.errorOutputText().toStdString();
        GTEST_SKIP() << "squashfuse cannot mount here: " << mounted.errorOutputText().toStdString();
    }
    const auto unmountAtEnd = qScopeGuard([&] {
        if (isMounted(mountPoint))
            (void)ProcessRunner::run("/usr/bin/fusermount3", {"-u", mountPoint});
        ::rmdir(mountPoint.constData());
    });
    // As the launch does: a change of the mount table has the sidebars list the volumes again.
    MountTableWatcher watcher;
    QObject::connect(&watcher, &MountTableWatcher::mountsChanged,
                     [] { NotificationCenter::shared().post(Notifications::volumesDidChange); });
    ASSERT_TRUE(watcher.start());
    show();
    QTreeWidgetItem* disk = row("Locations", "Photos Disk");
    ASSERT_NE(disk, nullptr);
    const auto* location = sidebar->locationOf(disk);
    EXPECT_TRUE(location->isEjectable);
    EXPECT_EQ(location->icon.name(), QStringLiteral("externaldrive"));

    auto* outline = sidebar->outlineView();
    const QPoint button = SidebarItemDelegate::ejectButtonRect(outline->visualItemRect(disk)).center();
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isMounted(mountPoint); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return row("Locations", "Photos Disk") == nullptr; }, 5000));
}
