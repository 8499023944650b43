// Transfers that fail against real servers: what stays, and what the user reads.
#include "Error.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "ProviderConformance.h"
#include "SSHTestSupport.h"
#include "TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

namespace Pallesk::Testing {

// The server's end of every session goes half-way through a folder download: the files that arrived stay.
TEST(SFTPTransferFailures, ADownloadCutByTheServerKeepsWhatArrived)
{
    const auto provider = connectAsKeyAccount();
    expectACutDownloadKeepsWhatArrived(*provider, makeServerFolder(*provider), [] { dropServerSessions(); });
}

// rclone refuses a small file's write into a folder it may not write when the file closes, with the
// generic failure code and the system's words, which name its own data folder and our temporary: the user
// reads our sentence about the item, and the server's words, with the item's own name, behind Show Details.
// Nothing is left in the folder.
TEST(SFTPTransferFailures, AnUploadIntoAReadOnlyFolderOfRcloneNamesTheItem)
{
    const auto provider = connectToRclone();
    const auto locked = makeRcloneFolder(*provider) + QStringLiteral("/locked");
    provider->createFolder(locked);
    const auto served = QFile::encodeName(rcloneSFTPServer().filePath(QStringLiteral("data")) + locked);
    ASSERT_EQ(::chmod(served.constData(), 0555), 0);
    TemporaryFolder local;
    {
        QFile report(local.filePath(QStringLiteral("report 1.txt")));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write(QByteArray(10, 'r'));
    }
    std::exception_ptr failure;
    try {
        runTransferOnThread({TransferKind::copy,
                             {local.filePath(QStringLiteral("report 1.txt"))},
                             LocalFileSystemProvider::create(),
                             locked,
                             provider});
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(errorDescription(failure),
              QStringLiteral("You don’t have permission to access “report 1.txt”."));
    const auto details = errorDetails(failure);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->contains(QStringLiteral("/report 1.txt"))) << details->toStdString();
    EXPECT_FALSE(details->contains(QStringLiteral(".pallesk-"))) << details->toStdString();
    EXPECT_TRUE(provider->contentsOfFolder(locked).isEmpty());
    ::chmod(served.constData(), 0755);
}

// A file cut on the server's disk after it was listed, while it is downloaded, and while a copy inside the
// server reads it: sshd answers end of file where the file now ends, and no copy counts as whole.
TEST(SFTPTransferFailures, AFileCutShortOnTheServerFailsItsCopy)
{
    const auto provider = connectAsKeyAccount();
    expectAShortReadFailsItsCopy(*provider, makeServerFolder(*provider),
                                 {[](const QString& path, qint64 size) {
                                      ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
                                  },
                                  true, true});
}

} // namespace Pallesk::Testing
