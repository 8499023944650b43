#pragma once

#include "GitChange.h"
#include "GitFileState.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The branch line of git's short status: the branch (none for a detached HEAD), its upstream as git names
// it ("origin/main"), and the commits on each side that the other lacks.
struct GitBranchHeader {
    std::optional<QString> branch;
    std::optional<QString> upstreamBranch;
    qint64 commitsAhead = 0;
    qint64 commitsBehind = 0;

    friend bool operator==(const GitBranchHeader&, const GitBranchHeader&) = default;
};

// The parsed status of one work tree, from the output of
// git status --porcelain=v1 -z --branch --untracked-files=normal
// (every path relative to the work tree's top folder, wherever git ran), and the lookup that tells which
// badge a listed item gets. A plain value: nothing changes it after it is built. Paths are the lossless text
// form of git's bytes (LocalPath), so names that are not UTF-8 match the listed items and go back as the same
// bytes.
class GitStatus {
public:
    // The work tree's top folder, as given to parse (without a trailing "/").
    QString repositoryPath;
    std::optional<QString> branch;
    std::optional<QString> upstreamBranch;
    qint64 commitsAhead = 0;
    qint64 commitsBehind = 0;
    // One entry per accepted line, in git's order.
    QList<GitChange> changes;
    // The state of every entry that is no folder; a later entry for a path replaces an earlier one.
    QHash<QString, GitFileState> statesByRelativePath;
    // The untracked folders git reports whole, in its order.
    QStringList untrackedFolderPaths;
    // Every folder above a changed item, relative to the top folder; never the top folder itself.
    QSet<QString> folderPathsWithChanges;

    // Never fails: empty or unexpected output gives a status without branch, upstream or changes.
    [[nodiscard]] static GitStatus parse(const QByteArray& output, const QString& repositoryPath);
    // The header field without its NUL ("## main...origin/main [ahead 2]"); none gives the empty header.
    [[nodiscard]] static GitBranchHeader parseBranchHeader(const std::optional<QString>& header);
    // The folders above the paths (each path's last component is the item itself).
    [[nodiscard]] static QSet<QString> collectFoldersWithChanges(const QStringList& relativePaths);

    // True when a file state or an untracked folder is held.
    [[nodiscard]] bool hasChanges() const;
    // The badge of a listed item (an absolute path): its own state, untracked inside an untracked folder,
    // containsChanges for a folder above a change; none outside the work tree and for its top folder.
    [[nodiscard]] std::optional<GitFileState> fileState(const QString& path, bool isDirectory) const;

    // Equal when every field above is (the lookup's own index is not compared).
    friend bool operator==(const GitStatus& a, const GitStatus& b);

private:
    // For the lookup, made by parse (empty for a status built by hand, whose lookup then scans the list):
    // untrackedFolderPaths as a set, and the folders above them.
    QSet<QString> m_untrackedFolders;
    QSet<QString> m_foldersAboveUntracked;
};

} // namespace Pallesk
