#pragma once

#include "CustomTransfer.h"
#include "FileSystemProvider.h"
#include "PlannedArchive.h"
#include "SSHAskpassServer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace Pallesk {

// Extraction on an SFTP server: the archives of a server pane are unpacked by a script on the server itself
// (RemoteArchiveExtraction), one after another in one job, which reports the archives done (nothing inside
// one archive). ssh's login questions on the way are answered by the installed login prompter, on the
// pane's window. Built where the SFTP module is.
namespace ServerArchiveExtraction {

// The answer function for ssh's prompts of one server (its name as the user knows it, the provider's id),
// shown on the window; installed at launch by the application, absent in tests that need none.
using LoginPrompter = std::function<SSHAnswerFunction(const QString& serverName, const QString& providerID,
                                                      const QPointer<QWidget>& window)>;
[[nodiscard]] LoginPrompter& loginPrompter();

// The job for archives of the SFTP provider, into the destination folder on the same server.
[[nodiscard]] CustomTransfer job(QList<PlannedArchive> archives, const QString& destinationFolderPath,
                                 const FileSystemProviderPtr& provider, const QPointer<QWidget>& window);

} // namespace ServerArchiveExtraction

} // namespace Pallesk
