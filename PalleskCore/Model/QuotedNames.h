#pragma once

#include <QString>
#include <QStringList>

namespace Pallesk {

// Names as sentences quote them, in curly quotes.
namespace QuotedNames {

// “name”
[[nodiscard]] QString quoted(const QString& name);
// “a”, “b” and “c”; past limit names, the first limit ones and then " and N more".
[[nodiscard]] QString list(const QStringList& names, qsizetype limit = 10);

} // namespace QuotedNames

} // namespace Pallesk
