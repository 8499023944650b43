#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Pallesk {

// One value as a single-quoted sh word: each single quote inside becomes quote, backslash, quote, quote;
// the empty value becomes ''. Every word of a command line or script that the program writes goes through it.
[[nodiscard]] QString shellQuoted(const QString& value);
// The same for bytes: names that are not UTF-8, typed into a shell as they are on disk.
[[nodiscard]] QByteArray shellQuotedBytes(const QByteArray& value);

// The words quoted one by one and joined with single spaces.
[[nodiscard]] QString shellCommandLine(const QStringList& words);

} // namespace Pallesk
