// The archive commands on real panes: Return on an archive lists it (asking for an encrypted ZIP archive's
// password), Back at its root and Enclosing Folder return with the archive selected, and Copy to the other
// pane writes a folder out through the archive's export.
#include "ArchiveModules.h"
#include "BridgedPane.h"
#include "LocalFileSystemProvider.h"
#include "PaneArchiveCommands.h"
#include "PaneCommands.h"
#include "TemporaryFolder.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {
void registerPalleskArchive();
} // namespace Pallesk

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

namespace C = PaneCommands;

class PaneArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerPalleskArchive();
        PaneArchiveCommands::registerCommandSet();
        folder.write(QStringLiteral("tree/docs/readme.txt"), "Read me first.\n");
        folder.write(QStringLiteral("tree/docs/guide/intro.md"), "intro\n");
        folder.write(QStringLiteral("tree/notes.txt"), "notes\n");
        folder.makeFolder(QStringLiteral("shown"));
        folder.makeFolder(QStringLiteral("other"));
    }
    void TearDown() override
    {
        PaneCommandSets::remove(QStringLiteral("archives.open"));
        ArchiveModules::set(std::nullopt);
    }

    void pack(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(folder.filePath(QStringLiteral("tree")));
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    std::unique_ptr<BridgedPane> paneAt(const QString& path)
    {
        auto pane = std::make_unique<BridgedPane>(local, path, defaults, viewOptions, recentFolders,
                                                  transfers.queue());
        EXPECT_TRUE(waitUntil([&] { return !pane->controller.isLoading(); }));
        return pane;
    }

    static bool showsArchive(BridgedPane& pane)
    {
        return !pane.controller.isLoading() && pane.controller.provider()->id().startsWith(u"archive:");
    }

    static QStringList names(BridgedPane& pane)
    {
        QStringList names;
        for (const auto& item : pane.controller.items())
            names.append(item.name);
        names.sort();
        return names;
    }

    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("archive-pane-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(PaneArchiveTest, ReturnOnAZipListsItAndBackOrEnclosingFolderReturnWithTheArchiveSelected)
{
    const QString archive = folder.filePath(QStringLiteral("shown/t.zip"));
    pack(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".")});
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    pane->select(QStringLiteral("t.zip"));
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*pane); }));
    EXPECT_EQ(names(*pane), (QStringList{"docs", "notes.txt"}));
    EXPECT_TRUE(pane->controller.isArchiveProvider());
    EXPECT_TRUE(pane->bridge->validateAction(C::goBack)) << "Back leaves the archive at its root";

    pane->select(QStringLiteral("docs"));
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil(
        [&] { return !pane->controller.isLoading() && pane->controller.currentPath() == u"/docs"; }));
    EXPECT_EQ(names(*pane), (QStringList{"guide", "readme.txt"}));
    pane->controller.goBack();
    ASSERT_TRUE(
        waitUntil([&] { return !pane->controller.isLoading() && pane->controller.currentPath() == u"/"; }));
    EXPECT_TRUE(showsArchive(*pane));

    pane->controller.goBack();
    ASSERT_TRUE(waitUntil([&] { return !pane->controller.isLoading() && !showsArchive(*pane); }));
    EXPECT_EQ(pane->controller.currentPath(), folder.filePath(QStringLiteral("shown")));
    EXPECT_EQ(pane->controller.provider()->id(), QStringLiteral("local"));
    ASSERT_EQ(pane->controller.selectedItems().size(), 1);
    EXPECT_EQ(pane->controller.selectedItems().first().path, archive);

    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*pane); }));
    pane->controller.openEnclosingFolder();
    ASSERT_TRUE(waitUntil([&] { return !pane->controller.isLoading() && !showsArchive(*pane); }));
    ASSERT_EQ(pane->controller.selectedItems().size(), 1);
    EXPECT_EQ(pane->controller.selectedItems().first().path, archive);
}

