// The S3 provider against s3rver: browsing, streams, server-side copies and deletion.
#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "HttpError.h"
#include "LeftTemporaryStore.h"
#include "LocalFileSystemProvider.h"
#include "PartialCopyError.h"
#include "ProviderConformance.h"
#include "S3Error.h"
#include "S3TestConnection.h"
#include "TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <signal.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// One s3rver process serves most cases of this file, so what a case stores and logs is still there
// for the next one. Cases therefore work under names from uniqueBucketName, and read the log from
// an offset or look for names of their own.
const TestServerEnvironment* const s3rver =
    addTestServerEnvironment("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=data b1 b2"}});

constexpr qint64 mebibyte = 1024 * 1024;

// Bytes that can be worked out again from size and seed, so no fixture file is needed. i * 13
// alone would repeat every 256 bytes; i / 65536 adds one more for each 64 KiB, so neighbouring 64
// KiB blocks differ. With seed 0, byte 0 is 0 and byte 65536 is 1.
QByteArray pattern(qint64 size, int seed = 0)
{
    // The loop below sets each byte, so filling the array first would be wasted work.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 65536 + seed) & 0xff);
    return bytes;
}

// Hands the contents to a writer in pieces of chunk bytes. Empty contents skip the loop, and
// finish() alone then makes an object of zero bytes. finish() has to come last: it is what
// completes the object.
void write(FileSystemProvider& provider, const QString& path, const QByteArray& contents,
           qint64 chunk = mebibyte)
{
    auto writer = provider.makeWriter(path);
    // mid() stops at the end of the array, so the last piece may be shorter: 16 MiB + 1 bytes in
    // pieces of 3 MiB + 7 make five full writes and one of 1,048,542 bytes.
    for (qint64 offset = 0; offset < contents.size(); offset += chunk)
        writer->write(contents.mid(offset, chunk));
    writer->finish();
}

// Gathers the whole object in memory. An error from the stream passes through to the caller, and
// the bytes read so far are dropped.
QByteArray read(FileSystemProvider& provider, const QString& path)
{
    QByteArray contents;
    auto stream = provider.readContents(path);
    // The loop ends when next() returns nothing, which is not the same as a chunk without bytes.
    while (auto chunk = stream->next())
        contents.append(*chunk);
    return contents;
}

// Sorted, so that comparisons don't depend on the order a listing or search gives. Duplicates stay
// in, so an item listed twice makes an exact comparison fail.
QStringList paths(const QList<FileItem>& items)
{
    QStringList result;
    for (const auto& item : items)
        result.append(item.path);
    result.sort();
    return result;
}

// Reads the file anew on each call. Its size() counts characters of the decoded text, and such a
// size is what the from parameter of serverLogHolding expects.
QString serverLog()
{
    // If the file can't be opened, readAll() gives nothing and the log counts as empty.
    QFile file(s3rver->server().filePath("server.log"));
    (void)file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// s3rver writes a request's line once its answer went out, so a client can be done before the line is
// there: the log from an offset once it holds the text count times (up to 30 s; then as it is).
QString serverLogHolding(const QString& text, qsizetype count = 1, qsizetype from = 0)
{
    QString log;
    for (int attempt = 0; attempt < 3000; ++attempt) {
        // The file is read again on each attempt and cut at from, so lines written before that
        // offset don't count towards the text looked for.
        log = serverLog().mid(from);
        // count is a lower bound. A caller that needs an exact number counts again in the text
        // returned.
        if (log.count(text) >= count)
            break;
        QThread::msleep(10);
    }
    return log;
}

// A folder of its own in bucket data for each case.
QString caseFolder()
{
    // This builds a path and sends nothing. A case that needs the folder itself creates it or
    // writes a key below it.
    return QStringLiteral("/data/") + uniqueBucketName(QStringLiteral("case"));
}

} // namespace

