// The batch rename side of bench/rename.sh: plans, moves and details over generated folders, each against
// the command-line tool doing the same work (Debian's rename, exiv2). Usage: rename_bench WORK_FOLDER
#include "BatchRenamePlan.h"
#include "BenchmarkSupport.h"
#include "FileMetadataReader.h"
#include "LocalFileSystemProvider.h"
#include "RenameMoves.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace Pallesk;

namespace {

// Names are padded to five digits, so the indices run from 00000 to 09999, and the number added by
// the rename runs from 00001 to 10000, which still fits five digits.
constexpr int nameCount = 10000;
constexpr int photoCount = 2000;
// The same change in Perl for rename: find and replace, lowercase, then a number before the extension.
const char* const perlChange =
    R"(our $i; s/IMG_/Photo-/; s/^(.*)\.jpg$/lc($1).sprintf(" %05d", $i++ + 1).".jpg"/e)";

// The counterpart of perlChange: a change to one needs the same change in the other, or the two
// timings cover different work. In the Perl, IMG_00000.jpg becomes Photo-00000.jpg, then
// "photo-00000 00001.jpg".
BatchRenameRules rules()
{
    BatchRenameRules rules;
    rules.findText = QStringLiteral("IMG_");
    rules.replacementText = QStringLiteral("Photo-");
    rules.caseChange = NameCase::lowercase;
    rules.numberPosition = BatchRenameRules::NumberPosition::afterName;
    rules.digitCount = 5;
    return rules;
}

// Builds paths only and touches no file. The ascending order matters, as the numbers are handed
// out in list order.
QStringList fileNames(const QString& folder)
{
    QStringList names;
    for (int i = 0; i < nameCount; ++i)
        names.append(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
    return names;
}

// Deletes the folder with everything in it, so that files renamed by an earlier run don't linger
// beside the new ones. The files are left empty, since only their names matter.
void makeFiles(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& path : fileNames(folder)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
    }
}

// Ends the whole benchmark when the tool fails, so a broken run is never reported as a time.
// Running inside the folder lets the arguments be bare file names.
void runPeer(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // False when the tool could not be started as well as when it ran past ten minutes.
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
}

QStringList relativeNames()
{
    QStringList names;
    for (const QString& path : fileNames(QString()))
        names.append(QFileInfo(path).fileName());
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: rename_bench WORK_FOLDER\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    const QString names = work + QStringLiteral("/names");
    makeFiles(names);
    LocalFileSystemProvider local;
    QList<FileItem> items;
    for (const QString& path : fileNames(names))
        items.append(local.item(path));

    const double planOurs = Benchmarks::bestOfThree([&] {
        const auto plan = BatchRenamePlan::make(items, rules(), {}, false, {});
        if (!plan || !plan->canApply() || plan->apply(false).size() != nameCount)
            std::abort();
    });
    const double planPeer = Benchmarks::bestOfThree([&] {
        // With -n the tool only prints what it would do, so the files keep their IMG_ names for
        // the apply case.
        runPeer("rename", QStringList{"-n", perlChange} + relativeNames(), names);
    });
    Benchmarks::reportCase("plan_10k", planOurs, planPeer);

    // Planned once, outside the timing. The moves start from the IMG_ names, so the folder has to
    // be rebuilt between runs.
    const QList<FileMove> moves = BatchRenamePlan::make(items, rules(), {}, false, {})->apply(false);
    const double applyOurs = Benchmarks::bestOfThree(
        [&] {
            if (RenameMoves::perform(local, moves).error)
                std::abort();
        },
        [&] { makeFiles(names); });
    const double applyPeer =
        Benchmarks::bestOfThree([&] { runPeer("rename", QStringList{perlChange} + relativeNames(), names); },
                                [&] { makeFiles(names); });
    Benchmarks::reportCase("apply_10k", applyOurs, applyPeer);

    const QString photos = work + QStringLiteral("/photos");
    QStringList photoNames;
    QList<FileItem> photoItems;
    for (int i = 0; i < photoCount; ++i) {
        const QString name = QStringLiteral("P%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        // The work folder must already hold photo.jpg and a photos folder, as copying creates no
        // folders. Copies from an earlier launch are reused.
        if (!QFile::exists(QDir(photos).filePath(name)) &&
            !QFile::copy(work + QStringLiteral("/photo.jpg"), QDir(photos).filePath(name)))
            std::abort();
        photoNames.append(name);
        photoItems.append(local.item(QDir(photos).filePath(name)));
    }
    const double readOurs = Benchmarks::bestOfThree([&] {
        const auto read = FileMetadataReader::read(photoItems, CancellationToken());
        // The date check means that photo.jpg must carry a capture date.
        if (read.size() != photoCount || !read.cbegin()->takenAt)
            std::abort();
    });
    const double readPeer = Benchmarks::bestOfThree([&] {
        runPeer("exiv2", QStringList{"-q", "-g", "Exif.Photo.DateTimeOriginal", "pr"} + photoNames, photos);
    });
    Benchmarks::reportCase("metadata_2000", readOurs, readPeer);
    return 0;
}