TEST_F(PaneArchiveTest, AnEncryptedZipAsksForItsPasswordAndCancelStaysPut)
{
    const QString archive = folder.filePath(QStringLiteral("shown/secret.zip"));
    pack(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                 QStringLiteral("pa55"), archive, QStringLiteral(".")});
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    const auto prompt = [&]() -> QDialog* {
        auto* field = pane->window.findChild<QLineEdit*>(QStringLiteral("archivePasswordField"));
        return field ? qobject_cast<QDialog*>(field->window()) : nullptr;
    };
    const auto button = [&](QDialog* dialog, const QString& title) -> QPushButton* {
        for (auto* candidate : dialog->findChildren<QPushButton*>()) {
            if (candidate->text() == title)
                return candidate;
        }
        return nullptr;
    };

    pane->select(QStringLiteral("secret.zip"));
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return prompt() && prompt()->isVisible(); }));
    QDialog* dialog = prompt();
    const QString texts = [&] {
        QStringList all;
        for (auto* label : dialog->findChildren<QLabel*>())
            all.append(label->text());
        return all.join(u'\n');
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("“secret.zip” is protected with a password.")))
        << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Enter its password to open it."))) << texts.toStdString();
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->echoMode(), QLineEdit::Password);
    ASSERT_NE(button(dialog, QStringLiteral("Open")), nullptr);
    button(dialog, QStringLiteral("Cancel"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(showsArchive(*pane));
    EXPECT_EQ(pane->controller.currentPath(), folder.filePath(QStringLiteral("shown")));

    // A new prompt: the cancelled one is gone (its address may be the new one's, so it is watched).
    const QPointer<QDialog> cancelled(dialog);
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] {
        return prompt() && prompt()->isVisible() && (cancelled.isNull() || prompt() != cancelled.data());
    }));
    dialog = prompt();
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("pa55"));
    button(dialog, QStringLiteral("Open"))->click();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*pane); }));
    EXPECT_EQ(names(*pane), (QStringList{"docs", "notes.txt"}));
}

TEST_F(PaneArchiveTest, CopyToTheOtherPaneWritesAFolderOutThroughTheExport)
{
    const QString archive = folder.filePath(QStringLiteral("shown/t.tar.xz"));
    pack(QStringLiteral("bsdtar"),
         {QStringLiteral("-c"), QStringLiteral("-a"), QStringLiteral("-f"), archive, QStringLiteral(".")});
    auto left = paneAt(folder.filePath(QStringLiteral("shown")));
    auto right = paneAt(folder.filePath(QStringLiteral("other")));
    left->controller.findOtherPane = [&] { return &right->controller; };
    ASSERT_TRUE(left->waitForRows(1));
    left->select(QStringLiteral("t.tar.xz"));
    left->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*left); }));
    left->select(QStringLiteral("docs"));
    ASSERT_TRUE(left->bridge->validateAction(C::copyToOtherPane));
    left->send(C::copyToOtherPane);
    ASSERT_TRUE(transfers.waitUntilIdle());
    QFile copied(folder.filePath(QStringLiteral("other/docs/guide/intro.md")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("intro\n"));
    EXPECT_TRUE(right->waitForRows(1));
}

TEST_F(PaneArchiveTest, EscapeCancelsAnOpeningThatIsStillReading)
{
    // A FIFO under an archive's name whose writer never writes: the opening job waits for data.
    const QString fifo = folder.filePath(QStringLiteral("shown/slow.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    std::atomic<bool> release{false};
    std::thread writer([&] {
        int fd = -1;
        for (int tries = 0; tries < 1000 && fd < 0 && !release; ++tries) {
            fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                ::usleep(10000);
        }
        while (!release)
            ::usleep(10000);
        if (fd >= 0)
            ::close(fd);
    });
    pane->select(QStringLiteral("slow.zip"));
    pane->controller.openSelectedItems();
    const auto statusText = [&] { return pane->controller.status().text; };
    EXPECT_TRUE(
        waitUntil([&] { return statusText() == QStringLiteral("Opening “slow.zip”… · Esc to cancel"); }));
    pane->controller.dismissQuickLookOrFilter();
    EXPECT_FALSE(statusText().startsWith(QStringLiteral("Opening"))) << statusText().toStdString();
    release = true;
    writer.join();
    QTest::qWait(300);
    EXPECT_FALSE(showsArchive(*pane));
    EXPECT_EQ(pane->controller.currentPath(), folder.filePath(QStringLiteral("shown")));
    EXPECT_FALSE(statusText().contains(QStringLiteral("slow.zip"))) << "the cancelled opening shows no error";
}