// Goes from the bucket list down to one object: the root, a folder longer than one listing page, a
// folder that is a marker alone, and a file's details.
TEST(S3rverProvider, BrowsingListsBucketsWholeFoldersAndLooksItemsUp)
{
    const auto provider = connectToLoopback(s3rver->server().port());
    // The entries of the root are buckets, so a file can't be put there; inside a bucket it can.
    EXPECT_TRUE(provider->forbidsFiles("/"));
    EXPECT_FALSE(provider->forbidsFiles("/data"));
    const QStringList buckets = paths(provider->contentsOfFolder("/"));
    // The shared server may hold further buckets, so the test asks for the two it knows and
    // doesn't compare the whole list.
    EXPECT_TRUE(buckets.contains("/data") && buckets.contains("/b1")) << buckets.join(' ').toStdString();

    const QString folder = caseFolder();
    // S3 lists at most 1000 keys a page, so 1500 need a second page, asked for with a continuation
    // token. The numbers are padded to four digits, 7 as 0007.
    for (int i = 0; i < 1500; ++i)
        write(*provider, folder + QStringLiteral("/many/%1").arg(i, 4, 10, QLatin1Char('0')), {});
    EXPECT_EQ(provider->contentsOfFolder(folder + "/many").size(), 1500);
    EXPECT_GE(serverLogHolding("continuation-token=").count("continuation-token="), 1);

    provider->createFolder(folder + "/marker-only");
    const FileItem marker = provider->item(folder + "/marker-only");
    EXPECT_TRUE(marker.isDirectory);
    // The marker's own key is listed under the folder's prefix as well, and must not show up as a
    // child of the folder.
    EXPECT_TRUE(provider->contentsOfFolder(folder + "/marker-only").isEmpty());

    write(*provider, folder + "/note.txt", "hello");
    const FileDetails details = provider->details(folder + "/note.txt");
    EXPECT_EQ(details.item.sizeInBytes, 5);
    // modifiedAt may be empty. ASSERT ends the case here, before the next line reads through it.
    ASSERT_TRUE(details.item.modifiedAt);
    // Five minutes either way leave room for a slow run, while a date read in the wrong time zone
    // would still be off by more.
    EXPECT_LT(std::abs(details.item.modifiedAt->secsTo(QDateTime::currentDateTimeUtc())), 300);
    EXPECT_EQ(details.item.contentType, "text/plain");
    // The count is asserted first because the next lines index into the list.
    ASSERT_EQ(details.additionalAttributes.size(), 3);
    EXPECT_EQ(details.additionalAttributes[0].value, "Standard");
    EXPECT_EQ(details.additionalAttributes[2].value, "5d41402abc4b2a76b9719d911017c592"); // MD5 of hello
    EXPECT_EQ(provider->contentType(folder + "/note.txt"), "text/plain");
    // A key that doesn't exist gives an empty answer here, not an exception.
    EXPECT_FALSE(provider->contentType(folder + "/nothing"));
}

// Connecting fails when the account lists no buckets, and also when the bucket named doesn't
// exist. With an existing bucket named, that bucket becomes the root.
TEST(S3rverProvider, AnAccountWithoutBucketsDoesNotConnectUnlessABucketIsNamed)
{
    // Started without the bucket variable the shared server gets, so its bucket list is empty.
    const auto empty = TestServer::start("s3rver");
    try {
        (void)connectToLoopback(empty->port());
        FAIL() << "connected";
    } catch (const S3Error& error) {
        EXPECT_EQ(error.kind(), S3Error::Kind::noBucketsVisible);
        EXPECT_EQ(error.description(), QStringLiteral("This access key doesn’t show any buckets."));
    }
    EXPECT_THROW((void)connectToLoopback(empty->port(), QStringLiteral("absent")), S3Error);
    const auto pinned = connectToLoopback(s3rver->server().port(), QStringLiteral("data"));
    EXPECT_EQ(pinned->rootPath(), "/data");
    // With a bucket named, the root stands for that bucket and no longer for the list of buckets,
    // so files may go there.
    EXPECT_FALSE(pinned->forbidsFiles("/"));
}

// S3 stores keys, not folders, so the search has to work folders out. Here x has a marker, while y
// exists just as a part of the key of z.txt; both must be found.
TEST(S3rverProvider, SearchDerivesFoldersFromKeysAndSkipsHiddenOnes)
{
    const auto provider = connectToLoopback(s3rver->server().port());
    const QString folder = caseFolder();
    provider->createFolder(folder + "/a");
    provider->createFolder(folder + "/a/x");
    write(*provider, folder + "/a/x/y/z.txt", "z");
    write(*provider, folder + "/a/.git/config", "c");
    write(*provider, folder + "/a/b.txt", "b");

    QList<FileItem> found;
    auto stream = provider->searchItems(folder + "/a");
    while (auto batch = stream->next())
        found += *batch;
    // The exact list also shows that x comes once, though a marker and a longer key both name it,
    // that the searched folder is not its own result, and that .git is missing together with the
    // file below it.
    EXPECT_EQ(paths(found), (QStringList{folder + "/a/b.txt", folder + "/a/x", folder + "/a/x/y",
                                         folder + "/a/x/y/z.txt"}));
}

