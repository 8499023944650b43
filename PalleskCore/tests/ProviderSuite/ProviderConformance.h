#pragma once

#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"
#include "TransferEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Pallesk::Testing {

// What a provider's test run hands the conformance suite: how to make its provider and a fresh writable
// folder for each case, and the facts in which sources legitimately differ.
struct ProviderSuiteTarget {
    std::string name;
    std::function<FileSystemProviderPtr()> makeProvider;
    // Makes a new empty folder for one case and answers its path in the provider's path space.
    std::function<QString(FileSystemProvider&)> makeTestFolder;
    // Removes that folder after the case (default: the provider's deleteItem).
    std::function<void(FileSystemProvider&, const QString&)> removeTestFolder;

    // The facts in which providers legitimately differ. Every case reads its expectation from them; a case
    // that a provider cannot serve at all is skipped with the reason.
    struct Features {
        // createFolder refuses a missing parent with notFound (object stores make any folder marker).
        bool createFolderChecksParent = true;
        // createFolder refuses an existing folder with alreadyExists.
        bool createFolderRefusesExisting = true;
        // copyItem onto an existing item replaces it (SFTP and S3 copies) instead of refusing with
        // alreadyExists.
        bool copyReplacesExistingTarget = false;
        // moveItem onto an existing item replaces it too (S3 moves are copies followed by deletions).
        bool moveReplacesExistingTarget = false;
        // Listing or walking a folder that does not exist answers nothing instead of notFound (an S3 prefix
        // that holds no key is simply empty).
        bool listsMissingFolderAsEmpty = false;
        // The walk delivers its results a listing page at a time, across folders, instead of one batch per
        // folder breadth first.
        bool searchDeliversPerPage = false;
        // copyItem reports a last progress value holding all bytes and files.
        bool reportsCopyProgress = true;
        // A cancelled writer over an existing file leaves that file as it was.
        bool keepsOriginalOnCancelledReplace = true;
        // Names may hold a line feed and bytes that are not UTF-8.
        bool allowsAnyBytesInNames = false;
        // createEmptyFile is one exclusive step on the server, so creators racing for one name never both get
        // it; without it the name is probed and then written, which leaves a window.
        bool createsFilesExclusively = false;
        // Why not, for the skip of the racing creators' case (a general reason when empty).
        std::string notExclusiveReason;
        // moveToTrash works (supportsTrash answers true).
        bool hasTrash = false;
        // Names the server refuses to store (writing one fails with a provider error and leaves nothing),
        // from the names the suite tries; s3rver, for one, cannot store providerSuiteLongName().
        QStringList refusedNames;
        // Names the server stores under a name of its own making without saying so (Pure-FTPd turns a
        // trailing space into "_"), from the names the suite tries: not tried, as nothing can tell the user's
        // item.
        QStringList renamedNames;
    } features;
};

void PrintTo(const ProviderSuiteTarget& target, std::ostream* stream);

// The longest name the suite stores: 255 bytes.
[[nodiscard]] QString providerSuiteLongName();

// GoogleTest names for instantiations: the target's name.
std::string providerSuiteTargetName(const ::testing::TestParamInfo<ProviderSuiteTarget>& info);

class ProviderConformance : public ::testing::TestWithParam<ProviderSuiteTarget> {
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] QString at(const QString& relativePath) const;
    // Creates the folder and its missing parents inside the test folder.
    void makeFolders(const QString& path);
    // Writes a whole file through the provider's writer, creating its folder where needed.
    void writeFile(const QString& path, const QByteArray& contents);
    // Reads a whole file through the provider's stream; also answers the chunk sizes.
    QByteArray readFile(const QString& path, QList<qsizetype>* chunkSizes = nullptr);
    // The names of a folder's entries, sorted.
    QStringList names(const QString& folderPath);

    FileSystemProviderPtr provider;
    QString folder;
};

// Runs the transfer engine on a thread of its own, as a queue job does, under the token (every name clash
// stops it); throws its failure.
void runTransferOnThread(const TransferRequest& request, const CancellationToken& token = {},
                         const TransferEngine::ProgressReporter& report = {});

// A folder download from the provider that the server's end cuts half-way: writes 24 files into
// serverFolder, copies the folder to this computer through the engine (paced, so the cut finds files still
// on their way) and calls cutServer once 12 files have arrived. Expects the copy to fail, not to be
// cancelled, and the files that arrived to stay, each one whole, as many as the engine counts; answers
// that number.
int expectACutDownloadKeepsWhatArrived(FileSystemProvider& provider, const QString& serverFolder,
                                       const std::function<void()>& cutServer);

// How a test makes a file on the provider's server shorter, and what the server then does.
struct ServerFileCut {
    // Cuts the server's own copy of the file at the server path to the size (on the server's disk, or by
    // storing a shorter one).
    std::function<void(const QString& serverPath, qint64 size)> cut;
    // A read of a file cut while it is read ends early with the server's end of file (sshd, vsftpd; an HTTP
    // server breaks the connection instead, which is a failure of its own).
    bool endsReadsEarly = false;
    // The provider's own copy inside the server reads the file through this computer (SFTP, FTP).
    bool copiesThroughThisComputer = false;
};

// The rule that a copy holds a file to the size it had when the copy began, against a real server: a file
// written into serverFolder is cut after the engine looked it up and before it reads it (a file that shrank
// on the server: 1 MiB cut to 300,000 bytes); where the server ends reads early, a larger one is cut while
// the engine downloads it, and while the provider's own copy reads it where that copy goes through this
// computer. Each copy fails with TransferError::readEndedEarly naming the file, its listed size and what
// arrived; nothing is left at the destination, and the file is still on the server.
void expectAShortReadFailsItsCopy(FileSystemProvider& provider, const QString& serverFolder,
                                  const ServerFileCut& cut);

// Runs work and expects a FileSystemProviderError of the kind; answers it for further checks.
FileSystemProviderError expectProviderError(const std::function<void()>& work,
                                            FileSystemProviderError::Kind kind);
// Runs work and expects a FileSystemProviderError of any kind.
void expectAnyProviderError(const std::function<void()>& work);

} // namespace Pallesk::Testing
