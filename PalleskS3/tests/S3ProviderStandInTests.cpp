// The S3 provider against the loopback S3 stand-in (tests/servers/s3-standin.sh): what s3rver can't show.
#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "HttpError.h"
#include "ListingProgress.h"
#include "LocalFileSystemProvider.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3ErrorCapture.h"
#include "S3TestConnection.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "TransferTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));

QString logFile(const QString& name)
{
    QFile file(standIn->server().filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList requestsFor(const QString& needle)
{
    QStringList lines;
    for (const QString& line : logFile("requests.log").split('\n')) {
        if (line.contains(needle))
            lines.append(line);
    }
    return lines;
}

// Gives the cases a short way to connect, and adds one check to the end of each.
class S3StandIn : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(logFile("unexpected.log"), QString()); }

    [[nodiscard]] static std::shared_ptr<S3FileSystemProvider>
    connect(std::optional<QString> bucket = std::nullopt, S3Limits limits = {}, QString region = "us-east-1")
    {
        return connectToLoopback(standIn->server().port(), std::move(bucket), limits, std::move(region));
    }
};

// Holds the whole object in memory. An error in a later chunk passes to the caller, which the
// range cases below rely on.
QByteArray readAll(FileSystemProvider& provider, const QString& path)
{
    QByteArray contents;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next())
        contents.append(*chunk);
    return contents;
}

} // namespace

// The region a bucket answers from has to be learned from the refusal, used for one more try, and
// kept for the requests after it.
TEST_F(S3StandIn, WrongRegionAnswersAreSentOnceMoreSignedForTheNamedRegion)
{
    const struct {
        const char* bucket;
        const char* region;
    } cases[] = {
        {"moved-bucket", "eu-west-1"}, {"temporary-bucket", "us-west-2"}, {"hinted-bucket", "ap-south-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bucket);
        const auto provider = connect(QString::fromLatin1(c.bucket));
        EXPECT_TRUE(provider->contentsOfFolder(provider->rootPath()).isEmpty());
        const QStringList lines = requestsFor(QStringLiteral("GET /%1?").arg(c.bucket));
        // Three requests for two listings: the first signed for us-east-1 and refused, its
        // repetition for the region named in the answer, then the next listing, which goes to the
        // right region at once.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].endsWith("region=us-east-1"));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("region=") + c.region));
        EXPECT_TRUE(lines[2].endsWith(QStringLiteral("region=") + c.region))
            << "the region was not remembered";
        EXPECT_EQ(provider->client()->region(QString::fromLatin1(c.bucket)), c.region);
    }
}

// Following a redirection would send a signed request to another place. The 302 has to come back
// as the error, and second.log shows that no request went on.
TEST_F(S3StandIn, RedirectionsAreAnswersAndNeverFollowed)
{
    const auto error = s3ErrorOf([] { (void)connect(QStringLiteral("redirect-bucket")); });
    EXPECT_EQ(error.kind(), S3Error::Kind::requestFailed);
    EXPECT_EQ(error.statusCode(), 302);
    EXPECT_EQ(logFile("second.log"), QString());
}

// S3 takes us-east-1 as the region when the request names none, so a body with a
// LocationConstraint is sent for other regions alone.
TEST_F(S3StandIn, NewBucketsCarryTheirRegionOutsideUsEast1)
{
    const auto european = connect(std::nullopt, {}, "eu-west-1");
    european->createFolder("/fresh-eu");
    // The space at the end closes the path, so requests with a query or a key behind the bucket's
    // name don't match.
    const QStringList eu = requestsFor("PUT /fresh-eu ");
    ASSERT_EQ(eu.size(), 1);
    EXPECT_TRUE(eu[0].contains("<LocationConstraint>eu-west-1</LocationConstraint>")) << eu[0].toStdString();
    // The region is known from the creation, so the first request to the new bucket needn't be
    // refused to learn it.
    EXPECT_EQ(european->client()->region(QStringLiteral("fresh-eu")), "eu-west-1");

    const auto american = connect();
    american->createFolder("/fresh-us");
    const QStringList us = requestsFor("PUT /fresh-us ");
    ASSERT_EQ(us.size(), 1);
    EXPECT_FALSE(us[0].contains("body=")) << us[0].toStdString();

    // Bucket names are shared between accounts, so a name can be taken in two ways: by this
    // account, which reads as an existing item, or by somebody else, which has an error kind of
    // its own.
    try {
        american->createFolder("/owned-bucket");
        ADD_FAILURE();
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::alreadyExists);
    }
    EXPECT_EQ(s3ErrorOf([&] { american->createFolder("/taken-bucket"); }).kind(),
              S3Error::Kind::bucketNameTaken);
}

