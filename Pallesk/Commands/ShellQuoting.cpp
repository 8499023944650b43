#include "ShellQuoting.h"

namespace Pallesk {

QString shellQuoted(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellCommandLine(const QStringList& words)
{
    QStringList quoted;
    quoted.reserve(words.size());
    for (const auto& word : words)
        quoted.append(shellQuoted(word));
    return quoted.join(QLatin1Char(' '));
}

} // namespace Pallesk