// Writes and reads back sizes on both sides of the 16 MiB part size, together with the empty
// object, a single byte and an upload of several parts.
TEST(S3rverProvider, StreamsRoundTripAcrossPartBoundaries)
{
    const auto provider = connectToLoopback(s3rver->server().port());
    const QString folder = caseFolder();
    for (const qint64 size :
         {qint64(0), qint64(1), 16 * mebibyte - 1, 16 * mebibyte, 16 * mebibyte + 1, 40 * mebibyte}) {
        SCOPED_TRACE(size);
        // The seed depends on the size, so the objects don't simply begin with the same bytes.
        const QByteArray contents = pattern(size, int(size % 251));
        const QString path = folder + QStringLiteral("/size-%1.bin").arg(size);
        // The piece size doesn't divide the part size, so a write runs across a part's end: the
        // sixth piece starts at 15 MiB + 35 bytes and reaches past 16 MiB.
        write(*provider, path, contents, 3 * mebibyte + 7);
        EXPECT_EQ(read(*provider, path), contents);
    }
    // 40 MiB goes up in three parts. (s3rver's log lines lose their first characters.)
    static const QRegularExpression partNumbers(QStringLiteral("size-41943040\\.bin\\?partNumber=(\\d)"));
    QStringList numbers;
    // 41943040 is 40 MiB in bytes, and its parts are 16, 16 and 8 MiB. The log is read once it
    // holds three such requests.
    for (const auto& match : partNumbers.globalMatch(serverLogHolding("size-41943040.bin?partNumber=", 3)))
        numbers.append(match.captured(1));
    numbers.sort(); // the parts go up side by side
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
}

// A writer told the size in advance can enlarge its parts to stay within the part count; one
// without a size can't know that it should.
TEST(S3rverProvider, SizedWritersChooseLargerPartsUnderALowPartCount)
{
    S3Limits limits;
    limits.maximumPartCount = 2;
    const auto provider = connectToLoopback(s3rver->server().port(), std::nullopt, limits);
    const QString path = caseFolder() + "/forty.bin";
    const QByteArray contents = pattern(40 * mebibyte);
    // 40 MiB in parts of 16 MiB would take three. With at most two allowed, a part has to hold 20
    // MiB or more.
    auto writer = provider->makeSizedWriter(path, contents.size());
    writer->write(contents);
    writer->finish();
    EXPECT_EQ(read(*provider, path), contents);
    // The name alone is searched for, without the folder before it, because the log's lines lose
    // their first characters.
    EXPECT_EQ(serverLogHolding("forty.bin?partNumber=", 2).count("forty.bin?partNumber="), 2);

    // Without a size the writer keeps its parts and stops clearly past the count.
    auto unsized = provider->makeWriter(caseFolder() + "/too-many.bin");
    try {
        // Two parts of 16 MiB end at 32 MiB, so this needs more than the count allows. The refusal
        // may come from write() or from finish(), and the try block takes both.
        unsized->write(pattern(48 * mebibyte + 1));
        unsized->finish();
        FAIL() << "a third part was accepted";
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::operationFailed);
    }
    // The failed upload is ended explicitly, so that its parts aren't left on the shared server.
    unsized->cancel();
    // 6 TiB in two parts would mean 3 TiB each, far above the 5 GiB S3 takes as one part. The
    // refusal comes when the writer is made, before a byte is handed over.
    EXPECT_THROW((void)provider->makeSizedWriter(caseFolder() + "/huge", 6 * 1024LL * 1024 * 1024 * 1024),
                 FileSystemProviderError);
}

