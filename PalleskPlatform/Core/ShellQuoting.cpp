/*
 * Quotes text and bytes through one shared template, and builds a command line from words quoted
 * that way.
 */
#include "ShellQuoting.h"

namespace Pallesk {

namespace {

template <typename Text> Text singleQuoted(Text value)
{
    // A backslash is literal inside single quotes, so the quoting closes first: a'b becomes
    // 'a'\''b'.
    value.replace(Text("'"), Text("'\\''"));
    return Text("'") + value + Text("'");
}

} // namespace

QString shellQuoted(const QString& value)
{
    return singleQuoted(value);
}

QByteArray shellQuotedBytes(const QByteArray& value)
{
    return singleQuoted(value);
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
