// Renders the output of one command in the terminal widget and prints how long it took, from starting the
// command under the pty to the last frame drawn after it ended: "seconds=<value>".
#include "TerminalSession.h"
#include "TerminalView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // Only the first argument is taken, so a command with spaces must arrive quoted as one
    // argument.
    const QString command = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("seq 1 2000000");

    // Declared before the view, which holds a pointer to it: locals are destroyed in reverse, so
    // the view goes first.
    Pallesk::TerminalSession session;
    Pallesk::TerminalView view(&session);
    view.resize(900, 520);
    view.show();

    QElapsedTimer clock;
    int status = 0;
    // Draws what is still pending before the clock is read, so the last frame counts in the time.
    QObject::connect(&session, &Pallesk::TerminalSession::processEnded, &application, [&](int exitStatus) {
        view.flushChanges();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // The last line is looked up one above the cursor's, because output that ends in a newline
        // leaves the cursor below its text.
        std::printf(
            "seconds=%.3f rows=%d columns=%d last=%s\n", seconds, session.emulator().rows(),
            session.emulator().columns(),
            qPrintable(session.emulator().screen().lineText(session.emulator().screen().scrollbackCount() +
                                                            session.emulator().cursor().row - 1)));
        status = exitStatus;
        application.quit();
    });
    // Runs once exec() has started the loop. Before that, the exit(2) for a failed start would
    // have no loop to end.
    QTimer::singleShot(0, &application, [&] {
        clock.start();
        if (!session.startProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command},
                                  QProcessEnvironment::systemEnvironment().toStringList(),
                                  QDir::currentPath())) {
            std::fprintf(stderr, "could not start the command\n");
            application.exit(2);
        }
    });
    const int result = application.exec();
    // A failed start gives 2 from the loop; otherwise the loop ends with 0 and the command's own
    // exit status is passed on.
    return result != 0 ? result : status;
}
