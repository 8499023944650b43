#pragma once

#include <QByteArray>
#include <QString>

namespace Pallesk {

// Local paths are bytes on Linux. This conversion is lossless: valid UTF-8 decodes as it is and each byte
// that does not decode becomes U+DC80 + (byte - 0x80) (a lone low surrogate), which encodes back to the
// same byte. Every name can therefore be listed, opened, renamed and copied.
namespace LocalPath {

[[nodiscard]] QString fromBytes(const QByteArray& bytes);
[[nodiscard]] QByteArray toBytes(const QString& path);
// The text shown to the user: escaped bytes appear as U+FFFD.
[[nodiscard]] QString displayText(const QString& path);
// True when the text holds escaped bytes.
[[nodiscard]] bool hasEscapedBytes(const QString& path);

} // namespace LocalPath

} // namespace Pallesk
