/*
 * Fetches files over SFTP from the test sshd into a ServerFileCache and checks what is kept and
 * what goes back. Each test writes a file through the provider, takes its item and fetches a local
 * copy. One cuts the file short during the download and expects an error and an empty cache
 * folder. The other changes the copy and waits for ServerFileEditor to upload it. The sshd serves
 * this machine's disk, so a server path can also be used as a local one.
 */
#include "ServerFileCache.h"
#include "ServerFileEditor.h"

#include "CommandsTestSupport.h"
#include "SSHTestSupport.h"
#include "TemporaryFolder.h"
#include "TransferError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>
#include <utility>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Reads chunks until the stream gives none. It goes past the cache, so it shows what the server
// holds and not the local copy.
QByteArray serverBytes(FileSystemProvider& provider, const QString& path)
{
    QByteArray bytes;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next())
        bytes += *chunk;
    return bytes;
}

} // namespace

// A file cut short on the server's disk while it is downloaded (sshd answers end of file where it now ends)
// is no copy to open: the download fails naming it and both sizes, as an opening, and the cache keeps
// nothing.
TEST(ServerFilesOverSFTPTest, AFileCutShortDuringItsDownloadOpensNothing)
{
    auto server = connectAsKeyAccount();
    const QString path = makeServerFolder(*server) + "/app.log";
    // 16 << 20 is 16,777,216 bytes, written below in 16 chunks of 1 << 20.
    const qint64 size = 16 << 20;
    {
        auto writer = server->makeSizedWriter(path, size);
        for (qint64 written = 0; written < size; written += 1 << 20)
            writer->write(QByteArray(1 << 20, 'l'));
        writer->finish();
    }
    TemporaryFolder folder;
    ServerFileCache cache(folder.filePath("cache"));
    // Taken before the cut, so the item still carries the full size that the error reports as
    // expected.
    const FileItem item = server->item(path);
    bool cut = false;
    try {
        // The first report comes with the first chunk, long before the reads reach 300,000 bytes' end.
        (void)cache.fetch(item, server, [&](qint64) {
            // std::exchange returns the old value, so only the first report cuts the file. The
            // flag also shows afterwards that a report came at all.
            if (!std::exchange(cut, true)) {
                ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 300000), 0);
            }
        });
        ADD_FAILURE() << "the cut file was kept as a whole copy";
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::openEndedEarly);
        EXPECT_EQ(error.expectedBytes(), size);
        EXPECT_LT(error.receivedBytes(), size);
        EXPECT_TRUE(
            error.description().startsWith("\u201Capp.log\u201D couldn\u2019t be opened whole: only "))
            << error.description().toStdString();
    }
    EXPECT_TRUE(cut);
    EXPECT_FALSE(cache.cachedPath(item, *server));
    const QDir copyFolder = QFileInfo(cache.localPath(item, *server)).dir();
    // Hidden files are listed too, so a partial download under a dotted name would be found.
    EXPECT_EQ(copyFolder.entryList(QDir::Files | QDir::Hidden), QStringList()) << "no partial download stays";
}

TEST(ServerFilesOverSFTPTest, AFetchedCopyIsEditedAndUploadedThroughTheSFTPWriter)
{
    auto server = connectAsKeyAccount();
    const QString path = makeServerFolder(*server) + "/notes.txt";
    {
        auto writer = server->makeWriter(path);
        writer->write("over ssh");
        writer->finish();
    }
    TemporaryFolder folder;
    ServerFileCache cache(folder.filePath("cache"));
    ServerFileEditor::Services services;
    QStringList questions;
    // Records each question and answers it at once, so an unexpected one fails the check below
    // instead of stalling the upload.
    services.ask = [&](QWidget*, const Sheets::Alert& alert, std::function<void(int)> done) {
        questions.append(alert.messageText);
        done(1);
    };
    ServerFileEditor editor(cache, std::move(services));
    int passes = 0;
    QObject::connect(&editor, &ServerFileEditor::passEnded, [&] { ++passes; });
    QObject pane;
    const FileItem item = server->item(path);
    const QString copy = cache.fetch(item, server);
    EXPECT_EQ(copy, cache.localPath(item, *server));
    // The editor has to know the copy before it changes, as the write below is what it should
    // notice.
    editor.openForEditing(copy, item, server, ServerFileEditor::Pane{&pane, {}, {}});

    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("edited over ssh");
    file.close();
    // The upload runs in its own time, so the server's bytes are read only after the editor has
    // ended a pass.
    ASSERT_TRUE(waitUntil([&] { return passes == 1; }));
    EXPECT_TRUE(questions.isEmpty()) << questions.join("; ").toStdString();
    EXPECT_EQ(serverBytes(*server, path), "edited over ssh");
    EXPECT_TRUE(editor.unsyncedCopies().isEmpty());
}
