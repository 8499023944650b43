#pragma once

#include "TemporaryFolder.h"

#include <QString>
#include <QStringList>

namespace Pallesk::Testing {

// Archives made by the real tools in a temporary folder.
class ArchiveFixtures {
public:
    ArchiveFixtures() = default;
    // Makes every folder writable again (the tree and extractions hold a 0555 folder) so that the temporary
    // folder can be removed also without root.
    ~ArchiveFixtures();
    ArchiveFixtures(const ArchiveFixtures&) = delete;
    ArchiveFixtures& operator=(const ArchiveFixtures&) = delete;

    // A small tree under "tree": docs/readme.txt, docs/guide/intro.md (0444), docs/tools (0555 folder with
    // run.sh 04755), .git/config, notes.txt, a link docs/latest -> readme.txt.
    void makeTree() const;
    // bsdtar -c -a of the tree's entries (the suffix picks format and filter); answers the archive's path.
    QString bsdtar(const QString& archiveName, const QStringList& entries = {QStringLiteral(".")}) const;
    // zip of the tree, with a password (-P) when one is given.
    QString zip(const QString& archiveName, const QString& password = {}) const;
    // 7zz of the tree with extra switches ("-p…", "-mhe=on", "-tzip", "-mem=AES256").
    QString sevenZip(const QString& archiveName, const QStringList& switches = {}) const;
    // A tar written by python3 tarfile from a script body that adds members to the open archive `t`.
    QString pythonTar(const QString& archiveName, const QString& body) const;

    // `bsdtar -tf` of an archive as cleaned provider paths ("/docs/readme.txt"), sorted.
    [[nodiscard]] QStringList listedPaths(const QString& archivePath) const;
    // `bsdtar -xOf` of one member.
    [[nodiscard]] QByteArray memberBytes(const QString& archivePath, const QString& member) const;

    [[nodiscard]] QString treePath() const { return folder.filePath(QStringLiteral("tree")); }
    TemporaryFolder folder;
};

// Fails the test with the command's output when it does not exit 0.
void mustRun(const QString& program, const QStringList& arguments, const QString& workingDirectory = {});

} // namespace Pallesk::Testing
