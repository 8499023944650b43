#pragma once

#include "GitFileState.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace Pallesk {

// One entry of a work tree's status: a changed item, relative to the work tree's top folder ("/" between
// components, no leading "/"; the lossless form of git's bytes, see LocalPath).
struct GitChange {
    QString relativePath;
    // The path a renamed or copied item came from.
    std::optional<QString> originalRelativePath;
    GitFileState state = GitFileState::modified;
    // An untracked folder that git reports as a whole (its path without the final "/").
    bool isFolder = false;

    friend bool operator==(const GitChange&, const GitChange&) = default;
};

inline size_t qHash(const GitChange& change, size_t seed = 0) noexcept
{
    return qHashMulti(seed, change.relativePath, change.originalRelativePath.value_or(QString()),
                      change.originalRelativePath.has_value(), change.state, change.isFolder);
}

} // namespace Pallesk