// The storage class is shown as words and not as S3's code for it. The ETag arrives in quotes,
// which must be gone from the value shown.
TEST_F(S3StandIn, DetailsShowTheStorageClassAndTheBareETag)
{
    const auto provider = connect(QStringLiteral("objects"));
    const FileDetails details = provider->details("/objects/cold.txt");
    EXPECT_EQ(details.item.sizeInBytes, 5);
    EXPECT_EQ(details.item.modifiedAt, QDateTime(QDate(2024, 5, 1), QTime(12, 30, 45), QTimeZone::utc()));
    ASSERT_EQ(details.additionalAttributes.size(), 3);
    EXPECT_EQ(details.additionalAttributes[0].value, "Glacier Instant Retrieval");
    EXPECT_FALSE(details.additionalAttributes[2].value.contains('"'));
}

// 2500 bytes in chunks of 1000 take three requests. The last asks for 2000-2499 and not 2000-2999,
// because the size is known from the first answer.
TEST_F(S3StandIn, ReadsAskForConsecutiveRangesAndRefuseAnythingElse)
{
    S3Limits limits;
    limits.chunkSize = 1000;
    const auto provider = connect(QStringLiteral("objects"), limits);
    EXPECT_EQ(readAll(*provider, "/objects/ranged.bin").size(), 2500);
    QStringList ranges;
    for (const QString& line : requestsFor("GET /objects/ranged.bin"))
        ranges.append(line.section(" range=", 1));
    // Ranges may be asked for side by side, so their order in the log isn't fixed.
    ranges.sort();
    EXPECT_EQ(ranges, (QStringList{"bytes=0-999", "bytes=1000-1999", "bytes=2000-2499"}));
    // The first range tells the size and the ETag: no HEAD before it.
    EXPECT_TRUE(requestsFor("HEAD /objects/ranged.bin").isEmpty());

    // A server that ignores Range sends the whole object for every range.
    EXPECT_THROW((void)readAll(*provider, "/objects/norange.bin"), S3Error);
    // An object replaced after its first range no longer matches that range's ETag.
    EXPECT_EQ(s3ErrorOf([&] { (void)readAll(*provider, "/objects/changing.bin"); }).statusCode(), 412);
}

// Of 2500 bytes two full parts can go up at once and 500 are left over, so there is a multipart
// upload to end when the writer is cancelled.
TEST_F(S3StandIn, ACancelledWriterAbortsItsMultipartUpload)
{
    S3Limits limits;
    limits.partSize = 1000;
    const auto provider = connect(QStringLiteral("objects"), limits);
    auto writer = provider->makeWriter("/objects/upload.bin");
    writer->write(QByteArray(2500, 'u'));
    writer->cancel();
    // The log is read at once, so cancel() must not return before the abort has been sent.
    EXPECT_EQ(requestsFor("DELETE /objects/upload.bin?uploadId=UPLOAD-1").size(), 1);
}