TEST(S3rverProvider, FolderCopiesReportProgressAndLargeObjectsStream)
{
    S3Limits limits;
    // Both limits go down to 1 MiB, so that an object of 3 MiB already counts as large and goes up
    // in several parts.
    limits.largeObjectLimit = mebibyte;
    limits.partSize = mebibyte;
    const auto provider = connectToLoopback(s3rver->server().port(), std::nullopt, limits);
    const QString stem = uniqueBucketName("photos");
    provider->createFolder("/b1/" + stem);
    write(*provider, "/b1/" + stem + "/2024/b.jpg", QByteArray(20, 'b'));
    write(*provider, "/b1/" + stem + "/a.jpg", QByteArray(10, 'a'));
    QList<CopyProgress> reports;
    provider->copyItem("/b1/" + stem, "/b2/backup/" + stem,
                       [&](const CopyProgress& p) { reports.append(p); });
    // Bytes and files add up over the copy: 20 after b.jpg, then 20 + 10 = 30. The first report
    // comes before any file and has no name. 2024/b.jpg is first because the digit 2 sorts before
    // the letter a. The folder's marker gets no report of its own.
    const QList<CopyProgress> expected{{0, 0, std::nullopt}, {20, 1, "b.jpg"}, {30, 2, "a.jpg"}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(read(*provider, "/b2/backup/" + stem + "/2024/b.jpg"), QByteArray(20, 'b'));
    EXPECT_TRUE(provider->item("/b2/backup/" + stem).isDirectory);

    // Beyond the copy limit the object goes through a reader and a multipart writer.
    const QByteArray big = pattern(3 * mebibyte);
    write(*provider, "/b1/" + stem + "/big.bin", big);
    provider->copyItem("/b1/" + stem + "/big.bin", "/b2/" + stem + "-big.bin", {});
    EXPECT_EQ(read(*provider, "/b2/" + stem + "-big.bin"), big);
    // 3 MiB in parts of 1 MiB make three requests. The last 12 characters of the stem are enough
    // to tell this run's object apart, and they survive the characters lost at the start of a log
    // line.
    EXPECT_EQ(serverLogHolding(stem.right(12) + "-big.bin?partNumber=", 3)
                  .count(stem.right(12) + "-big.bin?partNumber="),
              3);
}

// A tree going up: its top is looked up (a name taken stops the copy), the folders the copy makes inside it
// cost their marker alone.
TEST(S3rverProvider, AFolderTreeGoesUpWithOnlyItsTopLookedUp)
{
    const auto provider = connectToLoopback(s3rver->server().port());
    const QString folder = caseFolder();
    provider->createFolder(folder);
    QTemporaryDir local;
    const QStringList files{"tree/top.txt", "tree/inner/one.txt", "tree/inner/deep/two.txt"};
    // Each local file holds its own relative path, so a file that ends up under another name is
    // noticed when it is read back.
    for (const QString& file : files) {
        QDir().mkpath(QFileInfo(local.filePath(file)).path());
        // The file object goes at the end of each round, which flushes and closes the file before
        // the transfer reads it.
        QFile out(local.filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.toUtf8()) == file.size());
    }
    // Taken just before the transfer, to leave out the lines written earlier.
    const qsizetype logStart = serverLog().size();
    runTransferOnThread({TransferKind::copy,
                         {local.filePath("tree")},
                         std::make_shared<LocalFileSystemProvider>(QStringLiteral("computer")),
                         folder,
                         provider});

    // s3rver logs each lookup's listing with its prefix, each write with its key.
    const QString caseKey = folder.section(u'/', 2);
    const QString log =
        serverLogHolding("Stored object \"" + caseKey + "/tree/inner/deep/two.txt\"", 1, logStart);
    EXPECT_TRUE(log.contains("\"prefix\":\"" + caseKey + "/tree/\"")) << log.toStdString();
    // The closing quote belongs to the text searched for. Without it, tree/inner/ would also be
    // found in the lines of tree/inner/deep/.
    for (const QString& madeInside : QStringList{"/tree/inner/", "/tree/inner/deep/"}) {
        EXPECT_FALSE(log.contains("\"prefix\":\"" + caseKey + madeInside + '"')) << log.toStdString();
        EXPECT_TRUE(log.contains("Stored object \"" + caseKey + madeInside + '"')) << log.toStdString();
    }
    for (const QString& file : files)
        EXPECT_EQ(read(*provider, folder + u'/' + file), file.toUtf8());
    EXPECT_TRUE(provider->item(folder + "/tree/inner/deep").isDirectory);
}

