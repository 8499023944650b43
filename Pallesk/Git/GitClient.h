#pragma once

#include "GitChange.h"
#include "GitConflictOperation.h"
#include "GitConflictState.h"
#include "GitConflictedFile.h"
#include "GitRepositoryDetails.h"
#include "GitStatus.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace Pallesk {

// The one place that runs the git program: each call runs git as a child (no shell; arguments are bytes),
// with "-C" and the folder first, reads both its streams and turns the answer into the Git records.
// Every function blocks: call them from a job, never on the main thread.
//
// Two kinds of run:
// - Read-only questions (the root and status of a folder, the repository's details) run in every folder a
//   pane lists, so they must never start a program that the repository configures. They get a fixed
//   environment that inherits nothing (no search path), with optional locks off, the C locale, the user's
//   home, and configuration overrides in GIT_CONFIG_COUNT/KEY/VALUE, which git's own children inherit:
//   core.fsmonitor and log.showSignature off, and an empty value for every clean, smudge and process filter
//   that the repository's own configuration (scope local or worktree, includes followed) defines. The status
//   ignores edits inside submodules, which would run a status in each under its own configuration. Hooks,
//   pagers, editors, diff drivers, credential helpers and ssh run only for network or writing commands,
//   which these are not. A question stops at readOnlyTimeLimit or when the calling job is cancelled (the
//   child is killed); a failure, a time-out or output cut at the runner's cap gives no answer.
// - Commands that change a repository (commit, pull, push, resolving conflicts) run as the user asked, with
//   the user's whole environment and configuration (hooks included), the search path completed, no
//   terminal prompt, no editor and the C locale, in a session of their own so ssh cannot wait on a
//   terminal. They have no time limit and are never cancelled: a killed rebase leaves a half-changed
//   repository. A failure throws GitCommandError (a failed start: ProcessLaunchError).
//
// Paths are the lossless text form of local bytes (LocalPath); repository paths have no trailing "/".
namespace GitClient {

// The program and the read-only time limit in use. The program is the first executable of /usr/local/bin/git
// and /usr/bin/git, found once per process.
struct Program {
    std::optional<QByteArray> executable;
    std::chrono::milliseconds readOnlyTimeLimit{30000};
};
[[nodiscard]] Program program();
// Tests point the client at another program (or at none), or back at the located one with nullopt.
void setProgramForTesting(std::optional<Program> program);
// The first of the candidates that is an executable regular file.
[[nodiscard]] std::optional<QByteArray> locateExecutable(const QList<QByteArray>& candidates);

// The environments of the two kinds of run, given the program's own; extraOverrides are configuration keys
// and values added after the fixed ones.
[[nodiscard]] QMap<QByteArray, QByteArray>
readOnlyEnvironment(const QByteArray& home,
                    const QList<std::pair<QByteArray, QByteArray>>& extraOverrides = {});
[[nodiscard]] QMap<QByteArray, QByteArray> commandEnvironment(const QMap<QByteArray, QByteArray>& inherited);
// The search path of the command environment: the inherited one (or /usr/bin:/bin:/usr/sbin:/sbin) without
// empty entries, after /usr/local/bin and /usr/bin where it lacks them.
[[nodiscard]] QByteArray commandSearchPath(const std::optional<QByteArray>& inherited);

// Read-only questions; none on any failure.
// The top folder of the work tree holding folder.
[[nodiscard]] std::optional<QString> repositoryRoot(const QString& folder);
[[nodiscard]] std::optional<GitStatus> status(const QString& folder);
[[nodiscard]] GitRepositoryDetails repositoryDetails(const GitStatus& status);

// Changing commands.
// Runs git with arguments in the repository; answers its output, throws GitCommandError titled title.
QByteArray runChecked(const QList<QByteArray>& arguments, const QString& repositoryPath,
                      const QString& title);
// Stages and commits the changes (their paths, a rename's old path too), or everything there is. An empty
// list without everything is refused before git runs: "--" without paths would commit the whole tree. Each
// path goes only to the commands that can match it (a staged deletion is not added again); a selection that
// leaves nothing git knows is refused.
void commit(const QList<GitChange>& changes, bool commitsEverything, const QString& message,
            const QString& repositoryPath);
// pull --ff-only --autostash; answers the changes that are conflicted afterwards (the changes set aside did
// not go back cleanly).
QList<GitChange> pullSettingChangesAside(const QString& repositoryPath);
// push, or push --set-upstream to "origin" or the only remote when the branch has no upstream.
void push(const GitStatus& status);
[[nodiscard]] GitConflictState conflictState(const QString& repositoryPath);
// Keeps the chosen side of each file: checked out where that side has a version, removed where it
// deleted the file, then marked resolved.
void takeVersion(const QList<GitConflictedFile>& files, bool keepsIncoming, GitConflictOperation operation,
                 const QString& repositoryPath);
void markResolved(const QStringList& relativePaths, GitConflictOperation operation,
                  const QString& repositoryPath);
void abort(GitConflictOperation operation, const QString& repositoryPath);
// Concludes the operation; for changes set aside, drops the stash entry the state recorded (none when it is
// gone), never another.
void finish(const GitConflictState& state, const QString& repositoryPath);

} // namespace GitClient

} // namespace Pallesk
