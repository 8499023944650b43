/*
 * Sets up real git repositories for tests and lets the Git client's program be swapped for a
 * logging script. The free functions run git and handle files; the fixture's methods build on
 * them. The suite's set-up puts a fixed identity and date into the process environment, which the
 * commits in makeRepository rely on. loggedRuns reads what the script from useLoggingGit appended,
 * so that has to be called before the runs to be counted.
 */
#include "GitTestRepository.h"

#include "ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Pallesk::Testing {

QByteArray git(const QString& folder, const QList<QByteArray>& arguments, int expectedStatus)
{
    QList<QByteArray> all{"-C", folder.toUtf8()};
    all.append(arguments);
    const auto result = ProcessRunner::run("/usr/bin/git", all);
    // EXPECT rather than ASSERT: ASSERT returns without a value, which a function returning output
    // can't do.
    EXPECT_EQ(result.exitStatus, expectedStatus) << all.join(' ').toStdString() << "\n"
                                                 << result.errorOutput.toStdString();
    return result.output;
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeScript(const QString& path, const QByteArray& body)
{
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    // Adds the execute bits to whatever permissions the new file already has.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

void GitClientTest::SetUpTestSuite()
{
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        qputenv(name, "Test Author");
    for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        qputenv(name, "author@example.org");
    for (const char* name : {"GIT_AUTHOR_DATE", "GIT_COMMITTER_DATE"})
        qputenv(name, "2024-05-01T12:00:00Z");
}

void GitClientTest::TearDown()
{
    GitClient::setProgramForTesting(std::nullopt);
}

QString GitClientTest::makeRepository(const QString& name)
{
    const QString path = folder.filePath(name);
    QDir().mkpath(path);
    git(path, {"init", "-q", "-b", "main"});
    writeFile(path + "/file.txt", "base\n");
    git(path, {"add", "file.txt"});
    git(path, {"commit", "-q", "-m", "base"});
    return path;
}

void GitClientTest::useLoggingGit()
{
    const QString script = folder.filePath(QStringLiteral("logging-git"));
    // "$*" joins the arguments into one log line, while "$@" passes them on unsplit; exec lets
    // git's own exit status through.
    writeScript(script, "printf '%s\\n' \"$*\" >> '" + folder.filePath(QStringLiteral("runs")).toUtf8() +
                            "'\nexec /usr/bin/git \"$@\"");
    GitClient::setProgramForTesting(GitClient::Program{script.toUtf8(), std::chrono::seconds(30)});
}

QStringList GitClientTest::loggedRuns() const
{
    // Before the first run there is no file, so readFile gives nothing and the list is empty.
    return QString::fromUtf8(readFile(folder.filePath(QStringLiteral("runs"))))
        .split('\n', Qt::SkipEmptyParts);
}

} // namespace Pallesk::Testing
