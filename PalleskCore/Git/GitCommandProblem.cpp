#include "GitCommandProblem.h"

#include <optional>

namespace Pallesk {

QList<GitBlockedFile> GitCommandProblem::parseBlockedFiles(const QString& message)
{
    QList<GitBlockedFile> files;
    std::optional<GitBlockedFile::Reason> openList;
    for (const auto& line : message.split(QLatin1Char('\n'))) {
        if (openList && line.startsWith(QLatin1Char('\t'))) {
            files.append(GitBlockedFile{line.mid(1), *openList});
            continue;
        }
        // Any other line closes a list and may open the next.
        openList.reset();
        if (line.contains(QLatin1String("would be overwritten by")) ||
            line.contains(QLatin1String("would be removed by")))
            openList = line.contains(QLatin1String("untracked working tree files"))
                           ? GitBlockedFile::Reason::untrackedHere
                           : GitBlockedFile::Reason::changedHere;
    }
    return files;
}

GitCommandProblem::Kind GitCommandProblem::classifyKind(const QString& message, bool hasBlockedFiles)
{
    if (hasBlockedFiles)
        return Kind::filesInTheWay;
    if (message.contains(QLatin1String("Not possible to fast-forward")) ||
        message.contains(QLatin1String("Diverging branches")))
        return Kind::branchesHaveDiverged;
    if (message.contains(QLatin1String("[rejected]")) ||
        message.contains(QLatin1String("Updates were rejected")))
        return Kind::pushRejected;
    return Kind::other;
}

GitCommandProblem GitCommandProblem::of(const QString& message)
{
    GitCommandProblem problem;
    problem.blockedFiles = parseBlockedFiles(message);
    problem.kind = classifyKind(message, !problem.blockedFiles.isEmpty());
    return problem;
}

} // namespace Pallesk
