/*
 * Runs one client program to its end and gathers its output, errors and exit code; the code stays
 * -1 when the program did not start, was killed at the time limit or crashed.
 */
#include "ServerClient.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace Pallesk::Testing {

ClientRun runClient(const QString& program, const QStringList& arguments, const QByteArray& input,
                    const QStringList& environment, int timeoutSeconds)
{
    QProcess process;
    auto processEnvironment = QProcessEnvironment::systemEnvironment();
    for (const auto& entry : environment) {
        // Splits at the first equals sign, so a value may hold more of them: A=b=c sets A to b=c.
        const auto equals = entry.indexOf(QLatin1Char('='));
        processEnvironment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(processEnvironment);
    process.start(program, arguments);
    ClientRun run;
    if (!process.waitForStarted()) {
        run.errors = "could not start " + program.toUtf8();
        return run;
    }
    process.write(input);
    // Signals the end of input once the written bytes are out; a client that reads to the end
    // would otherwise wait until the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutSeconds * 1000)) {
        process.kill();
        process.waitForFinished();
        run.errors = program.toUtf8() + " did not finish in time\n";
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.output = process.readAllStandardOutput();
    run.errors += process.readAllStandardError();
    return run;
}

} // namespace Pallesk::Testing
