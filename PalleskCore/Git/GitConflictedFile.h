#pragma once

#include "GitConflictOperation.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

namespace Pallesk {

// A file left unmerged, and which of the two sides still has a version of it (a side without one deleted it).
struct GitConflictedFile {
    // Relative to the work tree's top folder, the lossless text form of git's bytes.
    QString relativePath;
    bool hasYourVersion = false;
    bool hasIncomingVersion = false;

    // One file per path of git ls-files --unmerged -z (records of mode, object, stage, a tab and the path),
    // in the order each path first appears; the operation decides which stage is whose. Never fails: a record
    // without a tab or a numeric stage is skipped.
    [[nodiscard]] static QList<GitConflictedFile> parseUnmergedFiles(const QByteArray& output,
                                                                     GitConflictOperation operation);
    // True when the file's bytes hold an opening line ("<<<<<<< " at its start, or exactly seven "<") and a
    // closing line (the same with ">"), anywhere and in any order. Bytes, so a file in any 8-bit encoding is
    // read; UTF-16 with a byte order mark is converted first.
    [[nodiscard]] static bool hasConflictMarkers(const QByteArray& contents);

    friend bool operator==(const GitConflictedFile&, const GitConflictedFile&) = default;
};

inline size_t qHash(const GitConflictedFile& file, size_t seed = 0) noexcept
{
    return qHashMulti(seed, file.relativePath, file.hasYourVersion, file.hasIncomingVersion);
}

} // namespace Pallesk
