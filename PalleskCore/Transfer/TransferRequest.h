#pragma once

#include "FileSystemProvider.h"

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
};

} // namespace Pallesk
