#pragma once

#include "CompressionFormat.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Pallesk {

// What a new archive could not hold of the items it is made from, found before any tool runs: the tools
// leave some kinds out without a word (zip a named pipe, a device or a folder it may not read; bsdtar a
// socket) or fail with a line that does not say which item. The items are walked at every depth without
// following symbolic links (the archives store links as links).
namespace ArchiveSourceCheck {

struct Problem {
    enum class Kind { socket, namedPipe, device, unreadable, missing };

    // Relative to the items' folder: "photos/cache.sock".
    QString path;
    Kind kind;

    friend bool operator==(const Problem&, const Problem&) = default;
};

struct Result {
    // The first few problems, in the order the walk met them.
    QList<Problem> problems;
    // All of them.
    qint64 count = 0;
};

// Blocking (walks the items); never on the main thread. At most maximumKept problems are kept. Checks the
// current job's cancellation in every folder.
[[nodiscard]] Result check(const QStringList& itemNames, const QString& folderPath, CompressionFormat format,
                           qsizetype maximumKept = 3);

// The sentence that names them, for an archive of that name: "“a.sock” can’t be stored in “a.zip”:
// it’s a socket. Nothing was compressed."
[[nodiscard]] QString description(const Result& result, const QString& archiveName);

} // namespace ArchiveSourceCheck

} // namespace Pallesk