// A rename on S3 is a copy of each key followed by the deletion of the old ones. A target equal to
// the source or inside it would have that deletion take the copies too, so it must be refused.
TEST(S3rverProvider, RenamingAFolderMovesEveryKeyAndMovesOntoThemselvesAreRefused)
{
    const auto provider = connectToLoopback(s3rver->server().port());
    const QString folder = caseFolder();
    write(*provider, folder + "/old/one", "1");
    write(*provider, folder + "/old/deep/two", "2");
    provider->moveItem(folder + "/old", folder + "/new", {});
    EXPECT_FALSE(provider->existingItem(folder + "/old"));
    EXPECT_EQ(read(*provider, folder + "/new/deep/two"), "2");

    // The same folder, the same folder with a slash at its end, and a folder inside it: the check
    // has to compare folders and not just the text of the paths.
    for (const QString& target : {folder + "/new", folder + "/new/", folder + "/new/deep/inner"}) {
        try {
            provider->moveItem(folder + "/new", target, {});
            ADD_FAILURE() << "moved onto itself: " << target.toStdString();
        } catch (const FileSystemProviderError& error) {
            EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::operationFailed);
        }
    }
    // The refusal has to come before anything is copied or deleted, so both files still read as
    // before.
    EXPECT_EQ(read(*provider, folder + "/new/one"), "1");
    EXPECT_EQ(read(*provider, folder + "/new/deep/two"), "2");
}

// The target holds f1, which the copy replaces, and kept, which has no counterpart in the source.
// Taking back must remove the new keys f0 and f2 and leave those two.
TEST(S3rverProvider, AFolderCopyCutShortTakesBackWhatItMadeAndNothingThatWasThere)
{
    const auto provider = connectToLoopback(s3rver->server().port());
    const QStringList names{"f0", "f1", "f2", "f3", "f4", "f5"};
    // After three objects the copy is cancelled, or the next source object vanishes so that its copy fails.
    for (const bool cancels : {true, false}) {
        SCOPED_TRACE(cancels ? "cancelled" : "failed");
        const QString folder = caseFolder();
        for (const QString& name : names)
            write(*provider, folder + "/source/" + name, name.toUtf8());
        write(*provider, folder + "/target/f1", "old");
        write(*provider, folder + "/target/kept", "kept");
        const CancellationToken token;
        const auto cut = [&](const CopyProgress& progress) {
            // Progress is reported several times in one copy; the cut belongs to the report that
            // f0, f1 and f2 are done.
            if (progress.copiedFiles != 3)
                return;
            // Both ways act from within the progress call, so they fall between the third object
            // and the fourth. With f3 deleted there, its copy finds no source and ends with
            // notFound.
            if (cancels)
                token.cancel();
            else
                provider->deleteItem(folder + "/source/f3");
        };
        try {
            // copyItem takes no token; it finds the one set by this scope. The scope ends with the
            // try block, so the listings and reads after it don't run under a cancelled token.
            const CurrentCancellation::Scope scope(token);
            provider->copyItem(folder + "/source", folder + "/target", cut);
            ADD_FAILURE() << "the copy ended";
        } catch (const CancellationError&) {
            EXPECT_TRUE(cancels);
        } catch (const FileSystemProviderError& error) {
            EXPECT_FALSE(cancels);
            EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::notFound);
        }
        // f1 was replaced before the cut, as copies onto existing keys do; the new keys are gone.
        EXPECT_EQ(paths(provider->contentsOfFolder(folder + "/target")),
                  (QStringList{folder + "/target/f1", folder + "/target/kept"}));
        EXPECT_EQ(read(*provider, folder + "/target/kept"), "kept");
        // Five are left in the failing round because the test itself deleted f3. Taking back the
        // copy doesn't touch the source.
        EXPECT_EQ(provider->contentsOfFolder(folder + "/source").size(), cancels ? 6 : 5);
    }
}

