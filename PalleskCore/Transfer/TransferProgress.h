#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace Pallesk {

// The transfer engine's running totals, handed out as copies.
struct TransferProgress {
    // Top-level items (the source paths that were found).
    qint64 totalItems = 0;
    // Top-level items finished, skipped, or moved onto themselves.
    qint64 completedItems = 0;
    // Pre-counted bytes and files of all items; 0 when nothing was pre-counted.
    qint64 totalBytes = 0;
    qint64 completedBytes = 0;
    qint64 totalFiles = 0;
    qint64 completedFiles = 0;
    // The top-level item in work; absent once the run has ended.
    std::optional<QString> currentItemName;
    // The file being written, or the one a provider reports.
    std::optional<QString> currentFileName;
    // Final destination path of the top-level item while it arrives (a pane draws that row's progress).
    std::optional<QString> arrivingItemPath;
    qint64 arrivingItemCompletedBytes = 0;
    // Pre-counted bytes of the arriving item; 0 when it was not pre-counted.
    qint64 arrivingItemTotalBytes = 0;
    // Whether the arriving item is a folder (a pane that has not listed it yet shows it as one).
    bool arrivingItemIsFolder = false;

    // By bytes when they were pre-counted (capped at 1), else by items, else 0.
    [[nodiscard]] double fractionCompleted() const;
    // The arriving item's share done, capped at 1; absent without an arriving item of known size.
    [[nodiscard]] std::optional<double> arrivingItemFraction() const;

    friend bool operator==(const TransferProgress&, const TransferProgress&) = default;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::TransferProgress)