// A versioned bucket isn't empty while old versions or delete markers remain, and S3 won't delete
// it until they are gone. Each has to be deleted by its key together with its version id.
TEST_F(S3StandIn, DeletingABucketRemovesEveryVersionAndDeleteMarkerFirst)
{
    const auto provider = connect();
    const auto listing = provider->listVersions("versioned", {}, std::nullopt);
    ASSERT_TRUE(listing);
    // Asserted before entries 1 and 4 are read.
    ASSERT_EQ(listing->entries.size(), 5);
    EXPECT_TRUE(listing->entries[1].version.isDeleteMarker);
    EXPECT_EQ(listing->entries[1].version.sizeInBytes, 0);
    // S3 gives the id null, as a word, to objects stored while versioning was off. It is a real id
    // and has to be sent like the others.
    EXPECT_EQ(listing->entries[4].version.versionID, "null");

    provider->deleteItem("/versioned");
    const QStringList batches = requestsFor("POST /versioned?delete=");
    ASSERT_EQ(batches.size(), 1);
    // The fifth key is c&d.txt; its ampersand must be escaped in the XML body or the whole request
    // would be unreadable.
    for (const char* entry :
         {"<Key>a.txt</Key><VersionId>v-a1</VersionId>", "<Key>b.txt</Key><VersionId>v-b3</VersionId>",
          "<Key>b.txt</Key><VersionId>v-b2</VersionId>", "<Key>b.txt</Key><VersionId>v-b1</VersionId>",
          "<Key>c&amp;d.txt</Key><VersionId>null</VersionId>"})
        EXPECT_TRUE(batches[0].contains(QString::fromLatin1(entry))) << entry;
    const QString log = logFile("requests.log");
    // The bucket's own deletion has to come after the batch. Were it missing, indexOf would give
    // -1 and the check would fail too.
    EXPECT_GT(log.indexOf("DELETE /versioned "), log.indexOf("POST /versioned?delete="));
}

// Sends 2500 keys in three batches, then looks at a failing key: which error is reported, and how
// many batches had gone out by then.
TEST_F(S3StandIn, FolderDeletionKeepsBatchesInFlightAndReportsTheFirstFailedKey)
{
    const auto provider = connect(QStringLiteral("batches"));
    provider->deleteItem("/batches/many");
    QStringList sizes;
    for (const QString& line : requestsFor("DELETE-BATCH objects="))
        sizes.append(line.section("DELETE-BATCH ", 1));
    // Batches in flight together may be logged in any order.
    sizes.sort();
    EXPECT_EQ(sizes, (QStringList{"objects=1000 first=many/0000", "objects=1000 first=many/1000",
                                  "objects=500 first=many/2000"}));

    // One batch at a time stops before the third; with several in flight the third is already out.
    for (const int inFlight : {1, 4}) {
        SCOPED_TRACE(inFlight);
        S3Limits limits;
        limits.deletesInFlight = inFlight;
        const auto limited = connect(QStringLiteral("batches"), limits);
        // Both rounds delete the same folder and share the log, so each counts from where it
        // started.
        const qsizetype before = requestsFor("first=failing/").size();
        const auto error = s3ErrorOf([&] { limited->deleteItem("/batches/failing"); });
        EXPECT_EQ(error.code(), "AccessDenied");
        // Key 1500 is in the second batch, which holds 1000 to 1999.
        EXPECT_EQ(error.message(), "failing/1500: Access Denied");
        // S3 answers a batch with 200 even when single keys fail; the failures stand in the body
        // and have to be read from there.
        EXPECT_EQ(error.statusCode(), 200);
        EXPECT_EQ(requestsFor("first=failing/").size() - before, inFlight == 1 ? 2 : 3);
    }
}

