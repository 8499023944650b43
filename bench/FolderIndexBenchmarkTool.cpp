// The folder index's side of bench/index.sh: one operation per run, so that the script can time it and
// measure its peak memory against find, getfattr and plocate doing the same work.
//
//   folder_index_bench attribute-name                (the tag attribute's name, for getfattr)
//   folder_index_bench make-tree ROOT FOLDERS FILES TAGGED
//   folder_index_bench build ROOT CACHE             (one crawl of ROOT, saved in CACHE)
//   folder_index_bench query CACHE ROOT WORD...     (loads the saved index, prints the folders found)

#include "FileTags.h"
#include "FolderIndex.h"
#include "FolderIndexFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace Pallesk;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: folder_index_bench attribute-name | make-tree ROOT FOLDERS FILES TAGGED | "
                         "build ROOT CACHE | query CACHE ROOT WORD...\n");
    return 2;
}

// FOLDERS folders in a tree of ten per level holding FILES files spread over them, the first TAGGED files
// tagged "Work".
int makeTree(const QString& root, int folders, int files, int tagged)
{
    QStringList paths;
    for (int index = 0; index < folders; ++index) {
        const QString parent = index < 10 ? root : paths.at(index / 10 - 1);
        paths.append(parent + QStringLiteral("/Folder %1 project").arg(index));
        if (!QDir().mkdir(paths.last()))
            return 1;
    }
    for (int index = 0; index < files; ++index) {
        QFile file(paths.at(index % folders) + QStringLiteral("/file %1.txt").arg(index));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.close();
        if (index < tagged)
            FileTags::setTags({QStringLiteral("Work")}, file.fileName());
    }
    return 0;
}

int build(const QString& root, const QString& cache)
{
    FolderIndex::Options options;
    options.roots = QStringList{root};
    options.cacheFolder = cache;
    FolderIndex index(options);
    QObject::connect(&index, &FolderIndex::crawlFinished, qApp, &QCoreApplication::quit);
    index.crawl();
    return QCoreApplication::exec();
}

int query(const QString& cache, const QString& root, const QStringList& words)
{
    const auto saved = FolderIndexFile::load(cache + QStringLiteral("/Pallesk/Folder Index"));
    if (!saved || saved->roots != QStringList{root})
        return 1;
    FolderIndexContents contents;
    contents.replace(saved->records);
    for (const auto& path : contents.folders(words, std::numeric_limits<qsizetype>::max()))
        std::printf("%s\n", qPrintable(path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("attribute-name")) {
        std::printf("%s\n", qPrintable(FileTags::attributeName()));
        return 0;
    }
    if (arguments.value(0) == QLatin1String("make-tree") && arguments.size() == 5)
        return makeTree(arguments.at(1), arguments.at(2).toInt(), arguments.at(3).toInt(),
                        arguments.at(4).toInt());
    if (arguments.value(0) == QLatin1String("build") && arguments.size() == 3)
        return build(arguments.at(1), arguments.at(2));
    if (arguments.value(0) == QLatin1String("query") && arguments.size() >= 4)
        return query(arguments.at(1), arguments.at(2), arguments.mid(3));
    return usage();
}