namespace {

// Works in both directions: it waits for a server to come up, or for a killed one to let go of its
// port. After 30 s it returns false and leaves the verdict to the caller.
bool waitForPort(quint16 port, bool accepting)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (portAcceptsConnection(port) == accepting)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// s3rver again on the folder and port of a server that was killed, until the handle goes.
std::unique_ptr<QProcess> restartS3rver(const TestServer& server)
{
    auto restarted = std::make_unique<QProcess>();
    // Errors go into the same channel as the output, so the text shown when the port stays closed
    // holds both.
    restarted->setProcessChannelMode(QProcess::MergedChannels);
    // The objects live in the folder s3, so the new process finds what the killed one had stored.
    // The same port lets providers made earlier go on working.
    restarted->start(QStringLiteral("node"),
                     {QStringLiteral("--openssl-legacy-provider"), QStringLiteral("-r"),
                      TestServer::scriptsFolder() + QStringLiteral("/s3rver-fixes.cjs"),
                      TestServer::scriptsFolder() + QStringLiteral("/node_modules/.bin/s3rver"),
                      QStringLiteral("--directory"), server.filePath(QStringLiteral("s3")),
                      QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                      QString::number(server.port()), QStringLiteral("--no-vhost-buckets")});
    // EXPECT and not ASSERT, because googletest's ASSERT returns without a value and this function
    // has to return one.
    EXPECT_TRUE(waitForPort(server.port(), true)) << restarted->readAll().toStdString();
    return restarted;
}

// Waits for the process to end before its object is destroyed. The pointer is empty afterwards,
// which is how the folder copy case tells whether a restarted server is running.
void stopRestarted(std::unique_ptr<QProcess>& restarted)
{
    restarted->kill();
    restarted->waitForFinished();
    restarted.reset();
}

} // namespace

// A folder copy whose server is killed half-way can't take back the keys it wrote: the error says a partial
// copy is left (after "The copy was stopped." when it was cancelled too), and the next connection removes
// the keys it wrote, while they are as it wrote them: keys that were there before stay, and so does one
// written again since.
TEST(S3rverProvider, AFolderCopyCutByALostServerIsRemovedByTheNextConnection)
{
    // A server of its own, since killing the shared one would break the other cases.
    const auto server = TestServer::start("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=data"}});
    // Lives across both rounds: the second one runs on the server that the first one restarted.
    std::unique_ptr<QProcess> restarted;
    for (const bool cancels : {false, true}) {
        SCOPED_TRACE(cancels ? "cancelled and lost" : "lost");
        const QString folder = QStringLiteral("/data/") + (cancels ? "cancelled" : "lost");
        const auto provider = connectToLoopback(server->port());
        for (const char* name : {"f0", "f1", "f2", "f3", "f4", "f5"})
            write(*provider, folder + "/source/" + name, name);
        write(*provider, folder + "/target/f1", "old");
        write(*provider, folder + "/target/kept", "kept");
        const CancellationToken token;
        try {
            const CurrentCancellation::Scope scope(token);
            provider->copyItem(folder + "/source", folder + "/target", [&](const CopyProgress& progress) {
                if (progress.copiedFiles != 3)
                    return;
                // In the first round the original server is running, in the second the restarted
                // one. Whichever it is has to go.
                if (restarted)
                    stopRestarted(restarted);
                else
                    server->kill();
                // Cancelled after the server is gone, so that the taking back fails in this round
                // too and the error has to tell of both.
                if (cancels)
                    token.cancel();
            });
            ADD_FAILURE() << "the copy ended";
        } catch (const PartialCopyError& error) {
            const QString text = error.description();
            EXPECT_TRUE(text.endsWith(PartialCopyError::leftSentence(QStringLiteral("target"))))
                << text.toStdString();
            EXPECT_EQ(text.startsWith(QStringLiteral("The copy was stopped. ")), cancels)
                << text.toStdString();
        } catch (const std::exception& other) {
            ADD_FAILURE() << other.what();
        }
        // The old process must have left the port before another is started on it; otherwise the
        // wait in restartS3rver could be answered by the old one.
        ASSERT_TRUE(waitForPort(server->port(), false));

        restarted = restartS3rver(*server);
        const auto target = [&] { return paths(provider->contentsOfFolder(folder + "/target")); };
        // What the copy had written when the server went: f0, f1 and f2, with kept beside them.
        const QStringList cut{folder + "/target/f0", folder + "/target/f1", folder + "/target/f2",
                              folder + "/target/kept"};
        ASSERT_EQ(target(), cut);
        // Written again after the cut: no longer what the copy left. The record's moment is moved back to
        // now, so that the test needn't wait for the time a server may still complete a sent request.
        auto records = LeftTemporaryStore::shared().records();
        // records is a copy of the list, so the iterator stays good when the store is changed
        // below. The record is found by the provider's id and the target folder.
        const auto record = std::find_if(records.begin(), records.end(), [&](const LeftTemporary& left) {
            return left.providerID == provider->id() && left.path == folder + "/target";
        });
        ASSERT_NE(record, records.end());
        EXPECT_EQ(record->kind, LeftTemporary::Kind::objects);
        // f1 was there before the copy, so the record marks it as a key to keep. The file named
        // kept isn't in it, as the copy never wrote that key.
        EXPECT_EQ(record->keptKeys, (QStringList{"f1"}));
        ASSERT_TRUE(record->latestModification);
        auto moved = *record;
        moved.latestModification = QDateTime::currentDateTimeUtc();
        LeftTemporaryStore::shared().remember(moved);
        // The server's dates have whole seconds: the rewrite must fall in a later second than that moment.
        // Time itself is what the case needs here, so it passes; no event stands for it.
        QThread::msleep(1100);
        write(*provider, folder + "/target/f2", "again");

        (void)connectToLoopback(server->port());
        QElapsedTimer timer;
        timer.start();
        // The removal may still be running when the connection is made. The record going away is
        // the sign that it is done.
        while (LeftTemporaryStore::shared().hasRecords(provider->id()) && timer.elapsed() < 30000)
            QThread::msleep(20);
        // f0 goes. f1 stays because it was there before, f2 because it was written again after the
        // recorded moment, and kept because the copy didn't write it.
        EXPECT_EQ(target(),
                  (QStringList{folder + "/target/f1", folder + "/target/f2", folder + "/target/kept"}));
        // Staying doesn't mean restored: f1 holds what the copy wrote over the earlier text.
        EXPECT_EQ(read(*provider, folder + "/target/f1"), "f1");
        EXPECT_EQ(read(*provider, folder + "/target/f2"), "again");
        EXPECT_EQ(provider->contentsOfFolder(folder + "/source").size(), 6);
    }
    // The second round leaves its restarted server running.
    stopRestarted(restarted);
}