// A server that goes on sending pages without progress would hold a listing for ever. Empty pages
// and pages repeating one key must both end, whichever operation does the listing.
TEST_F(S3StandIn, ListingsThatNeverMoveOnEndWithTheListingError)
{
    const auto provider = connect(QStringLiteral("endless"));
    const auto expectEndless = [&](const char* what, const QString& prefix,
                                   const std::function<void()>& list) {
        SCOPED_TRACE(what);
        // Three of the calls below list the prefix same, so each one counts its own requests.
        const qsizetype before = requestsFor(QStringLiteral("prefix=") + prefix).size();
        const auto error = s3ErrorOf(list);
        EXPECT_EQ(error.kind(), S3Error::Kind::requestFailed);
        EXPECT_EQ(error.message(), "S3 kept sending listing pages that held nothing new.");
        const qsizetype sent = requestsFor(QStringLiteral("prefix=") + prefix).size() - before;
        // The check gives a range and not the exact limit. The limit must stay above the 99 empty
        // pages that the folder late begins with in a later case.
        EXPECT_GT(sent, 50);
        EXPECT_LT(sent, 200);
    };
    expectEndless("empty pages", "empty", [&] { (void)provider->contentsOfFolder("/endless/empty"); });
    expectEndless("the same key", "same", [&] { (void)provider->contentsOfFolder("/endless/same"); });
    // A search lists while it is being read, so the stream has to be drained for the error to
    // come.
    expectEndless("search", "same", [&] {
        auto stream = provider->searchItems("/endless/same");
        while (stream->next()) {
        }
    });
    expectEndless("deletion", "same", [&] { provider->deleteItem("/endless/same"); });

    // A few empty pages on the way are no fault.
    const QList<FileItem> sparse = provider->contentsOfFolder("/endless/sparse");
    ASSERT_EQ(sparse.size(), 1);
    EXPECT_EQ(sparse[0].path, "/endless/sparse/z");
}

TEST_F(S3StandIn, AListingThatKeepsBringingNewKeysEndsPastItsBoundEverywhere)
{
    // A new page of 1000 new keys every time: only the bound on the items gathered ends it.
    S3Limits limits;
    // With 1000 keys a page, three pages give 3000 and stay below the bound; the fourth makes 4000
    // and passes it.
    limits.listedItemsLimit = 3500;
    const auto provider = connect(QStringLiteral("endless"), limits);
    // Four pages pass the bound; a look-up of the folder first costs one more.
    const auto expectBound = [&](const char* what, qsizetype pages, const std::function<void()>& work) {
        SCOPED_TRACE(what);
        // The operations list the same prefix, so the requests of each are counted as a
        // difference.
        const qsizetype before = requestsFor(QStringLiteral("prefix=growing")).size();
        try {
            work();
            ADD_FAILURE() << "the listing ended";
        } catch (const FileSystemProviderError& error) {
            EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::operationFailed);
            EXPECT_EQ(error.reason(), ListingProgress::tooManyItemsReason(3500));
        }
        EXPECT_EQ(requestsFor(QStringLiteral("prefix=growing")).size() - before, pages);
    };
    expectBound("the folder listing", 4, [&] { (void)provider->contentsOfFolder("/endless/growing"); });
    expectBound("a deletion", 5, [&] { provider->deleteItem("/endless/growing"); });
    expectBound("a copy on the server", 5,
                [&] { provider->copyItem("/endless/growing", "/endless/copy", {}); });
    // The engine's count ends the same way, before anything is written.
    TemporaryFolder local;
    // The engine hands its error back in the result and doesn't throw it. It is thrown again here
    // so that expectBound can check it like the others.
    expectBound("the engine's count", 5, [&] {
        const auto run = runEngine(makeRequest(TransferKind::copy, {"/endless/growing"}, provider,
                                               local.path(), LocalFileSystemProvider::create()));
        if (run.error)
            std::rethrow_exception(run.error);
    });
    // The count comes before the copying, so the local folder must still be empty.
    EXPECT_EQ(localNames(local.path()), QStringList());
}

