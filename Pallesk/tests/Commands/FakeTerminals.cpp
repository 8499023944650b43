/*
 * Puts fake terminal programs on an otherwise empty PATH, so a test can see how a terminal would
 * be started without opening one. An installed script writes its working directory and arguments
 * to a record file, whose place it learns from an environment variable. waitForRecord waits for
 * that file and reads it back. Both variables are restored at the end.
 */
#include "FakeTerminals.h"

#include "LocalPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace Pallesk::Testing {

FakeTerminals::FakeTerminals()
    : m_oldPath(qgetenv("PATH")), m_oldRecordPath(qgetenv("PALLESK_FAKE_TERMINAL_RECORD")),
      m_recordPath(m_folder.filePath(QStringLiteral("record")))
{
    QDir().mkpath(binPath());
    // Replaces PATH instead of extending it, so installed terminals are not found. The script
    // therefore calls /bin/mv by its full path.
    qputenv("PATH", binPath().toUtf8());
    qputenv("PALLESK_FAKE_TERMINAL_RECORD", m_recordPath.toUtf8());
}

FakeTerminals::~FakeTerminals()
{
    qputenv("PATH", m_oldPath);
    qputenv("PALLESK_FAKE_TERMINAL_RECORD", m_oldRecordPath);
}

void FakeTerminals::install(const QString& programName)
{
    const auto path = binPath() + QLatin1Char('/') + programName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The folder on the first line, then each argument ended by NUL; written whole, then renamed.
    file.write(
        "#!/bin/sh\n"
        "out=\"$PALLESK_FAKE_TERMINAL_RECORD\"\n"
        "{ printf '%s\\n' \"$(pwd -P)\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.part\"\n"
        "/bin/mv \"$out.part\" \"$out\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::optional<FakeTerminals::Record> FakeTerminals::waitForRecord(int timeoutMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(m_recordPath) && timer.elapsed() < timeoutMilliseconds) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QFile file(m_recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto contents = file.readAll();
    file.close();
    // Removed after reading, so the next call waits for a new start.
    QFile::remove(m_recordPath);
    const auto newline = contents.indexOf('\n');
    Record record;
    record.workingDirectory = LocalPath::fromBytes(contents.left(newline));
    const auto rest = contents.mid(newline + 1);
    // Each argument ends with NUL, so the split leaves one empty part at the end: "a", "b" gives
    // three parts, no arguments gives one. Dropping it keeps real empty arguments.
    auto parts = rest.split('\0');
    parts.removeLast();
    for (const auto& part : parts)
        record.arguments.append(LocalPath::fromBytes(part));
    return record;
}

} // namespace Pallesk::Testing
