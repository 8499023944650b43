/*
 * Builds test archives by running command-line tools and Python scripts over a small tree, and
 * reads archives back with bsdtar for expected values. makeTree has to run before bsdtar, zip or
 * sevenZip, which work inside that tree, while the Python builders need only the temporary folder.
 * Archives are written beside the tree, not in it, so they never pack themselves. Builders go
 * through mustRun and report failures to the test; the two readers do not check how bsdtar ended.
 */
#include "ArchiveFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <exception>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace Pallesk::Testing {

// The ASSERT macros return from this function only. The test is marked failed, but the caller goes
// on, so a builder still answers its path when the tool failed.
void mustRun(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    QProcess process;
    // Merging puts the tool's error output into readAll(), and so into the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAll().toStdString();
}

bool onSmallTmpfs(const QString& folder, const char* options, const std::function<void()>& body)
{
    bool mounted = false;
    std::exception_ptr failure;
    // unshare moves only the calling thread into the new mount namespace, so the rest of the
    // process never sees the tmpfs. The namespace, and the mount with it, goes away once no thread
    // is left in it.
    std::thread worker([&] {
        // The order matters: first the private namespace, then the recursive MS_PRIVATE, without
        // which a mount under a shared root would spread back to the host, and only then the
        // tmpfs.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) != 0)
            return;
        mounted = true;
        try {
            body();
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is carried
            // over and rethrown after the join.
            failure = std::current_exception();
        }
    });
    // mounted and failure are written by the worker without a lock; they may be read only after
    // this.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return mounted;
}

ArchiveFixtures::~ArchiveFixtures()
{
    // The destructor body runs before the folder member is destroyed, so the path still exists
    // here. Capital X gives execute permission to folders without making plain files executable.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+rwX"), folder.path()});
}

void ArchiveFixtures::makeTree() const
{
    folder.write(QStringLiteral("tree/docs/readme.txt"), "Read me first.\n");
    folder.write(QStringLiteral("tree/docs/guide/intro.md"), QByteArray(300000, 'i'));
    folder.write(QStringLiteral("tree/docs/tools/run.sh"), "#!/bin/sh\necho run\n");
    folder.write(QStringLiteral("tree/.git/config"), "[core]\n");
    folder.write(QStringLiteral("tree/notes.txt"), "notes\n");
    // Modes are set after all the writes: with docs/tools already 0555, creating run.sh in it
    // would fail without root. The link's target is relative, so it resolves within docs.
    const QString tree = treePath();
    ::chmod(QFile::encodeName(tree + QStringLiteral("/docs/guide/intro.md")).constData(), 0444);
    ::chmod(QFile::encodeName(tree + QStringLiteral("/docs/tools/run.sh")).constData(), 04755);
    ::chmod(QFile::encodeName(tree + QStringLiteral("/docs/tools")).constData(), 0555);
    ::symlink("readme.txt", QFile::encodeName(tree + QStringLiteral("/docs/latest")).constData());
}

QString ArchiveFixtures::bsdtar(const QString& archiveName, const QStringList& entries) const
{
    const QString path = folder.filePath(archiveName);
    // The default entry "." makes bsdtar store names that begin with "./", such as "./notes.txt".
    mustRun(QStringLiteral("bsdtar"),
            QStringList{QStringLiteral("-c"), QStringLiteral("-a"), QStringLiteral("-f"), path} + entries,
            treePath());
    return path;
}

QString ArchiveFixtures::zip(const QString& archiveName, const QString& password) const
{
    const QString path = folder.filePath(archiveName);
    // -y stores docs/latest as a link; without it zip would follow the link and store a second
    // copy of readme.txt.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y")};
    if (!password.isEmpty())
        arguments << QStringLiteral("-P") << password;
    arguments << path << QStringLiteral(".");
    mustRun(QStringLiteral("zip"), arguments, treePath());
    return path;
}

