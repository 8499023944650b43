/*
 * Reads ssh client configuration in two ways. hostAliases() walks the config file and its includes
 * itself, using parseEntries() and expandInclude() to gather plain host names. effectiveOptions()
 * leaves the evaluation to ssh -G and only parses the key and value lines it prints.
 */
#include "SSHConfig.h"

#include "LocalPath.h"
#include "SSHCommand.h"
#include "SSHLines.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <glob.h>

namespace Pallesk::SSHConfig {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString stripQuotes(QString value)
{
    while (value.startsWith(u'"'))
        value.remove(0, 1);
    while (value.endsWith(u'"'))
        value.chop(1);
    return value;
}

void collectHostAliases(const QString& path, QStringList& aliases, QSet<QString>& visited)
{
    // Ends include cycles, such as two files that include each other. The path is recorded before
    // opening, so a file that cannot be read is not tried again either.
    if (visited.contains(path))
        return;
    visited.insert(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    for (const auto& entry : parseEntries(text)) {
        if (entry.key == QStringLiteral("host")) {
            for (const auto& value : entry.values) {
                // Patterns and negations do not name one host: "Host web *.lan !db" adds only web.
                if (!value.contains(u'*') && !value.contains(u'?') && !value.startsWith(u'!'))
                    aliases.append(value);
            }
        } else if (entry.key == QStringLiteral("include")) {
            QStringList paths;
            for (const auto& value : entry.values)
                paths += expandInclude(value);
            // Recursing at the point of the include keeps aliases in reading order.
            for (const auto& included : paths)
                collectHostAliases(included, aliases, visited);
        }
    }
}

} // namespace

QString defaultPath()
{
    return QDir::homePath() + QStringLiteral("/.ssh/config");
}

std::optional<Entry> parseLine(const QString& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line.at(begin)))
        ++begin;
    while (end > begin && isBlank(line.at(end - 1)))
        --end;
    const QString trimmed = line.mid(begin, end - begin);
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return std::nullopt;
    qsizetype keyEnd = 0;
    while (keyEnd < trimmed.size() && !isBlank(trimmed.at(keyEnd)) && trimmed.at(keyEnd) != u'=')
        ++keyEnd;
    // "Port = 22" becomes key "port" with the value "22", and "Host a b" becomes "host" with "a"
    // and "b". The lower-case key is what collectHostAliases() compares with; a key alone gives an
    // entry without values.
    Entry entry{trimmed.left(keyEnd).toLower(), {}};
    qsizetype rest = keyEnd;
    while (rest < trimmed.size() && (isBlank(trimmed.at(rest)) || trimmed.at(rest) == u'='))
        ++rest;
    for (const auto& value :
         trimmed.mid(rest).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        entry.values.append(stripQuotes(value));
    return entry;
}

QList<Entry> parseEntries(const QString& text)
{
    QList<Entry> entries;
    for (const auto& line : splitLines(text)) {
        if (auto entry = parseLine(line))
            entries.append(std::move(*entry));
    }
    return entries;
}

QStringList expandInclude(const QString& value)
{
    QString pattern = expandTilde(value);
    // A relative include is taken from ~/.ssh, whatever folder the including file is in.
    if (!pattern.startsWith(u'/'))
        pattern = QDir::homePath() + QStringLiteral("/.ssh/") + pattern;
    glob_t matches{};
    QStringList paths;
    // glob reports an error code when nothing matches, so such an include simply yields an empty
    // list. Starting from a zeroed glob_t keeps globfree valid on that path too.
    if (::glob(LocalPath::toBytes(pattern).constData(), 0, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i)
            paths.append(LocalPath::fromBytes(QByteArray(matches.gl_pathv[i])));
    }
    ::globfree(&matches);
    return paths;
}

QStringList hostAliases(const QString& path)
{
    QStringList aliases;
    QSet<QString> visited;
    collectHostAliases(path, aliases, visited);
    // Keeps the first occurrence of each alias, so the order stays that of the files.
    aliases.removeDuplicates();
    return aliases;
}

QHash<QString, QString> parseEffectiveOptions(const QString& output)
{
    QHash<QString, QString> options;
    for (const auto& line : splitLines(output)) {
        qsizetype begin = 0;
        while (begin < line.size() && line.at(begin) == u' ')
            ++begin;
        // Only the first space after the key separates, so a value keeps its own spaces:
        // "identityfile /a/my key" gives "/a/my key". Lines without a space are skipped.
        const auto space = line.indexOf(u' ', begin);
        if (space < 0)
            continue;
        const QString key = line.mid(begin, space - begin);
        // The first line for a key wins; of several identityfile lines only the first is kept.
        if (!options.contains(key))
            options.insert(key, line.mid(space + 1));
    }
    return options;
}

QHash<QString, QString> effectiveOptions(const SSHDestination& destination)
{
    // The "--" ends ssh's options, so a host that starts with a dash is not read as one. The host
    // stays last because SSHCommand::output() names the last argument in its error.
    const QStringList arguments = QStringList{QStringLiteral("-G")} + destination.destinationOptions() +
                                  QStringList{QStringLiteral("--"), destination.host};
    return parseEffectiveOptions(SSHCommand::output(SSHDestination::sshExecutablePath(), arguments));
}

} // namespace Pallesk::SSHConfig
