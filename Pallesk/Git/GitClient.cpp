/*
 * Runs git as a child process and turns its output into status, details and conflict values.
 * Optional reads go through ask, which sets a time limit and a small fixed environment and answers
 * none instead of throwing. Commands that change the repository, and reads they depend on, go
 * through runChecked, which passes on the inherited environment, shields the run from cancellation
 * and throws GitCommandError with git's own words. Conflict work has an order: conflictState finds
 * the operation, takeVersion or markResolved settles the files, then finish or abort ends it.
 */
#include "GitClient.h"

#include "CancellationToken.h"
#include "GitCommandError.h"
#include "GitRemoteAddress.h"
#include "LocalPath.h"
#include "PlatformWords.h"
#include "ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::GitClient {

namespace {

using Environment = QMap<QByteArray, QByteArray>;
using Overrides = QList<std::pair<QByteArray, QByteArray>>;

const QString conflictsTitle = QStringLiteral("The conflicts couldn’t be read.");
const QString resolveTitle = QStringLiteral("The conflicts couldn’t be resolved.");
const QString pushTitle = QStringLiteral("The commits couldn’t be pushed.");
const QString finishTitle = QStringLiteral("Git couldn’t finish.");

// Guards programForTesting, and is also held while the first call to program looks for git on
// disk.
QMutex programMutex;
std::optional<Program> programForTesting;

// The search runs once per process, and its result is kept even when no git was found.
Program locatedProgram()
{
    static const Program located = [] {
        Program program;
        program.executable = locateExecutable({"/usr/local/bin/git", "/usr/bin/git"});
        return program;
    }();
    return located;
}

QByteArray bytes(const QString& path)
{
    return LocalPath::toBytes(path);
}

// One run of git in folder: "-C", the folder, then the arguments.
ProcessRunner::Result runGit(const QByteArray& executable, const QString& folder,
                             const QList<QByteArray>& arguments, const ProcessRunner::Options& options)
{
    QList<QByteArray> all{"-C", bytes(folder)};
    all.append(arguments);
    return ProcessRunner::run(executable, all, options);
}

// A read-only run; none when git can't start, fails, runs out of time or prints more than is kept.
std::optional<ProcessRunner::Result> ask(const Program& git, const QString& folder,
                                         const QList<QByteArray>& arguments, const Overrides& overrides = {})
{
    // An exit status other than zero still comes back as a result here; succeededOutput or the
    // caller judges it. The caller must have checked that git.executable is set.
    ProcessRunner::Options options;
    options.environment = readOnlyEnvironment(bytes(QDir::homePath()), overrides);
    options.timeLimit = git.readOnlyTimeLimit;
    try {
        auto result = runGit(*git.executable, folder, arguments, options);
        if (result.timedOut || result.outputTruncated)
            return std::nullopt;
        return result;
    } catch (const ProcessLaunchError&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> succeededOutput(const std::optional<ProcessRunner::Result>& result)
{
    if (!result || !result->succeeded())
        return std::nullopt;
    return result->output;
}

// Git ends its answers with a newline, so a plain split would leave an empty last element and
// spoil the counts taken from these lists.
QList<QByteArray> nonEmptyLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (const auto& line : text.split('\n'))
        if (!line.isEmpty())
            lines.append(line);
    return lines;
}

// The first non-empty line of a successful answer.
std::optional<QByteArray> query(const Program& git, const QString& folder, const QList<QByteArray>& arguments)
{
    const auto output = succeededOutput(ask(git, folder, arguments));
    if (!output)
        return std::nullopt;
    const auto lines = nonEmptyLines(*output);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.first();
}

// Finds the root by climbing from folder instead of asking git for it, so the result keeps the
// spelling of the path that was passed in. With folder "/home/me/repo/src/lib" git prints the
// prefix "src/lib/", which has two parts, and two steps up give "/home/me/repo". At the root
// itself the prefix is empty and folder comes back without its trailing slashes.
std::optional<QString> rootOf(const Program& git, const QString& folder)
{
    const auto output =
        succeededOutput(ask(git, folder, {"rev-parse", "--is-inside-work-tree", "--show-prefix"}));
    if (!output)
        return std::nullopt;
    const QList<QByteArray> lines = output->split('\n');
    // Inside the ".git" folder git succeeds but prints "false", which counts as no work tree.
    if (lines.isEmpty() || lines.first() != "true")
        return std::nullopt;
    const QByteArray prefix = lines.size() > 1 ? lines.at(1) : QByteArray();
    qsizetype depth = 0;
    for (const auto& part : prefix.split('/'))
        if (!part.isEmpty())
            ++depth;
    QString root = folder;
    // With a trailing slash left in place, the first step up would remove just that slash and end
    // one level too low. The size check keeps "/" itself.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    for (qsizetype i = 0; i < depth; ++i) {
        const qsizetype slash = root.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return std::nullopt;
        // A slash at index 0 means the parent is the file system's root; left(0) would give an
        // empty path.
        root = slash == 0 ? QStringLiteral("/") : root.left(slash);
    }
    return root;
}

// Empty values for the content filters the repository's own configuration defines: its clean, smudge and
// process commands never run. None when the configuration can't be read (then no status is read either).
std::optional<Overrides> repositoryFilterOverrides(const Program& git, const QString& folder)
{
    const auto result = ask(git, folder,
                            {"config", "--includes", "--show-scope", "--name-only", "--get-regexp",
                             R"(^filter\..*\.(clean|smudge|process)$)"});
    // Status 1: no such key.
    if (!result || result->endedBySignal || (result->exitStatus != 0 && result->exitStatus != 1))
        return std::nullopt;
    Overrides overrides;
    // A line reads scope, tab, key: "local", a tab and "filter.x.clean" gives the override
    // "filter.x.clean" with an empty value. Filters from the user's or the system's configuration
    // have other scopes and stay in force.
    for (const auto& line : nonEmptyLines(result->output)) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QByteArray scope = line.left(tab);
        if (scope == "local" || scope == "worktree")
            overrides.append({line.mid(tab + 1), QByteArray()});
    }
    return overrides;
}

