// The pane's menu commands on real panes and trees: checksums, Copy Path, selection commands, Open With,
// Share, Add to Sidebar and their validation.
#include "ApplicationChooserDialog.h"
#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "FolderViewOptionsStore.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "NotificationCenter.h"
#include "OpenWithApplications.h"
#include "PaneChecksumCommands.h"
#include "PaneCommandBridge.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneOpenWithCommands.h"
#include "RecentFolderStore.h"
#include "SidebarFavoriteStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <unistd.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// Puts folder first on PATH for the test's lifetime.
class PathPrefix {
public:
    // Keeps the old value so that the destructor can put it back, also when a failed ASSERT leaves
    // the test early. Two of these in one test have to end in the reverse order of their start,
    // which nested scopes ensure.
    explicit PathPrefix(const QString& folder) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", folder.toLocal8Bit() + ':' + m_old);
    }
    ~PathPrefix() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

// A program that writes its arguments, one per line, to output.
QString writeRecorder(const TemporaryFolder& folder, const QString& name, const QString& output,
                      int exitCode = 0)
{
    // The script appends, so several runs add up in one file and a test can count them.
    // QString::arg fills %1 and %2 and leaves the shell's %s alone. The output path stands in
    // single quotes and must not contain one itself.
    const QString path =
        folder.write(name, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\nexit %2\n")
                               .arg(output)
                               .arg(exitCode)
                               .toUtf8());
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A file that cannot be opened reads as empty. Tests can therefore poll the output of a program
// that has not started yet.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Separators become "-", so comparing the titles also checks where the menu is divided.
QStringList actionTitles(const QMenu& menu)
{
    QStringList titles;
    for (const auto* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

class PaneMenuCommandsTest : public ::testing::Test {
protected:
    // Copy Checksum looks at the clipboard first and compares instead of copying when a fitting
    // checksum is there. Text left by an earlier test could change what the command does.
    void SetUp() override { QApplication::clipboard()->clear(); }

    // Without a provider the pane shows this computer's files. The services are moved into the
    // pane, while the stores stay in the fixture and have to outlive it.
    std::unique_ptr<BridgedPane> makePane(const QString& path, PaneCommandBridge::Services services = {},
                                          FileSystemProviderPtr provider = {})
    {
        return std::make_unique<BridgedPane>(provider ? provider : local, path, defaults, viewOptions,
                                             recentFolders, transfers.queue(), std::move(services));
    }
    static void selectNames(BridgedPane& pane, const QStringList& names)
    {
        QList<int> rows;
        const auto& items = pane.controller.items();
        for (int row = 0; row < items.size(); ++row) {
            if (names.contains(items.at(row).name))
                rows.append(row);
        }
        pane.controller.selectRows(rows);
    }
    // The tag picks the algorithm by its index: in these tests 0 gives MD5, 1 gives SHA-1 and 2
    // gives SHA-256. A failed ASSERT leaves this helper and not the calling test, which then runs
    // on.
    static void sendChecksum(BridgedPane& pane, int algorithmIndex)
    {
        Command command;
        command.id = C::copyChecksum;
        command.tag = algorithmIndex;
        ASSERT_TRUE(pane.bridge->validateAction(C::copyChecksum));
        pane.bridge->performCommand(command);
    }
    // Gives the message box found last among the window's children, or null while there is none,
    // so that it can be polled.
    static QMessageBox* alertOf(QWidget& window)
    {
        const auto boxes = window.findChildren<QMessageBox*>();
        return boxes.isEmpty() ? nullptr : boxes.last();
    }

    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    // Declared after settingsFolder, whose path it takes, and before the two stores built on it.
    Defaults defaults{QStringLiteral("menu-commands-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(PaneMenuCommandsTest, CopyChecksumOfThreeFilesGivesAListThatSha256sumAccepts)
{
    if (!hasProgram("sha256sum"))
        GTEST_SKIP() << "sha256sum is not installed";
    folder.write("files/one.txt", "one\n");
    folder.write("files/two words.txt", "two\n");
    folder.write("files/three.bin", QByteArray(300000, 'x'));
    folder.makeFolder("files/skipped folder");
    auto pane = makePane(folder.filePath("files"));
    ASSERT_TRUE(pane->waitForRows(4));

    selectNames(*pane, {"skipped folder"});
    EXPECT_FALSE(pane->bridge->validateAction(C::copyChecksum)) << "folders only";
    selectNames(*pane, {"one.txt", "two words.txt", "three.bin", "skipped folder"});
    sendChecksum(*pane, 2);
    // Four rows are selected but three checksums are made: the folder is passed over when files
    // are selected with it.
    ASSERT_TRUE(
        waitUntil([&] { return pane->controller.status().text == "Copied the 3 SHA-256 checksums"; }));

    const QString list = QApplication::clipboard()->text();
    EXPECT_EQ(list.count(u'\n'), 2) << "three lines, none after the last";
    folder.write("list.sha256", list.toUtf8());
    // sha256sum looks up the listed names from its working directory, so the list must hold names
    // as seen from the shown folder. The exit code is 0 when each file matches its line. The list
    // itself lies outside that folder, where it adds no row to the pane.
    EXPECT_EQ(runShell("cd '" + folder.filePath("files") + "' && sha256sum --quiet -c '" +
                       folder.filePath("list.sha256") + "'"),
              0)
        << list.toStdString();
}

TEST_F(PaneMenuCommandsTest, CopyPathAndTheChecksumListKeepNamesThatAreNotUtf8ByteForByte)
{
    if (!hasProgram("sha256sum"))
        GTEST_SKIP() << "sha256sum is not installed";
    const QByteArray files = LocalPath::toBytes(folder.makeFolder("files"));
    // The shell's printf turns the octal \351 into the single byte E9, which is not valid UTF-8 on
    // its own. The shell makes the file so that this byte reaches the disk unchanged.
    ASSERT_EQ(runShell("printf one > \"$(printf '" + LocalPath::fromBytes(files) + "/caf\\351')\""), 0);
    folder.write("files/plain", "two");
    auto pane = makePane(folder.filePath("files"));
    ASSERT_TRUE(pane->waitForRows(2));
    // Takes the bytes as they were put on the clipboard. Reading the text as a QString would
    // decode them, and the odd byte could be lost.
    const auto plainText = [] { return QApplication::clipboard()->mimeData()->data("text/plain"); };

    selectNames(*pane, {LocalPath::fromBytes("caf\xe9"), "plain"});
    pane->send(C::copyPath);
    EXPECT_EQ(plainText(), files + "/caf\xe9\n" + files + "/plain");

    sendChecksum(*pane, 2);
    ASSERT_TRUE(
        waitUntil([&] { return pane->controller.status().text == "Copied the 2 SHA-256 checksums"; }));
    const QByteArray list = plainText();
    // Two blanks part the checksum from the name in the format of sha256sum. The line feed is
    // there because the line for "plain" follows.
    EXPECT_TRUE(list.contains("  caf\xe9\n")) << list.toStdString();
    folder.write("list.sha256", list);
    EXPECT_EQ(runShell("cd '" + folder.filePath("files") + "' && sha256sum --quiet -c '" +
                       folder.filePath("list.sha256") + "'"),
              0);
    ::unlink(files + "/caf\xe9"); // QTemporaryDir cannot remove names that are not UTF-8
}

TEST_F(PaneMenuCommandsTest, OneFileWithItsChecksumOnTheClipboardIsCompared)
{
    folder.write("a.txt", "hello\n");
    auto pane = makePane(folder.path());
    ASSERT_TRUE(pane->waitForRows(1));
    pane->select("a.txt");

    // The MD5 of "hello\n", in upper case with blanks before it and a line feed after it.
    const QString pasted = "  B1946AC92492D2347C6235B4D2611184\n";
    QApplication::clipboard()->setText(pasted);
    // Blanks around the pasted text and the case of its digits must not matter: the comparison has
    // to succeed against the same digits in lower case.
    sendChecksum(*pane, 0);
    ASSERT_TRUE(waitUntil([&] {
        return pane->controller.status().text == "“a.txt” matches the MD5 checksum on the clipboard";
    }));
    EXPECT_EQ(QApplication::clipboard()->text(), pasted) << "a comparison leaves the clipboard alone";

    // Another file's MD5: a warning whose second button copies this file's checksum.
    QApplication::clipboard()->setText("00000000000000000000000000000000");
    // The 32 digits have the length of an MD5, so they are compared, and the clipboard is not
    // simply overwritten.
    sendChecksum(*pane, 0);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = alertOf(pane->window)) != nullptr; }));
    EXPECT_EQ(alert->text(), "“a.txt” doesn’t match the MD5 checksum on the clipboard.");
    EXPECT_TRUE(alert->informativeText().endsWith("Clipboard:\n00000000000000000000000000000000"));
    EXPECT_EQ(QApplication::clipboard()->text(), "00000000000000000000000000000000");
    // Until this click the clipboard keeps the other checksum. The copy happens within the click,
    // so the next line needs no wait.
    alert->buttons().at(1)->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "b1946ac92492d2347c6235b4d2611184");

    // A SHA-256 on the clipboard while MD5 is asked for: MD5 is copied over it.
    QApplication::clipboard()->setText(QString(64, u'a'));
    // 64 digits cannot be an MD5, which has 32. There is nothing to compare with, so the command
    // copies as usual.
    sendChecksum(*pane, 0);
    ASSERT_TRUE(waitUntil([&] { return pane->controller.status().text == "Copied the MD5 of “a.txt”"; }));
    EXPECT_EQ(QApplication::clipboard()->text(), "b1946ac92492d2347c6235b4d2611184");
}

// Links to devices are never read, /dev/null included: the run ends at once with the inspector's sentence,
// and nothing reaches the clipboard.
TEST_F(PaneMenuCommandsTest, CopyChecksumRefusesALinkToADevice)
{
    for (const auto* device : {"/dev/zero", "/dev/urandom", "/dev/null"})
        ASSERT_TRUE(QFile::link(device, folder.filePath(QString::fromLatin1(device).section(u'/', -1))));
    // With the three links this makes the four rows waited for below.
    folder.write("text.txt", "x");
    auto pane = makePane(folder.path());
    ASSERT_TRUE(pane->waitForRows(4));
    QApplication::clipboard()->setText("kept");
    for (const QString name : {"zero", "urandom", "null"}) {
        selectNames(*pane, {name});
        // /dev/zero and /dev/urandom never come to an end, so a run that read them would not
        // finish and the wait below would time out.
        sendChecksum(*pane, 0);
        const QString refusal = "“" + name + "” leads to a device, not a file, so it has no checksum.";
        ASSERT_TRUE(waitUntil([&] { return pane->controller.status().text == refusal; }))
            << pane->controller.status().text.toStdString();
        EXPECT_FALSE(pane->bridge->checksumCommands().isRunning());
    }
    // Among other files, the first that has no checksum ends the run before the rest are read.
    selectNames(*pane, {"text.txt", "zero"});
    sendChecksum(*pane, 0);
    ASSERT_TRUE(waitUntil([&] {
        return pane->controller.status().text ==
               "“zero” leads to a device, not a file, so it has no checksum.";
    })) << pane->controller.status().text.toStdString();
    // Checked once after all four runs: none of them, not even the one with a readable text.txt,
    // may have replaced the text.
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(PaneMenuCommandsTest, EscapeStopsARunningChecksumQuietly)
{
    // A large sparse file keeps the run busy long enough to show progress and to be stopped.
    QFile big(folder.filePath("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 64 << 30 is 68,719,476,736 bytes, which the status shows as 68.72 GB. The cast keeps the
    // shift from overflowing an int. On a file system with sparse files this takes up almost no
    // space.
    if (!big.resize(qint64(64) << 30))
        GTEST_SKIP() << "the build disk has no sparse files";
    big.close();
    folder.write("other.txt", "x");
    auto pane = makePane(folder.path());
    ASSERT_TRUE(pane->waitForRows(2));
    pane->select("big");
    // The normal status: the selection, then the free space when it has arrived.
    const auto isNormal = [&] { return pane->controller.status().text.startsWith("1 of 2 items selected"); };
    QApplication::clipboard()->setText("kept");

    sendChecksum(*pane, 1);
    // Checked without a wait: the first status has to be there as soon as the command returns,
    // before any progress is known.
    EXPECT_EQ(pane->controller.status().text, "Making the SHA-1 checksum of “big”… · Esc to stop");
    ASSERT_TRUE(waitUntil([&] {
        return pane->controller.status().text.contains(" of 68.72 GB · Esc to stop");
    })) << pane->controller.status().text.toStdString();
    pane->send(C::dismissQuickLookOrFilter);
    // Stopping takes effect within the command: the run no longer counts as running and the normal
    // status is back, even if its thread is still reading.
    EXPECT_FALSE(pane->bridge->checksumCommands().isRunning());
    EXPECT_TRUE(isNormal()) << pane->controller.status().text.toStdString();

    // Nothing arrives from the stopped run. Its thread ends in its own time and tells no one, so no event
    // marks the moment; half a second stands in for it.
    QTest::qWait(500);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(isNormal()) << pane->controller.status().text.toStdString();

    // Through a link, the bytes read stand alone: the link's own size is not the file's.
    ASSERT_TRUE(QFile::link(folder.filePath("big"), folder.filePath("link")));
    ASSERT_TRUE(pane->waitForRows(3));
    pane->select("link");
    sendChecksum(*pane, 1);
    // The pattern allows one amount and no "of" with a total after it. For "big" itself the status
    // had both.
    const QRegularExpression bytesAlone(
        "^Making the SHA-1 checksum of “link”… [0-9.,]+ [kMG]?B · Esc to stop$");
    ASSERT_TRUE(waitUntil([&] { return bytesAlone.match(pane->controller.status().text).hasMatch(); }))
        << pane->controller.status().text.toStdString();
    // The run through the link reads the same huge file, so it is stopped here and not left to
    // finish.
    pane->send(C::dismissQuickLookOrFilter);
    EXPECT_FALSE(pane->bridge->checksumCommands().isRunning());
}

TEST_F(PaneMenuCommandsTest, CopyPathAndTheSelectionCommands)
{
    for (const auto* name : {"a", "b", "c", "d", "e"})
        folder.write(name, "x");
    auto pane = makePane(folder.path());
    ASSERT_TRUE(pane->waitForRows(5));

    selectNames(*pane, {"a", "c", "e"});
    pane->send(C::copyPath);
    EXPECT_EQ(QApplication::clipboard()->text(),
              folder.filePath("a") + "\n" + folder.filePath("c") + "\n" + folder.filePath("e"));
    pane->send(C::copyName);
    EXPECT_EQ(QApplication::clipboard()->text(), "a\nc\ne");

    // Of the rows 0 to 4, the first and third are selected, so inverting leaves 1, 3 and 4.
    pane->controller.selectRows({0, 2});
    pane->send(C::invertSelection);
    EXPECT_EQ(pane->controller.selectedRows(), (QList<int>{1, 3, 4}));
    pane->send(C::deselectAllItems);
    EXPECT_TRUE(pane->controller.selectedRows().isEmpty());
    EXPECT_FALSE(pane->bridge->validateAction(C::deselectAllItems));
    pane->send(C::copyPath);
    EXPECT_EQ(QApplication::clipboard()->text(), folder.path()) << "the shown folder without a selection";
    EXPECT_FALSE(pane->bridge->respondsToCommand(C::showGoToFolder)) << "no quick-open palette yet";
}

TEST_F(PaneMenuCommandsTest, AddToSidebarStoresEachFolderOnce)
{
    folder.makeFolder("shown/Projects");
    folder.write("shown/notes.txt", "x");
    // The function gives an empty list to start from, so the store holds nothing but what the
    // commands below add.
    SidebarFavoriteStore store(defaults, [] { return QList<SidebarFavorite>{}; });
    int announcements = 0;
    QObject receiver;
    NotificationCenter::shared().observe(Notifications::sidebarFavoritesDidChange, &receiver,
                                         [&](const Notification&) { ++announcements; });
    PaneCommandBridge::Services services;
    // The service holds a plain pointer. The store is declared before the pane and so is destroyed
    // after it.
    services.menuCommands.favorites = &store;
    auto pane = makePane(folder.filePath("shown"), std::move(services));
    ASSERT_TRUE(pane->waitForRows(2));

    pane->select("notes.txt");
    EXPECT_FALSE(pane->bridge->validateAction(C::addToSidebar)) << "files only";
    selectNames(*pane, {"notes.txt", "Projects"});
    pane->send(C::addToSidebar);
    pane->send(C::addToSidebar);
    EXPECT_EQ(store.favorites(),
              QList<SidebarFavorite>{SidebarFavorite::folder(folder.filePath("shown/Projects"))});
    // The second command finds the folder already stored and adds no entry, yet it announces a
    // change just as the first did.
    EXPECT_EQ(announcements, 2);

    // With nothing selected the command takes the shown folder, which goes to the end of the list.
    pane->controller.selectRows({});
    pane->send(C::addToSidebar);
    EXPECT_EQ(store.favorites(),
              (QList<SidebarFavorite>{SidebarFavorite::folder(folder.filePath("shown/Projects")),
                                      SidebarFavorite::folder(folder.filePath("shown"))}));
    // Favourites persist in the settings.
    SidebarFavoriteStore reread(defaults, [] { return QList<SidebarFavorite>{}; });
    EXPECT_EQ(reread.favorites().size(), 2);
}

TEST_F(PaneMenuCommandsTest, ServerPanesShareNothingAndAddNothingToTheSidebar)
{
    folder.write("a.txt", "x");
    auto pane = makePane(folder.path(), {}, makeServerLikeProvider());
    ASSERT_TRUE(pane->waitForRows(1));
    pane->select("a.txt");
    EXPECT_FALSE(pane->bridge->validateAction(C::shareSelection));
    EXPECT_FALSE(pane->bridge->validateAction(C::addToSidebar)) << "no saved server matches";
    EXPECT_FALSE(pane->bridge->validateAction(C::showInFinder));
    EXPECT_FALSE(pane->bridge->validateAction(C::downloadCloudItems));
    // Checksums stay on offer for a server's files, unlike the commands above.
    EXPECT_TRUE(pane->bridge->validateAction(C::copyChecksum));
    EXPECT_EQ(pane->bridge->openWithCommands().makeOpenWithMenu(), nullptr);
}

TEST_F(PaneMenuCommandsTest, ShareHandsTheFilesToTheMailComposer)
{
    folder.write("files/a b.txt", "x");
    folder.write("files/c.txt", "x");
    TemporaryFolder programs;
    const QString output = programs.filePath("arguments");
    auto pane = makePane(folder.filePath("files"));
    ASSERT_TRUE(pane->waitForRows(2));
    selectNames(*pane, {"a b.txt", "c.txt"});
    {
        PathPrefix path(programs.path());
        // The program folder is still empty here. Where the machine has its own xdg-email the
        // command is rightly on offer, so the check is made only where there is none. The block's
        // end puts PATH back.
        if (!hasProgram("xdg-email")) {
            EXPECT_FALSE(pane->bridge->validateAction(C::shareSelection)) << "nothing to share with";
        }
    }
    writeRecorder(programs, "xdg-email", output);
    // Put first on PATH, the recorder is found before any installed xdg-email, and no real mail
    // window opens.
    PathPrefix path(programs.path());
    ASSERT_TRUE(pane->bridge->validateAction(C::shareSelection));
    pane->send(C::shareSelection);
    // Two files give two lines each, "--attach" and the path, so four lines mean that the program
    // has written everything. The blank in "a b.txt" must not split its path.
    ASSERT_TRUE(waitUntil([&] { return readAll(output).count('\n') == 4; }));
    EXPECT_EQ(readAll(output), ("--attach\n" + folder.filePath("files/a b.txt") + "\n--attach\n" +
                                folder.filePath("files/c.txt") + "\n")
                                   .toUtf8());
}

// Sets up four made-up applications that all run the same recorder. Each passes its own first
// word, so the output tells which of them was started and with which files.
class PaneOpenWithTest : public PaneMenuCommandsTest {
protected:
    void SetUp() override
    {
        PaneMenuCommandsTest::SetUp();
        recorder = writeRecorder(programs, "record", output);
        // %F hands all the files to one run of the program, while the %f of the others stands for
        // a single file.
        application("viewer.desktop", "Viewer", "text/plain;text/markdown;", recorder + " viewer %F");
        application("editor.desktop", "Editor", "text/plain;", recorder + " editor %f");
        application("mdonly.desktop", "Markdown Only", "text/markdown;", recorder + " md %f");
        application("hidden.desktop", "Hidden", "image/png;", recorder + " hidden %f", "NoDisplay=true\n");
        // Viewer becomes the default for Markdown and Editor the default for plain text, so the
        // two files below have different defaults.
        config.write("mimeapps.list", "[Default Applications]\ntext/markdown=viewer.desktop\n"
                                      "text/plain=editor.desktop\n");
        folder.write("files/a.md", "# Title\n");
        folder.write("files/b.txt", "words\n");
        folder.makeFolder("files/folder");
    }
    // Writes a desktop entry into the applications folder below data. The extra text goes at the
    // end as it is, so it has to be whole lines.
    void application(const QString& id, const QString& name, const QString& types, const QString& exec,
                     const QString& extra = {})
    {
        data.write("applications/" + id, ("[Desktop Entry]\nType=Application\nName=" + name +
                                          "\nMimeType=" + types + "\nExec=" + exec + "\n" + extra)
                                             .toUtf8());
    }
    std::unique_ptr<BridgedPane> makeOpenWithPane()
    {
        PaneCommandBridge::Services services;
        // The applications are looked up in the test's own folders, so that the tests can expect
        // exact lists whatever is installed on the machine.
        services.applications = OpenWithApplications({config.path()}, {data.path()}, {});
        return makePane(folder.filePath("files"), std::move(services));
    }

    TemporaryFolder programs;
    TemporaryFolder config;
    TemporaryFolder data;
    // Takes its path from programs, which therefore has to be declared above it.
    QString output = programs.filePath("arguments");
    QString recorder;
};

TEST_F(PaneOpenWithTest, TheSubmenuListsTheCommonApplicationsWithTheDefaultFirst)
{
    auto pane = makeOpenWithPane();
    ASSERT_TRUE(pane->waitForRows(3));
    auto& openWith = pane->bridge->openWithCommands();

    selectNames(*pane, {"a.md", "folder"});
    EXPECT_EQ(openWith.makeOpenWithMenu(), nullptr) << "a plain folder is selected";

    selectNames(*pane, {"a.md", "b.txt"});
    auto menu = openWith.makeOpenWithMenu();
    ASSERT_NE(menu, nullptr);
    // Viewer names both types. Editor names just text/plain, but Markdown counts as a kind of
    // plain text in the shared MIME database, so it fits both files. Markdown Only does not fit
    // b.txt and is left out. The default is that of a.md, the first row, and not the Editor set
    // for b.txt.
    EXPECT_EQ(actionTitles(*menu), (QStringList{"Viewer (default)", "Editor", "-", "Other…"}));

    // The item opens the selection of the moment, with one argument per file and nothing through a shell.
    const QString odd = folder.write("files/$(touch pwned).txt", "x");
    ASSERT_TRUE(pane->waitForRows(4));
    selectNames(*pane, {"a.md", "$(touch pwned).txt"});
    // The menu was made for a.md and b.txt, but the selection has changed since, and b.txt must
    // not be opened.
    menu->actions().first()->trigger();
    // The word "viewer" and two paths make three lines. Two runs with one file each would have
    // written the word twice.
    ASSERT_TRUE(waitUntil([&] { return readAll(output).count('\n') == 3; }));
    EXPECT_EQ(readAll(output), ("viewer\n" + odd + "\n" + folder.filePath("files/a.md") + "\n").toUtf8())
        << "in row order";
    EXPECT_FALSE(QFile::exists(folder.filePath("files/pwned")));

    // The context menu offers the same submenu, and the checksums of the files; no cloud items here.
    QStringList offered;
    for (const auto& entry : pane->bridge->contextMenu().itemMenuEntries())
        offered << entry.title;
    EXPECT_TRUE(offered.contains("Open With"));
    EXPECT_TRUE(offered.contains("Copy Checksum"));
    EXPECT_FALSE(offered.contains("Download Now"));
}

TEST_F(PaneOpenWithTest, OtherChoosesAnyShownApplication)
{
    auto pane = makeOpenWithPane();
    ASSERT_TRUE(pane->waitForRows(3));
    pane->select("b.txt");
    pane->send(C::openWithOtherApplication);
    ApplicationChooserDialog* chooser = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto found = pane->window.findChildren<ApplicationChooserDialog*>();
        chooser = found.isEmpty() ? nullptr : found.first();
        return chooser != nullptr;
    }));
    EXPECT_EQ(chooser->messageText(), "Choose an app to open “b.txt”.");
    QStringList listed;
    for (int row = 0; row < chooser->list()->count(); ++row)
        listed << chooser->list()->item(row)->text();
    // The list is not narrowed to the type of b.txt: Markdown Only is offered although it does not
    // name text/plain.
    EXPECT_EQ(listed, (QStringList{"Editor", "Markdown Only", "Viewer"})) << "NoDisplay entries are left out";
    EXPECT_FALSE(chooser->openButton()->isEnabled());
    // Row 1 is Markdown Only. Nothing was chosen before, which is why the button was still
    // disabled.
    chooser->list()->setCurrentRow(1);
    chooser->openButton()->click();
    ASSERT_TRUE(waitUntil([&] { return readAll(output).count('\n') == 2; }));
    EXPECT_EQ(readAll(output), ("md\n" + folder.filePath("files/b.txt") + "\n").toUtf8());
    // One file is called by its name, as checked above; several are given as a number.
    EXPECT_EQ(ApplicationChooserDialog::message({"a", "b", "c"}),
              "Choose an app to open the 3 selected files.");
}
