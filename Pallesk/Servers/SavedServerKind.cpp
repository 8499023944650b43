/*
 * Holds the default behaviour of forms and server kinds, along with static helpers that kinds can
 * call from their own overrides. The path helpers translate between an address, a path on the
 * server and a path below the web folder, and rely on ProviderPath::normalize so that texts can be
 * compared directly.
 */
#include "SavedServerKind.h"

#include "ProviderPath.h"

namespace Pallesk {

ServerFormSave ServerForm::saving(const ServerDestination&) const
{
    // Calls the virtual destination(), so its ServerFormProblem passes through to the caller.
    return {destination(), [] { return std::optional<QString>(); }};
}

QString ServerForm::webAddressHint() const
{
    return QStringLiteral("Web folder is the server folder that address shows.");
}

QString ServerForm::namePlaceholder() const
{
    return QStringLiteral("Optional — shown in the sidebar");
}

std::optional<int> SavedServerKind::matchScore(const ServerDestination&, const QUrl&) const
{
    return std::nullopt;
}

QList<std::pair<QString, QString>> SavedServerKind::secretsToForget(const ServerDestination&,
                                                                    const QList<ServerDestination>&) const
{
    return {};
}

std::optional<QString> SavedServerKind::webRelativePath(const QString& providerPath,
                                                        const std::optional<QString>& webFolderPath) const
{
    return pathInWebFolder(providerPath, webFolderPath);
}

QString SavedServerKind::providerPath(const QUrl& url, const QString& homePath) const
{
    return pathInHome(url, homePath);
}

QString SavedServerKind::pathInHome(const QUrl& url, const QString& homePath)
{
    const QString path = url.path(QUrl::FullyDecoded);
    // Only a bare "~" means the home path; "/~ann/x" matches neither test and is kept as an
    // ordinary path.
    if (path.isEmpty() || path == u"/" || path == u"/~")
        return ProviderPath::normalize(homePath);
    if (path.startsWith(QStringLiteral("/~/"))) {
        QString home = homePath;
        // Slashes are stripped on both sides of the join, so with home "/home/ann/" the path
        // "/~//docs" gives "/home/ann/docs". A home of "/" shrinks to nothing and gives "/docs".
        while (home.endsWith(u'/'))
            home.chop(1);
        QString rest = path.mid(3);
        while (rest.startsWith(u'/'))
            rest.remove(0, 1);
        return ProviderPath::normalize(home + u'/' + rest);
    }
    return ProviderPath::normalize(path);
}

std::optional<int> SavedServerKind::userScore(const std::optional<QString>& savedUser, const QUrl& url)
{
    const QString urlUser = url.userName(QUrl::FullyDecoded);
    if (urlUser.isEmpty() || !savedUser)
        return 0;
    // The comparison is case-sensitive, and a differing user rules the destination out instead of
    // lowering its score.
    return *savedUser == urlUser ? std::optional<int>(1) : std::nullopt;
}

bool SavedServerKind::portFits(const QUrl& url, int expected)
{
    // QUrl::port gives -1 when the address names no port.
    return url.port() < 0 || url.port() == expected;
}

std::optional<QString> SavedServerKind::pathInWebFolder(const QString& providerPath,
                                                        const std::optional<QString>& webFolderPath)
{
    QString folder = ProviderPath::normalize(webFolderPath.value_or(QStringLiteral("/")));
    if (providerPath == folder)
        return QString();
    // The added slash limits the prefix test to whole names: folder "/site" must not match
    // "/site2/a". The root already ends in one, and a second would match nothing.
    if (folder != u"/")
        folder += u'/';
    if (!providerPath.startsWith(folder))
        return std::nullopt;
    // Drops the folder and its slash, so "/site/a/b.html" in "/site" gives "a/b.html".
    return providerPath.mid(folder.size());
}

} // namespace Pallesk
