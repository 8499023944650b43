#pragma once

#include <QString>
#include <QUrl>

namespace Pallesk {

// File URLs for local paths, keeping every byte of the path: the bytes are percent-encoded as they are, so
// names that are not valid UTF-8 survive the way there and back.
namespace LocalFileUrl {

[[nodiscard]] QUrl fromPath(const QString& path);
// The local path of a file URL; empty for any other URL.
[[nodiscard]] QString toPath(const QUrl& url);

} // namespace LocalFileUrl

} // namespace Pallesk
