// Appends 1,000 log lines to a container logs window that already holds 10,000 (so as many old lines go), and
// the same lines to a bare QPlainTextEdit with the same line limit, offscreen, best of three each:
// "window_append_1k: ours=S peer=S ratio=R", the seconds of one append. Each timed run makes five appends in
// a row (the window stays full), which steadies the few milliseconds one takes. The window's engine does not
// answer, so it reads nothing itself.
#include "BenchmarkSupport.h"
#include "ContainerLogsWindowController.h"
#include "DockerFileSystemProvider.h"
#include "UnixSocketTransport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <memory>

using namespace Pallesk;

namespace {

QList<DockerLogLine> makeLines(int first, int count)
{
    QList<DockerLogLine> lines;
    lines.reserve(count);
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    for (int number = first; number < first + count; ++number)
        lines.append({QStringLiteral("GET /api/items/%1 200 %2 bytes in %3 ms from 127.0.0.1")
                          .arg(number)
                          .arg(number * 37 % 9000)
                          .arg(number % 250),
                      number % 5 == 0, start.addMSecs(number * 13)});
    return lines;
}

void appendPlain(QPlainTextEdit& view, const QList<DockerLogLine>& lines)
{
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    bool first = view.document()->isEmpty();
    for (const auto& line : lines) {
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.insertText(line.text);
    }
    cursor.endEditBlock();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto held = makeLines(1, ContainerLogsWindowController::maximumLineCount);
    constexpr int rounds = 5;
    QList<QList<DockerLogLine>> arriving;
    for (int round = 0; round < rounds; ++round)
        arriving.append(makeLines(ContainerLogsWindowController::maximumLineCount + 1 + round * 1000, 1000));

    auto provider = std::make_shared<DockerFileSystemProvider>(
        DockerEngine(std::make_shared<UnixSocketTransport>(QStringLiteral("/nonexistent/docker.sock"))));
    FileItem container;
    container.path = QStringLiteral("/Containers/bench");
    container.name = QStringLiteral("bench");
    std::unique_ptr<ContainerLogsWindowController> window;
    const double ours = Benchmarks::bestOfThree(
        [&] {
            for (const auto& lines : arriving) {
                window->appendLines(lines);
                QApplication::processEvents();
            }
        },
        [&] {
            window = std::make_unique<ContainerLogsWindowController>(container, provider);
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->QWidget::show();
            while (window->isRefreshing())
                QApplication::processEvents();
            window->appendLines(held);
            QApplication::processEvents();
        });

    std::unique_ptr<QPlainTextEdit> view;
    const double peer = Benchmarks::bestOfThree(
        [&] {
            for (const auto& lines : arriving) {
                appendPlain(*view, lines);
                QApplication::processEvents();
            }
        },
        [&] {
            view = std::make_unique<QPlainTextEdit>();
            view->setReadOnly(true);
            view->setMaximumBlockCount(ContainerLogsWindowController::maximumLineCount);
            view->resize(760, 480);
            view->show();
            appendPlain(*view, held);
            QApplication::processEvents();
        });
    Benchmarks::reportCase("window_append_1k", ours / rounds, peer / rounds);
    return 0;
}