// Counts the objects of each batch in the server's log, then deletes a bucket together with its
// contents, and last tries the root, which must be refused.
TEST(S3rverProvider, DeletionGoesInBatchesAndTakesWholeBuckets)
{
    // One batch at a time, so that the log's lines fall between the batches' answers.
    S3Limits limits;
    limits.deletesInFlight = 1;
    const auto provider = connectToLoopback(s3rver->server().port(), std::nullopt, limits);
    const QString folder = caseFolder();
    // createFolderMarker takes bucket and key apart, so the path is split first.
    const QString key = S3FileSystemProvider::bucketAndKey(folder).key;
    for (int i = 0; i < 2500; ++i)
        provider->createFolderMarker("data",
                                     key + QStringLiteral("/doomed/%1").arg(i, 4, 10, QLatin1Char('0')));
    const qsizetype logStart = serverLog().size();
    provider->deleteItem(folder + "/doomed");
    EXPECT_FALSE(provider->existingItem(folder + "/doomed"));
    // s3rver logs each deleted object before the batch's answer.
    QList<int> batchSizes;
    int deleted = 0;
    // A deleted object adds one to the running count, and the line of the batch's answer closes
    // the count and starts the next at zero. 2500 keys at S3's limit of 1000 a request give 1000,
    // 1000 and 500.
    for (const QString& line : serverLogHolding("?delete= 200", 3, logStart).split('\n')) {
        if (line.contains("Deleted object"))
            ++deleted;
        else if (line.contains("?delete= 200")) {
            batchSizes.append(deleted);
            deleted = 0;
        }
    }
    EXPECT_EQ(batchSizes, (QList<int>{1000, 1000, 500}));

    const QString bucket = u'/' + uniqueBucketName("whole");
    provider->createFolder(bucket);
    write(*provider, bucket + "/a/b", "b");
    write(*provider, bucket + "/c", "c");
    // S3 refuses to delete a bucket that still holds objects, so the two keys have to go before
    // the bucket does.
    provider->deleteItem(bucket);
    EXPECT_FALSE(paths(provider->contentsOfFolder("/")).contains(bucket));
    try {
        provider->deleteItem("/");
        FAIL();
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error.reason(), QStringLiteral("Pallesk can’t delete the bucket this server is set to."));
    }
}

