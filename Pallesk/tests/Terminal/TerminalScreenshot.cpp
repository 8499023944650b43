// Under an X server (Xvfb in the test run): a pane with its terminal below it, after `ls --color` ran in
// the pane's folder. Saves the window as a PNG (the first argument) and checks that the listing's colours
// reached the screen. Exits 0 when they did.
#include "FileViewMode.h"
#include "LocalFileSystemProvider.h"
#include "PaneTerminalController.h"
#include "PaneTerminalSplitView.h"
#include "PaneViewController.h"
#include "QueuedCalls.h"
#include "SanitizerOptions.h"
#include "TerminalShell.h"
#include "TerminalView.h"
#include "TerminalViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Pallesk;

namespace {

// Upper limit for a wait on the pane or the shell; qWaitFor returns as soon as its condition
// holds.
constexpr int timeoutMilliseconds = 30000;

int fail(const char* message)
{
    std::fprintf(stderr, "terminal screenshot: %s\n", message);
    return 1;
}

// Makes nine entries: three folders, four plain files, a program and a link. main waits for
// exactly that number, and its colour check needs the folders, the program and the link, so both
// must change together.
void makeFolder(const QString& root)
{
    // mkpath also creates root itself, which the files below need.
    QDir(root).mkpath(QStringLiteral("Documents"));
    QDir(root).mkpath(QStringLiteral("Pictures"));
    QDir(root).mkpath(QStringLiteral("src"));
    for (const char* name : {"notes.txt", "report.pdf", "archive.tar.gz", "photo.png"}) {
        QFile file(root + u'/' + QString::fromUtf8(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    QFile script(root + QStringLiteral("/build.sh"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n");
    // The execute bit is what makes ls paint build.sh as a program.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    QFile::link(root + QStringLiteral("/Documents"), root + QStringLiteral("/docs"));
}

// Pixels of the window that have the colour, give or take a little for antialiasing.
int pixelsNear(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // All three channels must be within 23 of the target: for a channel of 200, 177 to 223
            // match.
            if (std::abs(qRed(pixel) - qRed(color)) < 24 && std::abs(qGreen(pixel) - qGreen(color)) < 24 &&
                std::abs(qBlue(pixel) - qBlue(color)) < 24)
                ++count;
        }
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    const QString output =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("terminal-screenshot.png");

    QTemporaryDir home;
    // Set before the pane and its shell exist, so that the shell inherits this home and no
    // personal start-up file changes its prompt or colours.
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString root = home.filePath(QStringLiteral("Projects"));
    makeFolder(root);

    PaneTerminalController::installHooks();
    PaneViewController pane(LocalFileSystemProvider::create(), root, FileViewMode::list);
    QMainWindow window;
    window.setCentralWidget(pane.tabContentView());
    window.resize(900, 640);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail("the window was never shown");
    if (!QTest::qWaitFor([&] { return pane.items().size() == 9; }, timeoutMilliseconds))
        return fail("the pane never listed its folder");

    PaneTerminalController& terminal = PaneTerminalController::of(pane);
    terminal.toggleTerminal();
    TerminalViewController* controller = terminal.terminalViewController();
    if (!controller || !controller->isShellRunning())
        return fail("no shell started");
    TerminalSession& session = controller->shell().session();
    // The echoed command line holds neither of the names waited for below, so only the output of
    // ls can satisfy the wait.
    session.send("clear; ls --color\r");
    const bool listed = QTest::qWaitFor(
        [&] {
            // Both names could show while ls is still writing; an idle shell means the command has
            // finished.
            const QString text = session.emulator().screenText();
            return text.contains(QStringLiteral("Pictures")) && text.contains(QStringLiteral("build.sh")) &&
                   controller->shell().isShellIdle();
        },
        timeoutMilliseconds);
    if (!listed)
        return fail("ls never listed the folder");
    (void)Testing::runQueuedCalls();
    // The emulator holds the listing before the view has painted it, so pending changes are handed
    // over and events processed before the grab.
    controller->terminalView()->flushChanges();
    QApplication::processEvents();

    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Saved before the colours are checked, so a run that fails on them still leaves its picture.
    if (!image.save(output))
        return fail("the screenshot could not be saved");

    // ls paints folders bold blue, programs bold green and links bold cyan (bright with bold).
    const auto& emulator = session.emulator();
    // Bold adds 8 to the basic colour number: blue 4 becomes 12, green 2 becomes 10 and cyan 6
    // becomes 14. The emulator supplies the RGB values to look for; true selects the text colour.
    const QRgb folderBlue = emulator.resolve(TerminalColor::indexed(12), true);
    const QRgb programGreen = emulator.resolve(TerminalColor::indexed(10), true);
    const QRgb linkCyan = emulator.resolve(TerminalColor::indexed(14), true);
    const int blue = pixelsNear(image, folderBlue);
    const int green = pixelsNear(image, programGreen);
    const int cyan = pixelsNear(image, linkCyan);
    std::printf("terminal screenshot: %s (%dx%d): blue %d, green %d, cyan %d pixels\n", qPrintable(output),
                image.width(), image.height(), blue, green, cyan);
    // Each of the three colours must reach 20 pixels by itself; plenty of blue does not make up
    // for missing cyan.
    if (blue < 20 || green < 20 || cyan < 20)
        return fail("the listing's colours are missing from the screen");
    return 0;
}
