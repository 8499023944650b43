#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace Pallesk::Testing {

// A temporary folder on the build disk (not /tmp, which may be a tmpfs without user attributes), removed
// with its contents at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder();

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Creates a file (and its parent folders) holding contents; answers its path.
    QString write(const QString& relativePath, const QByteArray& contents = {}) const;
    // Creates a folder (and its parents); answers its path.
    QString makeFolder(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
};

// Runs a shell command line (test fixtures only); answers its exit status (-1 when it did not exit).
int runShell(const QString& commandLine);
// Runs a program (looked up on PATH) with arguments; answers its standard output, or empty on failure, and
// sets exitCode to its exit status (-1 when it could not start or did not exit). Tests start their helper
// programs through these two, never QProcess, which a ThreadSanitizer build does not survive (spawn() says
// why).
QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode = nullptr);
// Whether a program can be found on PATH.
bool hasProgram(const QString& program);
// What lstat says of a path: "nothing", "file", "folder", "pipe", or "link to " and where it points.
QString pathKind(const QString& path);
// Whether a process still runs (a zombie waiting for its reaper does not).
bool processRuns(qint64 pid);

} // namespace Pallesk::Testing
