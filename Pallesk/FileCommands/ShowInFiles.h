#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

namespace Pallesk {

// Show in Files: the desktop's file manager shows the items selected (org.freedesktop.FileManager1
// ShowItems on the session bus); without such a service, the folder holding the first item is opened.
namespace ShowInFiles {

// The file URIs of local paths (bytes percent-encoded, so names that are not UTF-8 survive).
[[nodiscard]] QStringList itemURIs(const QStringList& paths);
// The folder opened when no file manager answers.
[[nodiscard]] QString fallbackFolder(const QStringList& paths);
// Asks asynchronously; the answer (or the fallback) is handled on context's thread. Never blocks.
void show(const QStringList& paths, QObject* context);

} // namespace ShowInFiles

} // namespace Pallesk
