#pragma once

#include "FileSystemProvider.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Pallesk {

enum class TransferKind { copy, move };

// A copy or move of top-level source items (processed in this order) from one provider into a folder of
// the same or another provider.
struct TransferRequest {
    TransferKind kind = TransferKind::copy;
    QStringList sourcePaths;
    FileSystemProviderPtr sourceProvider;
    QString destinationFolder;
    FileSystemProviderPtr destinationProvider;
    // The name a top-level item takes at the destination, by its source path; an item not named here keeps
    // its own (undoing a move brings an item that was kept under a numbered name back under its old one).
    QHash<QString, QString> destinationNames;
    // The sources go away once the job has ended (files received from another application into a drop
    // folder): the copy can be undone, but a redo, which would copy them again, cannot work and is not
    // offered.
    bool sourcesAreTemporary = false;
};

} // namespace Pallesk