GitCommandError notInstalled(const QString& title)
{
    return GitCommandError(title, PlatformWords::gitNotInstalled());
}

QString trimmedText(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).trimmed();
}

// Reads hash, author, time and subject, separated by NUL bytes because names and subjects may hold
// any printable separator. None for a repository without commits, where git log fails.
std::optional<GitCommitSummary> lastCommit(const Program& git, const QString& repositoryPath)
{
    const auto line = query(git, repositoryPath, {"log", "-1", "--format=%h%x00%an%x00%at%x00%s"});
    if (!line)
        return std::nullopt;
    QList<QByteArray> parts;
    qsizetype start = 0;
    // Three splits at most, so whatever follows the third NUL is the subject as a whole. Fewer
    // than three NULs give fewer than four parts, which is refused below.
    for (int splits = 0; splits < 3; ++splits) {
        const qsizetype nul = line->indexOf('\0', start);
        if (nul < 0)
            break;
        parts.append(line->mid(start, nul - start));
        start = nul + 1;
    }
    parts.append(line->mid(start));
    if (parts.size() != 4)
        return std::nullopt;
    bool ok = false;
    const double seconds = QString::fromUtf8(parts.at(2)).toDouble(&ok);
    // The emptiness test must come before front(), which needs at least one byte. A field that
    // begins with white space is refused even if it would convert to a number.
    if (!ok || parts.at(2).isEmpty() || QChar(QLatin1Char(parts.at(2).front())).isSpace())
        return std::nullopt;
    // Git gives seconds and Qt takes milliseconds: 1700000000 becomes 1700000000000.
    return GitCommitSummary{QString::fromUtf8(parts.at(0)), QString::fromUtf8(parts.at(1)),
                            QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC),
                            QString::fromUtf8(parts.at(3))};
}

// "origin" when listed, else the only remote; none for no remote or several without "origin".
std::optional<QString> pickRemote(const QByteArray& remoteListing)
{
    const auto remotes = nonEmptyLines(remoteListing);
    if (remotes.contains("origin"))
        return QStringLiteral("origin");
    if (remotes.size() == 1)
        return QString::fromUtf8(remotes.first());
    return std::nullopt;
}

QList<QByteArray> pathArguments(const QStringList& relativePaths)
{
    QList<QByteArray> arguments;
    for (const auto& path : relativePaths)
        arguments.append(bytes(path));
    return arguments;
}

