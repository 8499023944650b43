#pragma once

#include "CustomTransfer.h"
#include "FileSystemProvider.h"
#include "PlannedArchive.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace Pallesk {

// Extraction on an SFTP server: the archives of a server pane are unpacked by a script on the server itself
// (RemoteArchiveExtraction), one after another in one job, which reports the archives done (nothing inside
// one archive). ssh's login questions on the way are answered by the installed login prompter
// (SSHLoginPrompts), on the pane's window. Built where the SFTP module is.
namespace ServerArchiveExtraction {

// The job for archives of the SFTP provider, into the destination folder on the same server.
[[nodiscard]] CustomTransfer job(QList<PlannedArchive> archives, const QString& destinationFolderPath,
                                 const FileSystemProviderPtr& provider, const QPointer<QWidget>& window);

} // namespace ServerArchiveExtraction

} // namespace Pallesk
