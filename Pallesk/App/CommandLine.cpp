/*
 * Turns the raw arguments of a launch into URL texts, checking the file system before it takes an
 * argument for a URL.
 */
#include "CommandLine.h"

#include "LocalFileUrl.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QDir>
#include <QRegularExpression>

#include <sys/stat.h>

namespace Pallesk::CommandLine {

namespace {

bool hasUrlScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(text).hasMatch();
}

bool exists(const QByteArray& path)
{
    // lstat does not follow links, so a dangling symbolic link also counts as existing.
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

} // namespace

QStringList openUrls(const QList<QByteArray>& arguments, const QString& workingFolder)
{
    QStringList urls;
    for (const auto& argument : arguments) {
        if (argument.isEmpty())
            continue;
        const QString text = LocalPath::fromBytes(argument);
        const QString absolute = text.startsWith(u'/') ? text : workingFolder + u'/' + text;
        // An existing file called a:b stays a file although its name starts like a URL.
        if (hasUrlScheme(text) && !exists(LocalPath::toBytes(absolute))) {
            urls.append(text);
            continue;
        }
        // Cleaning works on the text alone: /home/x/../a becomes /home/a.
        urls.append(LocalFileUrl::fromPath(QDir::cleanPath(absolute)).toString(QUrl::FullyEncoded));
    }
    return urls;
}

} // namespace Pallesk::CommandLine
