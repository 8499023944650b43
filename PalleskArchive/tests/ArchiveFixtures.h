#pragma once

#include "TemporaryFolder.h"

#include <QString>
#include <QStringList>

#include <functional>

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
    // A ZIP written by python3 zipfile from a script body that adds members to the open archive `z`
    // (z.writestr(name, data)); then, when ending is given, python code that rewrites its bytes `d` (a
    // bytearray of the whole file) before it is saved.
    QString pythonZip(const QString& archiveName, const QString& body, const QString& ending = {}) const;
    // Clears the encryption bit of every central-directory entry of a ZIP in place: the members' local
    // headers still say they are encrypted.
    static void hideEncryptionFlags(const QString& zipPath);
    // A tar written by python3 tarfile from a script body that adds members to the open archive `t`.
    QString pythonTar(const QString& archiveName, const QString& body) const;

    // `bsdtar -tf` of an archive as cleaned provider paths ("/docs/readme.txt"), sorted.
    [[nodiscard]] QStringList listedPaths(const QString& archivePath) const;
    // `bsdtar -xOf` of one member.
    [[nodiscard]] QByteArray memberBytes(const QString& archivePath, const QString& member) const;

    [[nodiscard]] QString treePath() const { return folder.filePath(QStringLiteral("tree")); }
    TemporaryFolder folder;
};

// Runs body on a thread of its own in a private mount namespace with a tmpfs of the options ("size=1m")
// mounted at the folder; answers false, without running body, when this process may not mount. What body
// throws is thrown here.
bool onSmallTmpfs(const QString& folder, const char* options, const std::function<void()>& body);

// Fails the test with the command's output when it does not exit 0.
void mustRun(const QString& program, const QStringList& arguments, const QString& workingDirectory = {});

} // namespace Pallesk::Testing
