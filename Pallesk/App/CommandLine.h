#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Pallesk {

// The arguments of a `pallesk` launch, as URL texts to hand to the running application: an argument with a
// URL scheme that is not an existing local item is taken as written; anything else is a local path,
// relative to the working folder, made into a file URL (every byte kept).
namespace CommandLine {

[[nodiscard]] QStringList openUrls(const QList<QByteArray>& arguments, const QString& workingFolder);

} // namespace CommandLine

} // namespace Pallesk
