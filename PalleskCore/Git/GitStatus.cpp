#include "GitStatus.h"

#include "LocalPath.h"

namespace Pallesk {

namespace {

const QString headerStart = QStringLiteral("## ");
const QString noCommitsYet = QStringLiteral("No commits yet on ");
const QString detached = QStringLiteral("HEAD (no branch)");

// The decimal count right after the first occurrence of word in text; 0 when there is none.
qint64 countAfter(const QString& text, const QString& word)
{
    const qsizetype found = text.indexOf(word);
    if (found < 0)
        return 0;
    qsizetype end = found + word.size();
    const qsizetype start = end;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    bool ok = false;
    const qint64 count = text.mid(start, end - start).toLongLong(&ok);
    return ok ? count : 0;
}

// "main...origin/main [ahead 1]": the branch, the upstream and the counts.
GitBranchHeader splitBranchAndUpstream(const QString& rest)
{
    GitBranchHeader header;
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    const QString names = space < 0 ? rest : rest.left(space);
    const QStringList parts = names.split(QStringLiteral("..."));
    header.branch = parts.at(0);
    if (parts.size() > 1)
        header.upstreamBranch = parts.at(1);
    header.commitsAhead = countAfter(rest, QStringLiteral("ahead "));
    header.commitsBehind = countAfter(rest, QStringLiteral("behind "));
    return header;
}

} // namespace

GitBranchHeader GitStatus::parseBranchHeader(const std::optional<QString>& header)
{
    if (!header || !header->startsWith(headerStart))
        return {};
    const QString rest = header->mid(headerStart.size());
    // A repository without commits names its branch after these words; a clone of an empty repository
    // names its upstream too ("No commits yet on main...origin/main [gone]").
    if (rest.startsWith(noCommitsYet))
        return splitBranchAndUpstream(rest.mid(noCommitsYet.size()));
    if (rest.startsWith(detached))
        return {};
    return splitBranchAndUpstream(rest);
}

QSet<QString> GitStatus::collectFoldersWithChanges(const QStringList& relativePaths)
{
    QSet<QString> folders;
    for (const auto& path : relativePaths) {
        // The folders of a path are its prefixes that end before a "/" (empty components dropped).
        QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (components.isEmpty())
            continue;
        components.removeLast();
        while (!components.isEmpty()) {
            const QString folder = components.join(QLatin1Char('/'));
            if (folders.contains(folder))
                break; // its ancestors are in the set already
            folders.insert(folder);
            components.removeLast();
        }
    }
    return folders;
}

GitStatus GitStatus::parse(const QByteArray& output, const QString& repositoryPath)
{
    GitStatus status;
    status.repositoryPath = repositoryPath;
    QList<QByteArrayView> fields;
    for (qsizetype start = 0; start < output.size();) {
        qsizetype end = output.indexOf('\0', start);
        if (end < 0)
            end = output.size();
        if (end > start)
            fields.append(QByteArrayView(output).sliced(start, end - start));
        start = end + 1;
    }

    qsizetype index = 0;
    if (!fields.isEmpty() && fields.first().startsWith("## ")) {
        const GitBranchHeader header = parseBranchHeader(LocalPath::fromBytes(fields.first().toByteArray()));
        status.branch = header.branch;
        status.upstreamBranch = header.upstreamBranch;
        status.commitsAhead = header.commitsAhead;
        status.commitsBehind = header.commitsBehind;
        index = 1;
    }

    status.changes.reserve(fields.size() - index);
    status.statesByRelativePath.reserve(fields.size() - index);
    while (index < fields.size()) {
        const QByteArrayView field = fields.at(index++);
        if (field.size() < 4)
            continue;
        const QByteArrayView code = field.first(2);
        const QByteArrayView path = field.sliced(3);
        std::optional<QString> origin;
        // The origin of a rename or copy is the next field, consumed even when the entry is then skipped.
        if (code.contains('R') || code.contains('C')) {
            if (index < fields.size())
                origin = LocalPath::fromBytes(fields.at(index).toByteArray());
            ++index;
        }
        const auto state = gitFileStateOfCode(code);
        if (!state)
            continue;
        if (path.endsWith('/')) {
            const QString folder = LocalPath::fromBytes(path.chopped(1).toByteArray());
            status.untrackedFolderPaths.append(folder);
            status.changes.append(GitChange{folder, std::nullopt, *state, true});
            continue;
        }
        const QString relative = LocalPath::fromBytes(path.toByteArray());
        status.statesByRelativePath.insert(relative, *state);
        status.changes.append(GitChange{relative, std::move(origin), *state, false});
    }

    QStringList changed = status.statesByRelativePath.keys();
    changed.append(status.untrackedFolderPaths);
    status.folderPathsWithChanges = collectFoldersWithChanges(changed);
    status.m_foldersAboveUntracked = collectFoldersWithChanges(status.untrackedFolderPaths);
    status.m_untrackedFolders =
        QSet<QString>(status.untrackedFolderPaths.cbegin(), status.untrackedFolderPaths.cend());
    return status;
}

bool operator==(const GitStatus& a, const GitStatus& b)
{
    return a.repositoryPath == b.repositoryPath && a.branch == b.branch &&
           a.upstreamBranch == b.upstreamBranch && a.commitsAhead == b.commitsAhead &&
           a.commitsBehind == b.commitsBehind && a.changes == b.changes &&
           a.statesByRelativePath == b.statesByRelativePath &&
           a.untrackedFolderPaths == b.untrackedFolderPaths &&
           a.folderPathsWithChanges == b.folderPathsWithChanges;
}

bool GitStatus::hasChanges() const
{
    return !statesByRelativePath.isEmpty() || !untrackedFolderPaths.isEmpty();
}

std::optional<GitFileState> GitStatus::fileState(const QString& path, bool isDirectory) const
{
    const qsizetype prefixLength =
        repositoryPath.endsWith(QLatin1Char('/')) ? repositoryPath.size() : repositoryPath.size() + 1;
    if (path.size() <= prefixLength || !path.startsWith(repositoryPath) ||
        (!repositoryPath.endsWith(QLatin1Char('/')) && path.at(repositoryPath.size()) != QLatin1Char('/')))
        return std::nullopt;
    const QString relative = path.mid(prefixLength);
    const auto found = statesByRelativePath.constFind(relative);
    if (found != statesByRelativePath.constEnd())
        return *found;
    if (untrackedFolderPaths.isEmpty()) {
        // Nothing untracked to look in.
    } else if (!m_untrackedFolders.isEmpty()) {
        // The item itself or one of its folders is an untracked folder: the walk down the item's folders
        // stops at the first that is neither untracked nor above an untracked folder.
        for (qsizetype slash = relative.indexOf(QLatin1Char('/'));;
             slash = relative.indexOf(QLatin1Char('/'), slash + 1)) {
            const QString folder = slash < 0 ? relative : relative.left(slash);
            if (m_untrackedFolders.contains(folder))
                return GitFileState::untracked;
            if (slash < 0 || !m_foldersAboveUntracked.contains(folder))
                break;
        }
    } else {
        for (const auto& folder : untrackedFolderPaths) {
            if (relative.startsWith(folder) &&
                (relative.size() == folder.size() || relative.at(folder.size()) == QLatin1Char('/')))
                return GitFileState::untracked;
        }
    }
    if (isDirectory && folderPathsWithChanges.contains(relative))
        return GitFileState::containsChanges;
    return std::nullopt;
}

} // namespace Pallesk
