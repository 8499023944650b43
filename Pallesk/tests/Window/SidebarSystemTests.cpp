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
#include "QueuedCalls.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"
#include "SettledJobs.h"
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded; }, 30000));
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
            QTest::qWaitFor([&] { return (box = window->findChild<QMessageBox*>()) != nullptr; }, 30000));
        if (!box)
            return {};
        const QStringList texts{box->text(), box->informativeText(),
                                box->defaultButton() ? box->defaultButton()->text() : QString()};
        for (auto* candidate : box->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QMessageBox*>() == nullptr; }, 30000))
            << "the question stayed open";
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
    // A removal would run its keyring work on the pool: once it has settled, nothing is gone.
    ASSERT_TRUE(Testing::settleJobs());
    ASSERT_TRUE(Testing::runQueuedCalls());
    EXPECT_TRUE(SavedServerStore::shared().server(server.id));
    EXPECT_EQ(storedSecret(service, account), QStringLiteral("secret"));

    choose(row("Servers", "Files"), QStringLiteral("Remove from Sidebar"));
    answer(QStringLiteral("Remove"));
    EXPECT_FALSE(SavedServerStore::shared().server(server.id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSecret(service, account).has_value(); }, 30000));
    // The removal's reload may have landed while the keyring was looked at: the outcome is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->itemFor("Servers") == nullptr; }, 30000));
}

// A squashfs image mounted by squashfuse at a folder of the home folder, with mount options; unmounted at the
// end. Skips (or fails under PALLESK_REQUIRE_FUSE) where FUSE is missing or refuses to mount.
class SquashfuseMount {
public:
    std::optional<QString> mount(const QString& folderName, const QList<QByteArray>& options = {})
    {
        const QString squashfuse = QStandardPaths::findExecutable("squashfuse");
        const QString mksquashfs = QStandardPaths::findExecutable("mksquashfs");
        if (squashfuse.isEmpty() || mksquashfs.isEmpty() ||
            QStandardPaths::findExecutable("fusermount3").isEmpty() || !QFile::exists("/dev/fuse"))
            return QStringLiteral("no FUSE here");
        m_folder.write("content/a.txt", "a");
        const QByteArray image = LocalPath::toBytes(m_folder.filePath("image.sqfs"));
        if (!ProcessRunner::run(
                 LocalPath::toBytes(mksquashfs),
                 {LocalPath::toBytes(m_folder.filePath("content")), image, "-quiet", "-noappend"})
                 .succeeded())
            return QStringLiteral("mksquashfs failed");
        m_mountPoint = LocalPath::toBytes(QDir::homePath()) + '/' + LocalPath::toBytes(folderName);
        if (::mkdir(m_mountPoint.constData(), 0700) != 0)
            return QStringLiteral("no mount folder");
        QList<QByteArray> arguments;
        for (const auto& option : options)
            arguments << "-o" << option;
        arguments << image << m_mountPoint;
        const auto mounted = ProcessRunner::run(LocalPath::toBytes(squashfuse), arguments);
        if (!mounted.succeeded())
            return QStringLiteral("squashfuse cannot mount here: ") + mounted.errorOutputText();
        return std::nullopt;
    }
    ~SquashfuseMount()
    {
        if (m_mountPoint.isEmpty())
            return;
        if (isMounted(m_mountPoint))
            (void)ProcessRunner::run("/usr/bin/fusermount3", {"-u", m_mountPoint});
        ::rmdir(m_mountPoint.constData());
    }
    [[nodiscard]] const QByteArray& mountPoint() const { return m_mountPoint; }

private:
    Testing::TemporaryFolder m_folder;
    QByteArray m_mountPoint;
};

// Marks the test skipped (failed under PALLESK_REQUIRE_FUSE) for a mount that could not be made; the test
// returns after it.
void skipWithoutMount(const QString& failure)
{
    if (qEnvironmentVariableIntValue("PALLESK_REQUIRE_FUSE") == 1)
        FAIL() << failure.toStdString();
    GTEST_SKIP() << failure.toStdString();
}

TEST_F(SidebarSystemTest, ASquashfuseVolumeEjectsFromItsButtonAndItsRowGoes)
{
    // Mounts in the home folder are listed.
    SquashfuseMount disk;
    if (const auto failure = disk.mount(QStringLiteral("Photos Disk")))
        return skipWithoutMount(*failure);
    const QByteArray mountPoint = disk.mountPoint();
    // As the launch does: a change of the mount table has the sidebars list the volumes again.
    MountTableWatcher watcher;
    QObject::connect(&watcher, &MountTableWatcher::mountsChanged,
                     [] { NotificationCenter::shared().post(Notifications::volumesDidChange); });
    ASSERT_TRUE(watcher.start());
    show();
    QTreeWidgetItem* row = this->row("Locations", "Photos Disk");
    ASSERT_NE(row, nullptr);
    const auto* location = sidebar->locationOf(row);
    EXPECT_TRUE(location->isEjectable);
    EXPECT_EQ(location->icon.name(), QStringLiteral("externaldrive"));

    auto* outline = sidebar->outlineView();
    const QPoint button = SidebarItemDelegate::ejectButtonRect(outline->visualItemRect(row)).center();
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isMounted(mountPoint); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return this->row("Locations", "Photos Disk") == nullptr; }, 30000));
}

// A sync tool's mount in the mount table: squashfuse posing as rclone (its type "fuse.rclone", its source
// the remote "gdrive:").
TEST_F(SidebarSystemTest, ASyncToolsMountIsACloudFavoriteNamedByItsFolder)
{
    SquashfuseMount drive;
    if (const auto failure =
            drive.mount(QStringLiteral("GoogleDrive-Work"), {"subtype=rclone", "fsname=gdrive:"}))
        return skipWithoutMount(*failure);
    Defaults::standard().remove(QStringLiteral("SidebarFavorites"));
    SidebarFavoriteStore::shared().load();
    show();
    QTreeWidgetItem* cloud = row("Favorites", "Google Drive");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(sidebar->locationOf(cloud)->target.path, LocalPath::fromBytes(drive.mountPoint()));
    EXPECT_FALSE(cloud->icon(0).isNull());
}