// Turns "yours or incoming" into git's own words for the sides, which swap their meaning with the
// operation.
const char* checkoutSide(GitConflictOperation operation, bool keepsIncoming)
{
    // In a rebase and when set-aside changes go back, git's "ours" is the side being replayed onto.
    const bool oursIsYours =
        operation != GitConflictOperation::rebase && operation != GitConflictOperation::stash;
    // Keeping the incoming side of a merge gives true == true, so "--theirs"; in a rebase it gives
    // false == true, so "--ours". Keeping your side yields the opposite flag in both cases.
    return oursIsYours == keepsIncoming ? "--theirs" : "--ours";
}

} // namespace

// Returns a copy, so a caller works with one program for its whole run even if the replacement
// changes meanwhile.
Program program()
{
    QMutexLocker lock(&programMutex);
    return programForTesting ? *programForTesting : locatedProgram();
}

// Passing none brings the located program back.
void setProgramForTesting(std::optional<Program> replacement)
{
    QMutexLocker lock(&programMutex);
    programForTesting = std::move(replacement);
}

// The first match wins, so the order of the candidates is their priority. The test for a regular
// file is needed because a folder usually passes X_OK as well; stat follows symbolic links, so a
// link to a program is accepted.
std::optional<QByteArray> locateExecutable(const QList<QByteArray>& candidates)
{
    for (const auto& candidate : candidates) {
        struct stat info {};
        if (::stat(candidate.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Starts from an empty map, so inherited variables such as GIT_DIR are not copied in. The
// overrides travel as numbered pairs that git ranks above its configuration files; with no extra
// ones the count is 2 and the numbers are 0 and 1.
Environment readOnlyEnvironment(const QByteArray& home, const Overrides& extraOverrides)
{
    // The first entry keeps status from starting a monitor program named in the configuration, the
    // second keeps signature checks out of the log output that lastCommit splits.
    Overrides overrides{{"core.fsmonitor", "false"}, {"log.showSignature", "false"}};
    overrides.append(extraOverrides);
    // Without optional locks a status read doesn't write a refreshed index, so it can't get in the
    // way of a git command running at the same time.
    Environment environment{{"GIT_OPTIONAL_LOCKS", "0"}, {"LC_ALL", "C"}, {"HOME", home}};
    environment.insert("GIT_CONFIG_COUNT", QByteArray::number(overrides.size()));
    for (qsizetype i = 0; i < overrides.size(); ++i) {
        environment.insert("GIT_CONFIG_KEY_" + QByteArray::number(i), overrides.at(i).first);
        environment.insert("GIT_CONFIG_VALUE_" + QByteArray::number(i), overrides.at(i).second);
    }
    return environment;
}

// Puts the two usual program folders in front when they are missing and otherwise keeps the
// inherited order: "/usr/bin:/bin" becomes "/usr/local/bin:/usr/bin:/bin". Empty entries are
// dropped because a search path reads them as the current folder.
QByteArray commandSearchPath(const std::optional<QByteArray>& inherited)
{
    QList<QByteArray> entries;
    for (const auto& entry : inherited.value_or("/usr/bin:/bin:/usr/sbin:/sbin").split(':'))
        if (!entry.isEmpty())
            entries.append(entry);
    QList<QByteArray> path;
    for (const QByteArray& folder : {QByteArray("/usr/local/bin"), QByteArray("/usr/bin")})
        if (!entries.contains(folder))
            path.append(folder);
    path.append(entries);
    return path.join(':');
}

Environment commandEnvironment(const Environment& inherited)
{
    Environment environment = inherited;
    // "-C" names the repository; variables that name another one would take its place.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR"})
        environment.remove(name);
    const auto path = inherited.constFind("PATH");
    environment.insert("PATH",
                       commandSearchPath(path == inherited.constEnd() ? std::nullopt : std::optional(*path)));
    // Nobody can answer a question on a terminal here, so git has to fail instead of waiting for a
    // name or password.
    environment.insert("GIT_TERMINAL_PROMPT", "0");
    // The program "true" exits at once with success, so git accepts the message it prepared. The
    // "--continue" commands in finish depend on this, as they would open an editor otherwise.
    environment.insert("GIT_EDITOR", "true");
    environment.insert("LC_ALL", "C");
    return environment;
}

std::optional<QString> repositoryRoot(const QString& folder)
{
    const Program git = program();
    if (!git.executable)
        return std::nullopt;
    return rootOf(git, folder);
}

// Any step that fails gives none, which callers can't tell apart from a folder outside a
// repository.
std::optional<GitStatus> status(const QString& folder)
{
    const Program git = program();
    if (!git.executable)
        return std::nullopt;
    const auto root = rootOf(git, folder);
    if (!root)
        return std::nullopt;
    // Must come before the status run: to compare a changed file git may start its clean filter,
    // and these overrides blank the commands the repository defines.
    const auto overrides = repositoryFilterOverrides(git, folder);
    if (!overrides)
        return std::nullopt;
    const auto output = succeededOutput(ask(git, folder,
                                            {"status", "--porcelain=v1", "-z", "--branch",
                                             "--untracked-files=normal", "--ignore-submodules=dirty"},
                                            *overrides));
    if (!output)
        return std::nullopt;
    // The porcelain format names paths relative to the root even when git runs in a subfolder, so
    // the root goes along with the output.
    return GitStatus::parse(*output, *root);
}

// The queries are independent of each other: one that fails leaves its field as it was
// constructed, and the rest are still filled in.
GitRepositoryDetails repositoryDetails(const GitStatus& status)
{
    const Program git = program();
    GitRepositoryDetails details;
    if (!git.executable)
        return details;
    const QString& path = status.repositoryPath;
    std::optional<QByteArray> remote;
    // The remote configured for the current branch comes first. On a detached HEAD there is no
    // branch to ask about, and the choice falls to pickRemote.
    if (status.branch)
        remote = query(git, path, {"config", "--get", "branch." + bytes(*status.branch) + ".remote"});
    if (!remote) {
        // The listing counts whatever it printed.
        const auto listing = ask(git, path, {"remote"});
        if (const auto picked = pickRemote(listing ? listing->output : QByteArray()))
            remote = bytes(*picked);
    }
    if (remote) {
        details.remoteName = LocalPath::fromBytes(*remote);
        // A remote address can carry a user name and password, which must not reach the details
        // that are shown.
        if (const auto url = query(git, path, {"remote", "get-url", *remote}))
            details.remoteURL = GitRemoteAddress::withoutUserInfo(QString::fromUtf8(*url));
    }
    if (const auto stashes = ask(git, path, {"stash", "list"}))
        details.stashCount = int(nonEmptyLines(stashes->output).size());
    details.lastCommit = lastCommit(git, path);
    return details;
}

// The strict counterpart of ask: it sets no time limit, since a push or a hook may take long, and
// reports failure by throwing with title as the heading.
QByteArray runChecked(const QList<QByteArray>& arguments, const QString& repositoryPath, const QString& title)
{
    const Program git = program();
    if (!git.executable)
        throw notInstalled(title);
    ProcessRunner::Options options;
    options.environment = commandEnvironment(ProcessRunner::currentEnvironment());
    options.newSession = true;
    // A token nobody cancels: the command runs to its end whatever happens to the job that asked for it.
    const CurrentCancellation::Scope uncancellable{CancellationToken()};
    const auto result = runGit(*git.executable, repositoryPath, arguments, options);
    if (result.succeeded())
        return result.output;
    QString message = trimmedText(result.errorOutput);
    // Some refusals are printed on standard output, such as commit's "nothing to commit", so that
    // text is used when the error output is empty.
    if (message.isEmpty())
        message = trimmedText(result.output);
    if (message.isEmpty()) {
        // Follows the shell's convention for signals: a child ended by signal 9 is reported as
        // code 137.
        const int code = result.endedBySignal ? 128 + result.exitStatus : result.exitStatus;
        message = QStringLiteral("Git stopped with code %1.").arg(code);
    }
    // Git quotes the remote's address in its messages, so user information is taken out here as
    // well.
    throw GitCommandError(title, GitRemoteAddress::withoutUserInfo(message));
}

namespace {

// Uses lstat so that a symbolic link whose target is missing still counts as present; git tracks
// the link itself.
bool isInWorkTree(const QString& repositoryPath, const QString& relativePath)
{
    struct stat status {};
    return ::lstat(bytes(repositoryPath + QLatin1Char('/') + relativePath).constData(), &status) == 0;
}

// The paths that git knows (an entry of the index, or of HEAD's tree with withHead, is the path or lies
// below it): those a pathspec of add or commit matches where the work tree has nothing.
QSet<QByteArray> knownPaths(const QList<QByteArray>& paths, const QString& repositoryPath, bool withHead)
{
    QSet<QByteArray> known;
    // Without this return ls-files would get no paths after "--" and list the whole index.
    if (paths.isEmpty())
        return known;
    const QString title = QStringLiteral("The changes couldn’t be added to the commit.");
    QList<QByteArray> arguments{"--literal-pathspecs", "ls-files", "-z", "--cached"};
    if (withHead)
        arguments.append("--with-tree=HEAD");
    QByteArray listed;
    try {
        listed = runChecked(arguments + QList<QByteArray>{"--"} + paths, repositoryPath, title);
    } catch (const GitCommandError&) {
        if (!withHead)
            throw;
        // No commit yet: only the index knows anything.
        return knownPaths(paths, repositoryPath, false);
    }
    // For the entry "a/b/c.txt" the loop inserts "a/b/c.txt", "a/b" and "a", so a folder passed as
    // a path is found through the files below it. The empty piece after the last NUL has size 0
    // and adds nothing.
    QSet<QByteArray> entries;
    for (const auto& entry : listed.split('\0')) {
        // Each entry and every folder above it.
        for (qsizetype slash = entry.size(); slash > 0; slash = entry.lastIndexOf('/', slash - 1))
            entries.insert(entry.left(slash));
    }
    for (const auto& path : paths)
        if (entries.contains(path))
            known.insert(path);
    return known;
}

} // namespace

// Commits either the whole work tree or just the given changes. In the second case the steps
// depend on each other: sort the paths by whether they exist on disk, add, ask again what git
// knows, then commit.
void commit(const QList<GitChange>& changes, bool commitsEverything, const QString& message,
            const QString& repositoryPath)
{
    const QString commitTitle = QStringLiteral("The commit couldn’t be made.");
    const QString addTitle = QStringLiteral("The changes couldn’t be added to the commit.");
    if (!commitsEverything && changes.isEmpty())
        throw GitCommandError(commitTitle, QStringLiteral("No changes are selected."));
    // With literal pathspecs a file named "a*.txt" stands for itself and not for a pattern.
    QList<QByteArray> add{"--literal-pathspecs", "add", "--all"};
    QList<QByteArray> commit{"--literal-pathspecs", "commit", "--message", message.toUtf8()};
    if (commitsEverything) {
        runChecked(add, repositoryPath, addTitle);
        runChecked(commit, repositoryPath, commitTitle);
        return;
    }
    // A pathspec that matches nothing fails the whole command, so each one goes only where git can match
    // it: add takes what the work tree or the index holds (not a deletion that is staged already), commit
    // what the index or HEAD holds after the add (not a file added and then deleted again).
    QList<QByteArray> changed;
    QList<QByteArray> elsewhere;
    // The old names of renamed files. They go into the commit with the new names; otherwise
    // renaming "old.txt" to "new.txt" would commit the new file and leave the deletion of the old
    // one behind.
    QList<QByteArray> origins;
    for (const auto& change : changes) {
        const QByteArray path = bytes(change.relativePath);
        (isInWorkTree(repositoryPath, change.relativePath) ? changed : elsewhere).append(path);
        if (change.originalRelativePath)
            origins.append(bytes(*change.originalRelativePath));
    }
    const QSet<QByteArray> indexed = knownPaths(elsewhere, repositoryPath, false);
    QList<QByteArray> added = changed;
    for (const auto& path : elsewhere)
        if (indexed.contains(path))
            added.append(path);
    if (!added.isEmpty())
        runChecked(add + QList<QByteArray>{"--"} + added, repositoryPath, addTitle);
    // Asked after the add, which may have changed the index. A deleted file that HEAD holds is
    // still found through HEAD's tree, while one that was staged and then deleted is now in
    // neither place and drops out.
    const QSet<QByteArray> committable = knownPaths(elsewhere + origins, repositoryPath, true);
    QList<QByteArray> committed = changed;
    for (const auto& path : elsewhere + origins)
        if (committable.contains(path))
            committed.append(path);
    if (committed.isEmpty())
        throw GitCommandError(commitTitle, QStringLiteral("The selected changes leave nothing to commit."));
    // Given paths, commit records those alone; other changes that are already staged stay staged
    // for later.
    runChecked(commit + QList<QByteArray>{"--"} + committed, repositoryPath, commitTitle);
}

// Returns the files left in conflict when the set-aside changes were put back, which can happen
// although the pull itself succeeds. An empty list also results when the status can't be read
// afterwards.
QList<GitChange> pullSettingChangesAside(const QString& repositoryPath)
{
    runChecked({"pull", "--ff-only", "--autostash"}, repositoryPath,
               QStringLiteral("The changes couldn’t be pulled."));
    QList<GitChange> conflicted;
    // Part of the command: the job that asked for it does not stop the status read either.
    const CurrentCancellation::Scope uncancellable{CancellationToken()};
    if (const auto after = status(repositoryPath))
        for (const auto& change : after->changes)
            if (change.state == GitFileState::conflicted)
                conflicted.append(change);
    return conflicted;
}

// A branch without an upstream is pushed to the remote pickRemote chooses and gets it as its
// upstream, so the next push takes the short way. Several remotes without an "origin" throw just
// as no remote does.
void push(const GitStatus& status)
{
    const QString& path = status.repositoryPath;
    if (status.upstreamBranch) {
        runChecked({"push"}, path, pushTitle);
        return;
    }
    const QByteArray remotes =
        runChecked({"remote"}, path, QStringLiteral("The repository’s remotes couldn’t be read."));
    const auto remote = pickRemote(remotes);
    if (!remote)
        throw GitCommandError(pushTitle,
                              QStringLiteral("This repository has no remote to push to. Add one in "
                                             "Terminal with “git remote add”."));
    runChecked({"push", "--set-upstream", bytes(*remote), "HEAD"}, path, pushTitle);
}

// Tells the running operation from the marker files git keeps while one is unfinished, then reads
// the unmerged files in its light.
GitConflictState conflictState(const QString& repositoryPath)
{
    const QByteArray markers =
        runChecked({"rev-parse", "--git-path", "MERGE_HEAD", "--git-path", "rebase-merge", "--git-path",
                    "rebase-apply", "--git-path", "CHERRY_PICK_HEAD", "--git-path", "REVERT_HEAD"},
                   repositoryPath, conflictsTitle);
    // Matches the rev-parse arguments above by position, so both lists must change together.
    // Rebase appears twice because git uses one of two folders for it. It stands before
    // cherry-pick, whose marker can also exist during a rebase.
    const GitConflictOperation operations[] = {GitConflictOperation::merge, GitConflictOperation::rebase,
                                               GitConflictOperation::rebase, GitConflictOperation::cherryPick,
                                               GitConflictOperation::revert};
    GitConflictState state;
    // Stash is what remains when no marker exists, because putting a stash back leaves none.
    state.operation = GitConflictOperation::stash;
    const auto lines = nonEmptyLines(markers);
    for (qsizetype i = 0; i < lines.size() && i < qsizetype(std::size(operations)); ++i) {
        // Git usually answers relative to the folder it runs in, as in ".git/MERGE_HEAD", but with
        // an absolute path in a linked work tree.
        const QString marker = LocalPath::fromBytes(lines.at(i));
        const QString path =
            marker.startsWith(QLatin1Char('/')) ? marker : repositoryPath + QLatin1Char('/') + marker;
        if (QFileInfo::exists(path)) {
            state.operation = operations[i];
            break;
        }
    }
    const QByteArray unmerged = runChecked({"ls-files", "--unmerged", "-z"}, repositoryPath, conflictsTitle);
    if (state.operation == GitConflictOperation::stash) {
        const QString stashTitle = QStringLiteral("The stash couldn’t be read.");
        const QString description =
            trimmedText(runChecked({"stash", "list", "-1", "--format=%gs"}, repositoryPath, stashTitle));
        if (!description.isEmpty())
            state.stashDescription = description;
        // The entry itself, so that finishing drops this one even after another stash was made.
        const auto hash =
            nonEmptyLines(runChecked({"stash", "list", "-1", "--format=%H"}, repositoryPath, stashTitle));
        if (!hash.isEmpty())
            state.stashCommit = hash.first();
    }
    state.files = GitConflictedFile::parseUnmergedFiles(unmerged, state.operation);
    return state;
}

// Settles the files with one side's version. Where that side deleted the file there is nothing to
// check out, so keeping it means removing the file.
void takeVersion(const QList<GitConflictedFile>& files, bool keepsIncoming, GitConflictOperation operation,
                 const QString& repositoryPath)
{
    QStringList checkedOut;
    QStringList removed;
    for (const auto& file : files)
        (keepsIncoming ? file.hasIncomingVersion : file.hasYourVersion) ? checkedOut.append(file.relativePath)
                                                                        : removed.append(file.relativePath);
    if (!checkedOut.isEmpty())
        runChecked(QList<QByteArray>{"--literal-pathspecs", "checkout",
                                     checkoutSide(operation, keepsIncoming), "--"} +
                       pathArguments(checkedOut),
                   repositoryPath, resolveTitle);
    if (!removed.isEmpty())
        runChecked(QList<QByteArray>{"--literal-pathspecs", "rm", "--quiet", "--"} + pathArguments(removed),
                   repositoryPath, resolveTitle);
    // The rm above has already cleared the conflict entries of the removed files, so for most
    // operations just the checked-out ones need marking. For a stash the removed ones are
    // included, since the reset leaves their deletion as an unstaged change.
    QStringList resolved = checkedOut;
    if (operation == GitConflictOperation::stash) {
        resolved.clear();
        for (const auto& file : files)
            resolved.append(file.relativePath);
    }
    // The check matters: without paths, markResolved would act on the whole repository.
    if (!resolved.isEmpty())
        markResolved(resolved, operation, repositoryPath);
}

// Adding a file replaces its conflict entries in the index. Stash changes were not being
// committed, so there a reset clears the entries and leaves the files' contents as they are.
// relativePaths must not be empty, because git applies both commands to everything when no path
// follows "--".
void markResolved(const QStringList& relativePaths, GitConflictOperation operation,
                  const QString& repositoryPath)
{
    QList<QByteArray> arguments{"--literal-pathspecs"};
    if (operation == GitConflictOperation::stash)
        arguments << "reset"
                  << "--quiet"
                  << "--";
    else
        arguments << "add"
                  << "--all"
                  << "--";
    runChecked(arguments + pathArguments(relativePaths), repositoryPath,
               QStringLiteral("The files couldn’t be marked as resolved."));
}

void abort(GitConflictOperation operation, const QString& repositoryPath)
{
    const QString title = QStringLiteral("Git couldn’t stop.");
    switch (operation) {
    case GitConflictOperation::merge:
        runChecked({"merge", "--abort"}, repositoryPath, title);
        break;
    case GitConflictOperation::rebase:
        runChecked({"rebase", "--abort"}, repositoryPath, title);
        break;
    case GitConflictOperation::cherryPick:
        runChecked({"cherry-pick", "--abort"}, repositoryPath, title);
        break;
    case GitConflictOperation::revert:
        runChecked({"revert", "--abort"}, repositoryPath, title);
        break;
    // Git has no operation in progress here, so there is nothing to abort and no command runs.
    case GitConflictOperation::stash:
        break;
    }
}

// Expects the conflicts to be resolved already; git refuses to go on while unmerged files remain,
// and that refusal is thrown.
void finish(const GitConflictState& state, const QString& repositoryPath)
{
    switch (state.operation) {
    case GitConflictOperation::merge:
        runChecked({"commit", "--no-edit"}, repositoryPath, finishTitle);
        return;
    case GitConflictOperation::rebase:
        runChecked({"rebase", "--continue"}, repositoryPath, finishTitle);
        return;
    case GitConflictOperation::cherryPick:
        runChecked({"cherry-pick", "--continue"}, repositoryPath, finishTitle);
        return;
    case GitConflictOperation::revert:
        runChecked({"revert", "--continue"}, repositoryPath, finishTitle);
        return;
    case GitConflictOperation::stash:
        break;
    }
    // conflictState found no stash entry, so there is nothing to drop.
    if (!state.stashCommit)
        return;
    // The entry may have moved down the list (a newer stash) or gone (dropped by hand).
    const auto entries =
        nonEmptyLines(runChecked({"stash", "list", "--format=%H"}, repositoryPath, finishTitle));
    const qsizetype index = entries.indexOf(*state.stashCommit);
    if (index < 0)
        return;
    // The list starts with the newest entry at 0, so a hash on the third line is "stash@{2}". The
    // number holds just for the list read above, which is why it is looked up right before the
    // drop.
    runChecked({"stash", "drop", "--quiet", "stash@{" + QByteArray::number(index) + "}"}, repositoryPath,
               finishTitle);
}

} // namespace Pallesk::GitClient