TEST_F(S3StandIn, AFolderWhoseListingStartsWithEmptyPagesIsFoundAndCopied)
{
    // 99 empty pages, then late/a.txt and late/b.txt.
    const auto provider = connect(QStringLiteral("endless"));
    // An empty first page doesn't mean that the folder is missing; the look-up has to read on
    // until a key or the end comes.
    EXPECT_TRUE(provider->item("/endless/late").isDirectory);
    TemporaryFolder local;
    const auto run = runEngine(makeRequest(TransferKind::copy, {"/endless/late"}, provider, local.path(),
                                           LocalFileSystemProvider::create()));
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_EQ(localNames(local.filePath("late")), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(readLocalFile(local.filePath("late/b.txt")), "late b, longer\n");
}

// The server lists keys here that lie outside the prefix asked for. They must neither appear as
// rows nor, much worse, be deleted along with the folder.
TEST_F(S3StandIn, ListingRowsAreTheListedFolderChildrenOnly)
{
    const auto provider = connect(QStringLiteral("stray"));
    QStringList paths;
    for (const FileItem& item : provider->contentsOfFolder("/stray/inside"))
        paths.append(item.path);
    // Compared without sorting, so the order of the rows counts as well: the folder, then the
    // file.
    EXPECT_EQ(paths, (QStringList{"/stray/inside/sub", "/stray/inside/a.txt"}));

    // Deleting the folder removes the keys below it, never one outside that the server listed too.
    provider->deleteItem("/stray/inside");
    EXPECT_EQ(requestsFor("STRAY-DELETE"), QStringList{"STRAY-DELETE inside/a.txt,inside/deep/y.txt"});
}

// A copy on the server can't be called back once it has begun. The provider has to wait for its
// answer, as it otherwise couldn't know whether there is a new object to remove.
TEST_F(S3StandIn, ACopyCancelledWhileTheServerCopiesIsWaitedForAndANewObjectTakenBack)
{
    const auto provider = connect(QStringLiteral("slowcopy"));
    // b.txt doesn't exist before the copy, c.txt does. Only the first may be deleted after the
    // cancellation.
    for (const auto& [target, existed] : {std::pair{"b.txt", false}, std::pair{"c.txt", true}}) {
        SCOPED_TRACE(target);
        const CancellationToken token;
        std::thread canceller([&, target = QString::fromLatin1(target)] {
            QElapsedTimer waited;
            waited.start();
            while (requestsFor("SLOWCOPY-START " + target).isEmpty() && waited.elapsed() < 30000)
                QThread::msleep(10);
            token.cancel();
        });
        bool cancelled = false;
        try {
            const CurrentCancellation::Scope scope(token);
            provider->copyItem("/slowcopy/a.txt", QStringLiteral("/slowcopy/") + target, {});
        } catch (const CancellationError&) {
            cancelled = true;
        }
        // The thread uses the token and other locals of this round, so it must have ended before
        // they go.
        canceller.join();
        // The answer was waited for; a new object goes again, a replaced one stays as the server made it.
        EXPECT_EQ(requestsFor(QStringLiteral("SLOWCOPY-DONE ") + target).size(), 1);
        EXPECT_EQ(requestsFor("SLOWCOPY-DELETE").filter(target).size(), existed ? 0 : 1);
        // For the replaced object the copy ends normally in spite of the token: the work is done
        // and there is nothing to take back.
        EXPECT_EQ(cancelled, !existed);
    }
}

// Restoring copies an old version onto its own key. That adds a version and removes none.
TEST_F(S3StandIn, VersionsOfOneFileAreListedAndRestoredOntoTheSameKey)
{
    const auto provider = connect();
    EXPECT_TRUE(provider->isVersioningEnabled("/history/a.txt"));
    // A bucket whose versioning is suspended still keeps its earlier versions, so it counts as
    // having them.
    EXPECT_TRUE(provider->isVersioningEnabled("/suspended"));
    EXPECT_FALSE(provider->isVersioningEnabled("/objects/cold.txt"));
    EXPECT_FALSE(provider->isVersioningEnabled("/"));

    const QList<S3FileVersion> versions = provider->versions("/history/a.txt");
    QStringList ids;
    for (const S3FileVersion& version : versions)
        ids.append(version.versionID);
    // Newest first. The listing goes by prefix, so a.txt.bak comes back with a.txt and has to be
    // left out.
    EXPECT_EQ(ids, (QStringList{"v-a3", "v-a2", "v-a1"})) << "a.txt.bak is another file";
    EXPECT_TRUE(versions[0].isLatest);
    EXPECT_EQ(versions[2].sizeInBytes, 10);

    provider->restoreVersion(versions[2], "/history/a.txt");
    EXPECT_EQ(requestsFor("COPY source="), QStringList{"COPY source=/history/a.txt?versionId=v-a1 to=a.txt"});
    // The three earlier versions are still there and the copy is the fourth.
    EXPECT_EQ(provider->versions("/history/a.txt").size(), 4);
}

// Deleting a file in a versioned bucket puts a delete marker above its versions. Restoring means
// deleting the markers that stand above the newest real version, and nothing below them.
TEST_F(S3StandIn, DeletedItemsAreTheFolderDirectChildrenAndRestoringRemovesOnlyTheirLeadingMarkers)
{
    const auto provider = connect();
    const QList<S3DeletedItem> deleted = provider->deletedItems("/history/docs");
    const QDateTime newestMarker(QDate(2024, 5, 4), QTime(12, 0), QTimeZone::utc());
    // The folder old is worked out from deleted keys below it, so it has neither a date nor a
    // size. The file has the date of its newest marker and the size of the version under it.
    const QList<S3DeletedItem> expected{
        {"/history/docs/old", "old", true, std::nullopt, std::nullopt},
        {"/history/docs/gone.txt", "gone.txt", false, newestMarker, 7},
    };
    EXPECT_EQ(deleted, expected);
    EXPECT_TRUE(provider->deletedItems("/").isEmpty());

    provider->restoreDeletedItems(deleted);
    QStringList slices;
    for (const QString& line : requestsFor("RESTORE-SLICE"))
        slices.append(line.section("RESTORE-SLICE ", 1));
    // The folder's files at any depth; its folder marker key is never a deleted file.
    EXPECT_EQ(slices, (QStringList{"count=2 ids=m-y2,m-x2", "count=2 ids=m-g4,m-g3"}));
    EXPECT_TRUE(provider->deletedItems("/history/docs").isEmpty());
    EXPECT_TRUE(provider->existingItem("/history/docs/old/deep/y.txt"));

    // 2,300 deleted files below one folder go in slices of 1000, 1000 and 300.
    provider->restoreDeletedItems({{"/history/big", "big", true, std::nullopt, std::nullopt}});
    // The ids of the files in big begin with m-b, which sets these slices apart from those above.
    const QStringList big = requestsFor("ids=m-b");
    ASSERT_EQ(big.size(), 3);
    // The second word of a log line is the number of ids in the slice.
    const QStringList counts{big[0].section(' ', 1, 1), big[1].section(' ', 1, 1), big[2].section(' ', 1, 1)};
    EXPECT_EQ(counts, (QStringList{"count=1000", "count=1000", "count=300"}));
    EXPECT_TRUE(big[0].contains("ids=m-b00000,m-b00001,"));
    EXPECT_TRUE(big[2].endsWith(",m-b02299"));
    // Deleting a real version by its id would remove its data for good, so none may be among the
    // ids sent.
    EXPECT_FALSE(logFile("requests.log").contains(",v-b")) << "a real version was sent for deletion";
}

TEST_F(S3StandIn, TheUploadPagePolicyHoldsTheFormToItsFolderAndToAttachments)
{
    auto s3rver = TestServer::start("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=pages"}});
    const auto provider = connectToLoopback(s3rver->port());
    const auto link = provider->createUploadPage("/pages/inbox", std::nullopt, 600);
    QProcess fetch;
    // The link carries its own authorization, so curl can fetch the page without keys.
    fetch.start("curl", {"-sS", QString::fromUtf8(link.url.toEncoded())});
    ASSERT_TRUE(fetch.waitForFinished(60000));
    const QString page = QString::fromUtf8(fetch.readAllStandardOutput());
    const QString open = "<script type=\"application/json\" id=\"configuration\">";
    const qsizetype start = page.indexOf(open) + open.size();
    // Cuts out the JSON between the opening tag and the next closing one. A page without it gives
    // an empty object, and the assertion below ends the case before anything is posted.
    const QJsonObject configuration =
        QJsonDocument::fromJson(page.mid(start, page.indexOf("</script>", start) - start).toUtf8()).object();
    ASSERT_FALSE(configuration.isEmpty());

    // The page's fields posted to the stand-in, which checks the policy as S3 does (same keys, same bucket).
    const TemporaryFolder folder;
    const QString file = folder.write("doc.html", "<b>hi</b>");
    // Posts the form as a browser would and returns the HTTP status. withDisposition says whether
    // the policy's Content-Disposition field is sent or left out.
    const auto post = [&](const QString& key, bool withDisposition) {
        QStringList arguments{
            "-sS",          "-o",
            "/dev/null",    "--write-out",
            "%{http_code}", "-X",
            "POST",         QStringLiteral("http://127.0.0.1:%1/pages").arg(standIn->server().port())};
        for (const QJsonValue& field : configuration["fields"].toArray()) {
            if (withDisposition || field[0].toString() != "Content-Disposition")
                arguments << "--form-string" << field[0].toString() + "=" + field[1].toString();
        }
        // --form-string takes a value literally, where -F would read a leading @ as a file name.
        // The file comes last because S3 ignores form fields that follow it.
        arguments << "--form-string"
                  << "key=" + key << "--form-string"
                  << "Content-Type=text/html"
                  << "-F"
                  << "file=@" + file;
        QProcess curl;
        curl.start("curl", arguments);
        EXPECT_TRUE(curl.waitForFinished(60000));
        return curl.readAllStandardOutput().toInt();
    };
    // The first post keeps to the policy. The second lacks the disposition and the third has a key
    // outside inbox/, and both are refused.
    EXPECT_EQ(post("inbox/doc.html", true), 204);
    EXPECT_EQ(post("inbox/plain.html", false), 403);
    EXPECT_EQ(post("elsewhere/doc.html", true), 403);
    // The refused posts must not have stored anything: just one accepted upload is logged, and as
    // an attachment.
    EXPECT_EQ(requestsFor("POSTED "),
              QStringList{"POSTED key=inbox/doc.html content-disposition=attachment"});
}