// Three ways to meet a lost server: in the middle of a read, when a read is opened, and in a
// look-up. The first two errors name the file; the look-up's doesn't.
TEST(S3rverProvider, AServerKilledMidDownloadFailsTheReadWithTheTransportErrorNamingTheFile)
{
    const auto server = TestServer::start("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=data"}});
    S3Limits limits;
    // Chunks of 1 MiB, one request at a time: after the first chunk most of the 4 MiB is still on
    // the server, so stopping it does cut the read.
    limits.chunkSize = mebibyte;
    limits.requestsInFlight = 1;
    const auto provider = connectToLoopback(server->port(), std::nullopt, limits);
    write(*provider, "/data/file.bin", pattern(4 * mebibyte));
    auto stream = provider->readContents("/data/file.bin");
    ASSERT_TRUE(stream->next());
    server->stop();
    try {
        // Chunks that had already arrived may still be handed out; the loop goes on until the
        // error comes.
        while (stream->next()) {
        }
        ADD_FAILURE() << "the read ended whole";
    } catch (const HttpError& error) {
        EXPECT_TRUE(error.description().endsWith(QStringLiteral(" while working on “file.bin”.")))
            << error.description().toStdString();
    }
    try {
        (void)provider->readContents("/data/file.bin");
        ADD_FAILURE() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.description(),
                  QStringLiteral("The server “127.0.0.1” couldn’t be reached while working on “file.bin”."));
    }
    // The server gone: the texts are ours, never libcurl's.
    try {
        (void)provider->item("/data/file.bin");
        ADD_FAILURE() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::connectionFailed);
        EXPECT_EQ(error.description(), QStringLiteral("The server “127.0.0.1” couldn’t be reached."));
        EXPECT_EQ(
            error.recoverySuggestion(),
            QStringLiteral("Check that the server is running and that its address and port are right."));
    }
}

// An upload in parts replaces an object just when it is completed, so one that is cut off must
// leave the earlier object readable.
TEST(S3rverProvider, AServerKilledMidUploadLeavesTheOldObjectWhole)
{
    const auto server = TestServer::start("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=data"}});
    const quint16 port = server->port();
    S3Limits limits;
    limits.partSize = mebibyte;
    const auto provider = connectToLoopback(port, std::nullopt, limits);
    // Seed 5 here and seed 9 for the replacement, so bytes of the new upload can't pass for the
    // old object.
    const QByteArray old = pattern(3 * mebibyte, 5);
    write(*provider, "/data/kept.bin", old);

    auto writer = provider->makeWriter("/data/kept.bin");
    // Two parts' worth, so the upload is under way and not merely buffered when the server goes.
    writer->write(pattern(2 * mebibyte, 9));
    // A negative number signals the whole process group, so processes started by the server's
    // script go as well. SIGKILL gives them no chance to tidy up.
    ASSERT_EQ(::kill(-server->pid(), SIGKILL), 0);
    ASSERT_TRUE(waitForPort(port, false));
    // The loss may show in write() or not before finish(), so both stand in one block.
    EXPECT_ANY_THROW({
        writer->write(pattern(4 * mebibyte, 9));
        writer->finish();
    });
    // Cancelling has nobody left to talk to, and must still return without throwing.
    writer->cancel();

    // The same store served again.
    QProcess restarted;
    restarted.setProcessChannelMode(QProcess::MergedChannels);
    restarted.start(QStringLiteral("node"),
                    {QStringLiteral("--openssl-legacy-provider"), QStringLiteral("-r"),
                     TestServer::scriptsFolder() + QStringLiteral("/s3rver-fixes.cjs"),
                     TestServer::scriptsFolder() + QStringLiteral("/node_modules/.bin/s3rver"),
                     QStringLiteral("--directory"), server->filePath(QStringLiteral("s3")),
                     QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                     QString::number(port), QStringLiteral("--no-vhost-buckets")});
    ASSERT_TRUE(waitForPort(port, true)) << restarted.readAll().toStdString();
    // Read through a new connection, so the result comes from the restarted server and owes
    // nothing to the writer's provider.
    EXPECT_EQ(read(*connectToLoopback(port, QStringLiteral("data")), "/data/kept.bin"), old);
    restarted.kill();
    restarted.waitForFinished();
}
