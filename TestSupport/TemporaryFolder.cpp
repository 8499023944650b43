#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Pallesk::Testing {

namespace {
QString testRoot()
{
    // The build folder lives on the build disk; PALLESK_TEST_TMP can point elsewhere.
    const auto configured = qEnvironmentVariable("PALLESK_TEST_TMP");
    const QString root =
        configured.isEmpty() ? QDir::currentPath() + QStringLiteral("/test-tmp") : configured;
    QDir().mkpath(root);
    return root + QStringLiteral("/pallesk-XXXXXX");
}
} // namespace

TemporaryFolder::TemporaryFolder() : m_dir(testRoot()) {}

QString TemporaryFolder::write(const QString& relativePath, const QByteArray& contents) const
{
    const auto full = filePath(relativePath);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    return full;
}

QString TemporaryFolder::makeFolder(const QString& relativePath) const
{
    const auto full = filePath(relativePath);
    QDir().mkpath(full);
    return full;
}

int runShell(const QString& commandLine)
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

bool hasProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace Pallesk::Testing
