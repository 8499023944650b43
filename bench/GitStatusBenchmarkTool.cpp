// The Git client's status of a large work tree against git's own status alone (bench/git-status.sh):
//   status_100k: GitClient::status (root, filter keys, status, parse) against one
//                git status --porcelain=v1 -z --branch --untracked-files=normal in the same environment;
//   badges_100k: parsing that output and asking fileState for every tracked file, against the same status.
// Usage: git_status_bench REPOSITORY
#include "BenchmarkSupport.h"
#include "GitClient.h"
#include "GitStatus.h"
#include "LocalPath.h"
#include "ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

using namespace Pallesk;

namespace {

double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: git_status_bench REPOSITORY\n");
        return 2;
    }
    const QString repository = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const auto git = GitClient::program().executable;
    if (!git) {
        std::fprintf(stderr, "git is not installed\n");
        return 1;
    }
    ProcessRunner::Options options;
    options.environment = GitClient::readOnlyEnvironment(LocalPath::toBytes(QDir::homePath()));
    const QList<QByteArray> statusArguments{
        "-C",       LocalPath::toBytes(repository), "status", "--porcelain=v1", "-z",
        "--branch", "--untracked-files=normal"};
    QByteArray output;
    const double peer =
        Benchmarks::bestOfThree([&] { output = ProcessRunner::run(*git, statusArguments, options).output; });

    std::optional<GitStatus> status;
    const double ours = Benchmarks::bestOfThree([&] { status = GitClient::status(repository); });
    if (!status) {
        std::fprintf(stderr, "no status of %s\n", qPrintable(repository));
        return 1;
    }
    std::printf("changes: %lld, untracked folders: %lld\n", qlonglong(status->changes.size()),
                qlonglong(status->untrackedFolderPaths.size()));
    Benchmarks::reportCase("status_100k", ours, peer);

    // The rows a pane would list: every tracked file, and the folders holding them.
    QStringList rows;
    for (const auto& line :
         ProcessRunner::run(*git, {"-C", LocalPath::toBytes(repository), "ls-files", "-z"}, options)
             .output.split('\0'))
        if (!line.isEmpty())
            rows.append(repository + QLatin1Char('/') + LocalPath::fromBytes(line));
    qsizetype marked = 0;
    double badges = 1e100;
    for (int round = 0; round < 7; ++round)
        badges = std::min(badges, seconds([&] {
                              const GitStatus parsed = GitStatus::parse(output, repository);
                              marked = 0;
                              for (const auto& row : rows)
                                  if (parsed.fileState(row, false))
                                      ++marked;
                          }));
    std::printf("rows: %lld, marked: %lld\n", qlonglong(rows.size()), qlonglong(marked));
    Benchmarks::reportCase("badges_100k", badges, peer);
    return 0;
}
