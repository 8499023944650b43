#pragma once

#include "FileItem.h"
#include "FileSearchQuery.h"
#include "SearchedFileSystems.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>

namespace Pallesk {

class FileSystemProvider;

// The folder search's own walk of a local folder: depth-first from the folder, hidden entries skipped
// (nothing below a hidden folder is seen), links visited but never followed, mounts entered only as the
// rules allow, and file contents never read: each entry is tested by its name and its lstat() facts.
// Matching entries become items through the provider and reach the sink in batches at least `interval`
// apart, and the last batch (possibly empty) when the walk ends or as soon as more than `limit` matches were
// found. Runs on a worker thread; returns at once when the current job is cancelled or the sink answers
// false, without a further batch. Errors are skipped: an unreadable folder or entry is left out and the
// walk goes on.
namespace FolderScan {

using Sink = std::function<bool(QList<FileItem> batch)>;

void run(const QString& folderPath, const FileSearchQuery& query, const SearchedFileSystems::Rules& rules,
         FileSystemProvider& provider, qsizetype limit, const Sink& sink,
         std::chrono::milliseconds interval = std::chrono::milliseconds(300));

} // namespace FolderScan

} // namespace Pallesk
