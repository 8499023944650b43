#pragma once

#include "FileSystemProvider.h"
#include "TransferProgress.h"

#include <QString>

#include <functional>

namespace Pallesk {

// A feature's own long operation run as a job of the transfer queue (archive extraction, audio-CD import,
// scripts on a server). The operation blocks on the job's thread, reports through the closure it is given
// (from any thread), and throws to fail; it meets cancellation through the job's current token.
struct CustomTransfer {
    using ProgressReporter = std::function<void(const TransferProgress&)>;

    QString runningVerb;
    QString finishedVerb;
    QString subject;
    QString destinationName;
    QString symbolName;
    QString destinationFolderPath;
    FileSystemProviderPtr destinationProvider;
    std::function<void(const ProgressReporter& reportProgress)> operation;
};

} // namespace Pallesk
