/*
 * Keeps templates as plain entries in one folder, with no index beside it. Listing and saving both
 * prepare the folder first, which creates and seeds it if nothing is there, and then work on what
 * the disk holds at that moment. Saving looks up a free name for each item just before copying it.
 * The folder's path is computed on each call, so an override takes effect at once.
 */
#include "TemplateStore.h"

#include "FileNaming.h"
#include "FileSortOrder.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace Pallesk::TemplateStore {

namespace {

// Returned by reference so the setter can assign to it; an empty string means no override.
QString& folderOverride()
{
    static QString path;
    return path;
}

bool existsAt(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a dangling symbolic link still counts as existing and its
    // name is not reused.
    return ::lstat(LocalPath::toBytes(path).constData(), &status) == 0;
}

void writeSeed(const QString& folder, const SeedTemplate& seed)
{
    const QString path = ProviderPath::join(folder, seed.fileName);
    // QSaveFile writes to a temporary file that takes the final name on commit, so a failed or
    // short write leaves no partial template behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(seed.contents) != seed.contents.size() ||
        !file.commit())
        return;
    // Comes after commit, when the file exists under its final path.
    if (seed.executable)
        ::chmod(LocalPath::toBytes(path).constData(), 0755);
}

} // namespace

QString folderPath()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pallesk/Templates");
}

void setFolderPathForTesting(const QString& path)
{
    folderOverride() = path;
}

const QList<SeedTemplate>& seedTemplates()
{
    static const QList<SeedTemplate> seeds = {
        {QStringLiteral("Markdown.md"), QByteArrayLiteral("# Title\n\n"), false},
        {QStringLiteral("Shell Script.sh"), QByteArrayLiteral("#!/bin/zsh\n\n"), true},
        {QStringLiteral("Web Page.html"),
         QByteArrayLiteral("<!doctype html>\n"
                           "<html lang=\"en\">\n"
                           "<head>\n"
                           "    <meta charset=\"utf-8\">\n"
                           "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "    <title>Title</title>\n"
                           "</head>\n"
                           "<body>\n"
                           "\n"
                           "</body>\n"
                           "</html>\n"),
         false},
    };
    return seeds;
}

void prepareFolder()
{
    const QString folder = folderPath();
    // The check covers the folder, not the seeds: a starter file the user deleted does not come
    // back while the folder exists.
    if (existsAt(folder))
        return;
    QDir().mkpath(folder);
    for (const auto& seed : seedTemplates())
        writeSeed(folder, seed);
}

QStringList templates()
{
    prepareFolder();
    // Listed by their bytes, so names that are not UTF-8 stay usable paths; entries starting with "." are
    // hidden.
    QStringList names;
    // If opendir fails, names stays empty and so does the result. Skipping a leading dot also
    // drops the "." and ".." entries that readdir reports.
    if (DIR* folder = ::opendir(LocalPath::toBytes(folderPath()).constData())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] != '.')
                names.append(LocalPath::fromBytes(QByteArray(entry->d_name)));
        }
        ::closedir(folder);
    }
    // readdir promises no order, hence the sort. It runs on bare names, before they are joined to
    // the folder.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
    QStringList paths;
    for (const auto& name : names)
        paths.append(ProviderPath::join(folderPath(), name));
    return paths;
}

QString uniqueTemplatePath(const QString& fileName)
{
    const QString folder = folderPath();
    // Number 1 stands for the unchanged name, so the first suffix tried is 2.
    for (qint64 number = 1;; ++number) {
        // The number goes before the last extension: "archive.tar.gz" becomes "archive.tar 2.gz".
        const QString name = number == 1 ? fileName : FileNaming::numberedName(fileName, number, true);
        const QString path = ProviderPath::join(folder, name);
        if (!existsAt(path))
            return path;
    }
}

void saveAsTemplates(const QStringList& paths)
{
    prepareFolder();
    LocalFileSystemProvider provider;
    // The free name is looked up after the previous copy has finished, so "/a/note.md" and
    // "/b/note.md" saved together become "note.md" and "note 2.md".
    for (const auto& path : paths)
        provider.copyItem(path, uniqueTemplatePath(ProviderPath::lastComponent(path)));
}

QString savedStatusText(const QStringList& paths)
{
    if (paths.size() == 1)
        return QStringLiteral("Saved “%1” as a template").arg(ProviderPath::lastComponent(paths.first()));
    return QStringLiteral("Saved %1 templates").arg(paths.size());
}

} // namespace Pallesk::TemplateStore