TEST(S3StandInStopped, AStandInGoneDuringARestoreLeavesTheAcceptedSliceDoneAndNothingElseTouched)
{
    auto server = TestServer::start(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"),
                                    {.environment = {"PALLESK_STANDIN_EXIT_AT_SLICE=2"}});
    const auto provider = connectToLoopback(server->port());
    EXPECT_THROW(provider->restoreDeletedItems({{"/history/big", "big", true, std::nullopt, std::nullopt}}),
                 HttpError);
    QFile log(server->filePath("requests.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList slices = QString::fromUtf8(log.readAll()).split('\n').filter("RESTORE-SLICE");
    ASSERT_EQ(slices.size(), 1);
    EXPECT_TRUE(slices[0].contains("count=1000 ids=m-b00000,"));
    EXPECT_TRUE(slices[0].endsWith(",m-b00999"));
    EXPECT_FALSE(slices[0].contains(",v-b"));
}

// The secret is not sent but used to sign, so a wrong one shows as a signature that doesn't match.
// That has to be told as invalid credentials, with the host and the server's own message kept.
TEST_F(S3StandIn, AWrongSecretIsRefusedAsInvalidCredentials)
{
    const auto error = s3ErrorOf([] {
        (void)connectToLoopback(standIn->server().port(), QStringLiteral("objects"), {}, "us-east-1",
                                "not-the-secret");
    });
    EXPECT_EQ(error.kind(), S3Error::Kind::invalidCredentials);
    EXPECT_EQ(error.host(), "127.0.0.1");
    EXPECT_TRUE(error.message()->startsWith("The request signature we calculated"));
    EXPECT_FALSE(error.description().isEmpty());
    EXPECT_TRUE(error.recoverySuggestion());
}
