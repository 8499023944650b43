#pragma once

#include <QHashFunctions>
#include <QString>

namespace Pallesk {

// A file that kept a pull or merge from running, as git named it (relative to the work tree's top folder).
struct GitBlockedFile {
    enum class Reason {
        // It has changes here that the command would overwrite or remove.
        changedHere,
        // It is untracked here and the command would overwrite or remove it.
        untrackedHere,
    };

    QString relativePath;
    Reason reason = Reason::changedHere;

    friend bool operator==(const GitBlockedFile&, const GitBlockedFile&) = default;
};

inline size_t qHash(const GitBlockedFile& file, size_t seed = 0) noexcept
{
    return qHashMulti(seed, file.relativePath, static_cast<int>(file.reason));
}

} // namespace Pallesk
