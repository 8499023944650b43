#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

extern char** environ;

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

// Runs program (looked up on PATH) with arguments, its input empty and its errors dropped: its exit status
// (-1 when it could not start or did not exit) and its standard output. Through posix_spawn rather than
// QProcess: Qt starts a child with clone(CLONE_VM), which ThreadSanitizer takes for a fork and marks in the
// memory it shares with the test, so a test that had other threads running then died at its next new thread.
std::pair<int, QByteArray> spawn(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return {-1, {}};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    QByteArray text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(output[0], buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, count);
        else if (count == 0 || errno != EINTR)
            break;
    }
    ::close(output[0]);
    if (!started)
        return {-1, {}};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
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
    return spawn(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine}).first;
}

QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode)
{
    auto [status, output] = spawn(program, arguments);
    if (exitCode)
        *exitCode = status;
    return output;
}

bool hasProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString pathKind(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("pipe");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("folder");
    return QStringLiteral("file");
}

bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const auto fields = stat.readAll();
    const auto state = fields.mid(fields.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

} // namespace Pallesk::Testing
