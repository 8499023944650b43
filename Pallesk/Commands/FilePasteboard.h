#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace Pallesk {

// File URLs on the clipboard and in drags. Local paths convert losslessly: a name's bytes that are not
// UTF-8 travel percent-encoded and come back as the same bytes.
namespace FilePasteboard {

// The file URL of a local path.
[[nodiscard]] QUrl fileURL(const QString& path);
// The local path of a file URL, without percent encoding and normalised.
[[nodiscard]] QString path(const QUrl& fileURL);
// The file URLs among the data's URLs, in their order; empty for none or no data.
[[nodiscard]] QList<QUrl> fileURLs(const QMimeData* data);
// The paths of those URLs.
[[nodiscard]] QStringList filePaths(const QMimeData* data);
// New data holding the paths as file URLs.
[[nodiscard]] QMimeData* makeData(const QStringList& paths);
// New plain-text data of text that holds local paths or names: UTF-8, with every byte of a name that is not
// UTF-8 as it is on disk (QClipboard::setText would turn each into "?", a glob in a shell).
[[nodiscard]] QMimeData* makeTextData(const QString& text);

} // namespace FilePasteboard

} // namespace Pallesk
