#pragma once

#include "BandwidthLimiter.h"
#include "DirectoryTestProvider.h"
#include "TransferEngine.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Pallesk::Testing {

// Everything one engine run reported.
struct EngineRun {
    std::exception_ptr error;
    QList<FileMove> moves;
    QList<TransferProgress> reports;
    QList<TransferConflict> conflicts;
    // The engine's count of the files at the destination.
    qint64 arrivedFiles = 0;

    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool wasCancelled() const;
};

// Options of one run: answers to clashes in order (the last one repeats), limiters, gate, clock, and a hook
// that sees each report (on the run's thread) and may pause or cancel.
struct EngineOptions {
    QList<ConflictResolution> answers{ConflictResolution::stop};
    QList<std::shared_ptr<BandwidthLimiter>> limiters;
    std::shared_ptr<TransferPauseGate> gate = std::make_shared<TransferPauseGate>();
    std::shared_ptr<MonotonicClock> clock = MonotonicClock::system();
    std::function<void(const TransferProgress&)> onReport;
    CancellationToken token;
    // How many listed items the pre-count keeps for the copy's walk (the engine's own budget unless set).
    std::optional<qsizetype> listingBudget;
};

// Runs the engine on the calling thread, under options.token.
EngineRun runEngine(const TransferRequest& request, const EngineOptions& options = {});

TransferRequest makeRequest(TransferKind kind, const QStringList& sources,
                            FileSystemProviderPtr sourceProvider, const QString& destinationFolder,
                            FileSystemProviderPtr destinationProvider);

// Local file helpers for fixtures.
QByteArray readLocalFile(const QString& path);
void writeLocalFile(const QString& path, const QByteArray& contents);
// Names in a local folder, sorted, hidden ones included.
QStringList localNames(const QString& folder);
// Checks that every file below copyFolder equals the file at the same place below sourceFolder (no partial
// or hidden file is left); answers how many files there are.
qint64 expectCompleteCopies(const QString& sourceFolder, const QString& copyFolder);
// Bytes that differ from position to position, so that misplaced chunks show.
QByteArray patternBytes(qint64 size, int seed = 0);

} // namespace Pallesk::Testing
