#pragma once

#include "GitConflictOperation.h"
#include "GitConflictedFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// A repository stopped on conflicts: the operation, its unmerged files and, when changes that were set
// aside did not go back cleanly (stash), the newest stash entry's subject and commit. The commit is the
// entry that finishing drops; a stash made later is left alone.
struct GitConflictState {
    GitConflictOperation operation = GitConflictOperation::merge;
    QList<GitConflictedFile> files;
    std::optional<QString> stashDescription;
    std::optional<QByteArray> stashCommit;

    friend bool operator==(const GitConflictState&, const GitConflictState&) = default;
};

} // namespace Pallesk