QString ArchiveFixtures::sevenZip(const QString& archiveName, const QStringList& switches) const
{
    const QString path = folder.filePath(archiveName);
    mustRun(QStringLiteral("7zz"),
            QStringList{QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-bso0")} + switches +
                QStringList{path, QStringLiteral(".")},
            treePath());
    return path;
}

// body lands inside the with block, so its lines need four spaces of indentation, and an empty
// body is a Python syntax error. add takes the size from data for regular files only; other kinds
// get size 0 and no content. The fixed mtime keeps the entries' times the same between runs.
QString ArchiveFixtures::pythonTar(const QString& archiveName, const QString& body) const
{
    const QString path = folder.filePath(archiveName);
    const QString script =
        QStringLiteral("import io, tarfile, sys\n"
                       "def add(t, name, data=b'', mode=0o644, kind=tarfile.REGTYPE, link=''):\n"
                       "    info = tarfile.TarInfo(name)\n"
                       "    info.type = kind\n"
                       "    info.mode = mode\n"
                       "    info.linkname = link\n"
                       "    info.size = len(data) if kind == tarfile.REGTYPE else 0\n"
                       "    info.mtime = 1700000000\n"
                       "    t.addfile(info, io.BytesIO(data) if kind == tarfile.REGTYPE else None)\n"
                       "with tarfile.open(sys.argv[1], 'w') as t:\n") +
        body;
    mustRun(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    return path;
}

// body is indented into the with block, but ending stands at the top level. It runs after the
// block has closed the archive, so the central directory is already in d. An empty ending writes
// the same bytes back.
QString ArchiveFixtures::pythonZip(const QString& archiveName, const QString& body,
                                   const QString& ending) const
{
    const QString path = folder.filePath(archiveName);
    const QString script = QStringLiteral("import struct, sys, zipfile\n"
                                          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n") +
                           body + QStringLiteral("\nd = bytearray(open(sys.argv[1], 'rb').read())\n") +
                           ending + QStringLiteral("\nopen(sys.argv[1], 'wb').write(d)\n");
    mustRun(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    return path;
}

void ArchiveFixtures::hideEncryptionFlags(const QString& zipPath)
{
    // PK\x01\x02 starts a central-directory entry, whose flags are the 16-bit little-endian field
    // at offset 8, with bit 0 for encryption: 0x0009 becomes 0x0008. The search goes over raw
    // bytes, so the signature must not occur inside member data.
    const QString script =
        QStringLiteral("import struct, sys\n"
                       "d = bytearray(open(sys.argv[1], 'rb').read())\n"
                       "i = d.find(b'PK\\x01\\x02')\n"
                       "while i >= 0:\n"
                       "    struct.pack_into('<H', d, i + 8, struct.unpack_from('<H', d, i + 8)[0] & ~1)\n"
                       "    i = d.find(b'PK\\x01\\x02', i + 4)\n"
                       "open(sys.argv[1], 'wb').write(d)\n");
    mustRun(QStringLiteral("python3"), {QStringLiteral("-c"), script, zipPath});
}

QStringList ArchiveFixtures::listedPaths(const QString& archivePath) const
{
    QProcess process;
    process.start(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archivePath});
    process.waitForFinished(120000);
    QStringList paths;
    for (const auto& line :
         QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // "./docs/guide/" becomes "/docs/guide": dropping empty and "." pieces removes the prefix
        // and the trailing slash. The root entry "./" leaves no pieces and is skipped.
        QStringList pieces;
        for (const auto& piece : line.split(u'/', Qt::SkipEmptyParts)) {
            if (piece != u".")
                pieces.append(piece);
        }
        if (!pieces.isEmpty())
            paths.append(u'/' + pieces.join(u'/'));
    }
    paths.sort();
    paths.removeDuplicates();
    return paths;
}

// Only standard output is taken, so messages from bsdtar never mix with the bytes. An unknown
// member gives an empty array, the same as an empty file. bsdtar treats member as a pattern, so
// wildcard characters in it are not literal.
QByteArray ArchiveFixtures::memberBytes(const QString& archivePath, const QString& member) const
{
    QProcess process;
    process.start(QStringLiteral("bsdtar"), {QStringLiteral("-xOf"), archivePath, member});
    process.waitForFinished(120000);
    return process.readAllStandardOutput();
}

} // namespace Pallesk::Testing
