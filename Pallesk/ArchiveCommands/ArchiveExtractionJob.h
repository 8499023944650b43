#pragma once

#include "CustomTransfer.h"
#include "FileSystemProvider.h"
#include "PlannedArchive.h"

#include <QList>
#include <QString>

#include <functional>

namespace Pallesk {

// The transfer-queue job of one Extract command: every planned archive in order into one folder, reporting
// the archives done and the bytes of the archives read ("100 of 400 bytes, 1 of 2 items" after the first of
// a 100- and a 300-byte archive). An error ends the job; the archives before it stay extracted. The job
// cannot pause; cancelling it stops the archive being unpacked and leaves nothing of it behind.
namespace ArchiveExtractionJob {

// Unpacks one archive, blocking, calling the progress with the fraction done (not clamped).
using ExtractOne =
    std::function<void(const PlannedArchive& archive, const std::function<void(double fraction)>& progress)>;

// "“a.zip”" for one archive, "3 archives" for several.
[[nodiscard]] QString subject(const QList<PlannedArchive>& archives);

// Runs the archives through extractOne with the job's reports; throws what extractOne throws.
void run(const QList<PlannedArchive>& archives, const ExtractOne& extractOne,
         const CustomTransfer::ProgressReporter& report);

// The job's texts and symbol, the destination and its provider, and an operation running extractOne over
// the archives. The passwords are dropped once the operation has ended.
[[nodiscard]] CustomTransfer make(QList<PlannedArchive> archives, const QString& destinationFolderPath,
                                  const QString& destinationName, FileSystemProviderPtr destinationProvider,
                                  ExtractOne extractOne);

// The job for archives of this computer: each through the archive module into the destination folder.
[[nodiscard]] CustomTransfer local(QList<PlannedArchive> archives, const QString& destinationFolderPath);

} // namespace ArchiveExtractionJob

} // namespace Pallesk
