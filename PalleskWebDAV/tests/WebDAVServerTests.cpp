#include "ProviderConformance.h"
#include "WebDAVTestServer.h"

#include "CancellationToken.h"
#include "Defaults.h"
#include "FileSystemProviderError.h"
#include "HttpError.h"
#include "HttpSession.h"
#include "ListingProgress.h"
#include "LocalFileSystemProvider.h"
#include "ServerModules.h"
#include "TemporaryFolder.h"
#include "TransferError.h"
#include "WebDAVError.h"
#include "WebDAVFileReader.h"
#include "WebDAVFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = FileSystemProviderError::Kind;

namespace {

// Makes test data in which misplaced bytes show up. The step of 13 runs through all 256 values
// before repeating, and i / 65536 shifts each 64 KiB block by one more. With seed 0, byte 1 is 13,
// byte 20 is 260 & 255 = 4, and byte 65536 is 1 where byte 0 is 0. The sequence repeats after 16
// MiB, so two neighbouring 8 MiB ranges differ.
QByteArray pattern(qsizetype size, int seed = 0)
{
    // Left uninitialized because the loop below sets every byte; a loop that skipped one would
    // make the data unpredictable.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 65536 + seed) & 0xff);
    return bytes;
}

// Uploads contents in pieces through a writer and finishes it. With no size the writer isn't told
// how much will come; with a size, even 0, the sized writer is used. Nothing here calls cancel, so
// when write or finish throws, the clean-up is left to the writer's destruction.
void writeWhole(FileSystemProvider& provider, const QString& path, const QByteArray& contents,
                std::optional<qint64> size = std::nullopt, qsizetype piece = 1024 * 1024)
{
    auto writer = size ? provider.makeSizedWriter(path, size) : provider.makeWriter(path);
    // mid() clips the last piece at the end: 40 MiB in pieces of 300000 bytes makes 140 writes,
    // the last of 243040 bytes. Empty contents make no write at all, so finish() alone has to
    // create the file.
    for (qsizetype offset = 0; offset < contents.size(); offset += piece)
        writer->write(contents.mid(offset, piece));
    writer->finish();
}

// Drains a read stream until next() returns no value, and joins the chunks in the order they
// arrive. A caller that passes chunks also gets each chunk's size, which shows how the read was
// split up and not just that the sum is right.
QByteArray readWhole(FileSystemProvider& provider, const QString& path, QList<qsizetype>* chunks = nullptr)
{
    QByteArray contents;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next()) {
        if (chunks)
            chunks->append(chunk->size());
        contents.append(*chunk);
    }
    return contents;
}

// Runs work and returns the E it throws, so a test can look at the error's fields. The return
// copies the error, so E has to be copyable. Another std::exception is recorded as a failure and
// thrown on, which ends the test; an exception of any other type passes straight through.
template <class E> E caught(const std::function<void()>& work)
{
    try {
        work();
    } catch (const E& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "another error: " << other.what();
        throw;
    }
    ADD_FAILURE() << "nothing was thrown";
    // There is no E to return when work succeeds, so this throws to end the calling test. It
    // stands after the try block, so the handlers above don't catch it.
    throw std::runtime_error("nothing was thrown");
}

// Reads the shared server's access log without naming an entry to wait for. Checks that depend on
// a request just sent can use logOnceItHolds with that request's text instead; cases that start
// their own server need to pass that server.
QByteArray accessLog()
{
    return logOnceItHolds(webDAVServer(), QStringLiteral("access.log"), {});
}

} // namespace

// The names hold characters that matter in URLs or in listings: a space, a percent sign, a plus, a
// letter outside ASCII and a leading dot. Each must survive the trip from a path to a URL and back
// from the listing.
TEST(WebDAVProvider, ListsAwkwardNamesAndDescribesItems)
{
    const auto provider = connectWebDAV(webDAVServer(), WebDAVRealm::basicOverHttps);
    provider->createFolder(QStringLiteral("/names"));
    const QStringList names{QStringLiteral("with space.txt"), QStringLiteral("100%"), QStringLiteral("a+b"),
                            QStringLiteral("é"), QStringLiteral(".hidden")};
    // Each file holds its own name in UTF-8, so the listing loop can work out the expected size
    // from the name alone.
    for (const auto& name : names)
        writeWhole(*provider, QStringLiteral("/names/") + name, name.toUtf8());
    provider->createFolder(QStringLiteral("/names/Sub"));

    QStringList listed;
    // The folder is asked for with a trailing slash, yet the item paths must come back with just
    // one slash between folder and name.
    for (const auto& item : provider->contentsOfFolder(QStringLiteral("/names/"))) {
        listed.append(item.name);
        EXPECT_EQ(item.path, QStringLiteral("/names/") + item.name);
        EXPECT_EQ(item.isHidden, item.name.startsWith('.'));
        EXPECT_TRUE(item.modifiedAt);
        if (item.isDirectory) {
            EXPECT_EQ(item.sizeInBytes, std::nullopt);
            EXPECT_EQ(item.contentType, std::nullopt);
        } else {
            // Sizes are bytes, not characters: "é" is one character but two bytes in UTF-8, so its
            // file is 2 bytes long.
            EXPECT_EQ(item.sizeInBytes, item.name.toUtf8().size());
        }
    }
    // Both lists are sorted because the order of the server's listing is not part of what is
    // tested.
    listed.sort();
    QStringList expected = names + QStringList{QStringLiteral("Sub")};
    expected.sort();
    EXPECT_EQ(listed, expected) << "the folder itself is never listed";

    // The root has no last path component to take a name from, so it goes by the provider's
    // display name, which is the user and host.
    EXPECT_EQ(provider->item(QStringLiteral("/")).name, provider->displayName());
    EXPECT_EQ(provider->displayName(), QStringLiteral("palleskpw@127.0.0.1"));
    EXPECT_EQ(provider->contentType(QStringLiteral("/names/with space.txt")), QStringLiteral("text/plain"));
    EXPECT_EQ(provider->contentType(QStringLiteral("/names/Sub")), std::nullopt);
    const auto details = provider->details(QStringLiteral("/names/Sub"));
    EXPECT_EQ(details.additionalAttributesTitle, QStringLiteral("WebDAV"));
    // An ASSERT, because the next lines index the list and must not run on a shorter one.
    ASSERT_EQ(details.additionalAttributes.size(), 2) << "a folder's content type is still a detail";
    EXPECT_EQ(details.additionalAttributes[0].name, QStringLiteral("Content type"));
    EXPECT_EQ(details.additionalAttributes[1].name, QStringLiteral("ETag"));
    EXPECT_TRUE(details.createdAt);
    EXPECT_EQ(provider->availableCapacity(QStringLiteral("/")), std::nullopt) << "apache2 reports no quota";

    const auto trash =
        caught<FileSystemProviderError>([&] { (void)provider->moveToTrash(QStringLiteral("/names/é")); });
    EXPECT_EQ(trash.reason(), QStringLiteral("WebDAV servers have no Trash."));
    // The plus must appear as %2B in the address, while the item's path keeps it as a plain "+".
    EXPECT_EQ(provider->url(QStringLiteral("/names/a+b"))->toString(QUrl::FullyEncoded),
              webDAVAddress(webDAVServer(), WebDAVRealm::basicOverHttps, QStringLiteral("names/a%2Bb")));
}

// A folder asked for without its slash gets a 301 from apache2, and the provider must still
// describe it as a folder. The path it returns is the one asked for, not the redirected one with a
// slash.
TEST(WebDAVProvider, FindsAFolderAddressedWithoutItsSlashThroughTheRedirect)
{
    const auto provider = connectWebDAV(webDAVServer(), WebDAVRealm::anonymous, QStringLiteral("slashed/"));
    provider->createFolder(QStringLiteral("/folder"));
    const auto item = provider->item(QStringLiteral("/folder"));
    EXPECT_TRUE(item.isDirectory);
    EXPECT_EQ(item.path, QStringLiteral("/folder"));
    // Proves that the redirect took place. Without this, a client that added the slash by itself
    // would pass the checks above while leaving the redirect untested.
    EXPECT_TRUE(accessLog().contains("\"PROPFIND /slashed/folder HTTP/1.1\" 301"));
    expectProviderError([&] { (void)provider->item(QStringLiteral("/missing")); }, Kind::notFound);
}

// Creating, copying or moving onto a taken name must fail with alreadyExists and leave the item
// there as it was. The second half checks the progress that copies to free names report.
TEST(WebDAVProvider, RefusesToReplaceWithMkcolCopyOrMove)
{
    const auto provider = connectWebDAV(webDAVServer(), WebDAVRealm::digestOverHttp);
    provider->createFolder(QStringLiteral("/keep"));
    writeWhole(*provider, QStringLiteral("/keep/a"), "original");
    writeWhole(*provider, QStringLiteral("/keep/b"), "ten bytes!");
    EXPECT_EQ(
        expectProviderError([&] { provider->createFolder(QStringLiteral("/keep")); }, Kind::alreadyExists)
            .path(),
        QStringLiteral("/keep"));
    // The error's path is the taken destination, /keep/a, not the source, since that is the item
    // in the way.
    EXPECT_EQ(
        expectProviderError([&] { provider->copyItem(QStringLiteral("/keep/b"), QStringLiteral("/keep/a")); },
                            Kind::alreadyExists)
            .path(),
        QStringLiteral("/keep/a"));
    expectProviderError([&] { provider->moveItem(QStringLiteral("/keep/b"), QStringLiteral("/keep/a")); },
                        Kind::alreadyExists);
    // Read from the server's folder on disk, so the check doesn't depend on the provider that is
    // under test.
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/keep/a")), QByteArray("original"));

    QList<CopyProgress> reports;
    provider->copyItem(QStringLiteral("/keep/b"), QStringLiteral("/keep/c"),
                       [&](const CopyProgress& progress) { reports.append(progress); });
    provider->copyItem(QStringLiteral("/keep"), QStringLiteral("/kept"),
                       [&](const CopyProgress& progress) { reports.append(progress); });
    // One report for each copy, and an ASSERT because both entries are indexed below.
    ASSERT_EQ(reports.size(), 2);
    // A file copy reports its size and one item: "ten bytes!" is 10 bytes. The folder copy that
    // follows reports 0 bytes and 0 items under the folder's own name, although the folder holds
    // two files.
    EXPECT_EQ(reports[0], (CopyProgress{10, 1, QStringLiteral("b")}));
    EXPECT_EQ(reports[1], (CopyProgress{0, 0, QStringLiteral("keep")}));
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/kept/a")), QByteArray("original"));
}

// Basic credentials can go along with a request unasked, but a Digest answer is computed from a
// value in the server's challenge, so it can't be sent ahead. presetsAuthorization() has to tell
// the two apart.
TEST(WebDAVProvider, PresetsBasicFromTheFirstByteAndAnswersDigestChallenges)
{
    const auto basic = connectWebDAV(webDAVServer(), WebDAVRealm::basicOverHttps);
    EXPECT_TRUE(basic->client()->presetsAuthorization());
    basic->createFolder(QStringLiteral("/preset"));
    (void)basic->contentsOfFolder(QStringLiteral("/preset"));
    // The listing is the last request sent, so once its entry is in the log the earlier ones can
    // be counted. The counts below are exact: any provider call added before this line changes
    // them.
    const auto log = logOnceItHolds(webDAVServer(), QStringLiteral("access.log"), "PROPFIND /basic/preset/");
    // Only the probe, which carries no credential, is refused.
    EXPECT_EQ(log.count(" 401 "), 1) << log.toStdString();
    // The connection's PROPFIND, the look for a taken name, MKCOL and the listing.
    EXPECT_EQ(log.count("127.0.0.1 palleskpw \""), 4) << log.toStdString();

    const auto digest = connectWebDAV(webDAVServer(), WebDAVRealm::digestOverHttp);
    EXPECT_FALSE(digest->client()->presetsAuthorization());
    EXPECT_TRUE(digest->item(QStringLiteral("/")).isDirectory);
}

// Covers whole uploads with and without an announced size, and the split of a read into ranges. 40
// MiB is 41943040 bytes, exactly five ranges of 8388608, so the last range ends at byte 41943039.
TEST(WebDAVStreams, FortyMebibytesGoUpSizedAndChunkedAndComeBackInFiveRanges)
{
    const auto provider = connectWebDAV(webDAVServer(), WebDAVRealm::basicOverHttps);
    const auto contents = pattern(40 * 1024 * 1024);
    writeWhole(*provider, QStringLiteral("/sized.bin"), contents, contents.size());
    writeWhole(*provider, QStringLiteral("/chunked.bin"), contents, std::nullopt, 300000);
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("basic/chunked.bin")), contents);

    QList<qsizetype> chunks;
    EXPECT_EQ(readWhole(*provider, QStringLiteral("/sized.bin"), &chunks), contents);
    // Five full chunks and nothing more: a file that ends exactly on a range border must not yield
    // an empty sixth chunk.
    EXPECT_EQ(chunks, QList<qsizetype>(5, WebDAVFileReader::rangeSize));
    EXPECT_EQ(readWhole(*provider, QStringLiteral("/chunked.bin")), contents);
    // Waits for the last range before counting, as entries may reach the log after the client has
    // its answer. Each range must appear exactly once with status 206 and its full length, so a
    // range fetched twice fails as well.
    const auto log = logOnceItHolds(webDAVServer(), QStringLiteral("access.log"), "bytes=33554432-41943039");
    for (const auto* range : {"bytes=0-8388607", "bytes=8388608-16777215", "bytes=16777216-25165823",
                              "bytes=25165824-33554431", "bytes=33554432-41943039"})
        EXPECT_EQ(log.count(QByteArray("\"GET /basic/sized.bin HTTP/1.1\" 206 8388608 \"") + range + '"'), 1)
            << range;

    // A consumer whose job is cancelled stops waiting at once.
    {
        // The stream is opened before the job is cancelled and made current, so the cancellation
        // can only show in next().
        auto stream = provider->readContents(QStringLiteral("/sized.bin"));
        CancellationToken job;
        // Makes job the current one until the end of this block; the reads after the block run
        // outside the cancelled job.
        CurrentCancellation::Scope scope(job);
        job.cancel();
        EXPECT_THROW((void)stream->next(), CancellationError);
    }

    // One byte past a range adds a range of one byte.
    writeWhole(*provider, QStringLiteral("/odd.bin"), contents.left(WebDAVFileReader::rangeSize + 1));
    // The list still holds the five sizes of the first read, and readWhole only appends.
    chunks.clear();
    EXPECT_EQ(readWhole(*provider, QStringLiteral("/odd.bin"), &chunks),
              contents.left(WebDAVFileReader::rangeSize + 1));
    // The file has 8388609 bytes, so the second range starts and ends at byte 8388608.
    EXPECT_EQ(chunks, (QList<qsizetype>{WebDAVFileReader::rangeSize, 1}));
    EXPECT_TRUE(logOnceItHolds(webDAVServer(), QStringLiteral("access.log"), "\"bytes=8388608-8388608\"")
                    .contains("\"GET /basic/odd.bin HTTP/1.1\" 206 1 \"bytes=8388608-8388608\""));
}

// Uploads under Digest must store the body once and whole, even though authentication can involve
// a challenge. The contents are 12582917 bytes: in pieces of 700000 that is 18 writes, the last of
// 682917 bytes, so no piece lines up with a MiB border.
TEST(WebDAVStreams, ADigestUploadStoresExactlyTheBytesWritten)
{
    const auto provider = connectWebDAV(webDAVServer(), WebDAVRealm::digestOverHttp);
    const auto contents = pattern(12 * 1024 * 1024 + 5, 3);
    writeWhole(*provider, QStringLiteral("/chunked.bin"), contents, std::nullopt, 700000);
    writeWhole(*provider, QStringLiteral("/sized.bin"), contents, contents.size());
    // An announced size of 0 with no write at all: finish() alone must still create the file.
    writeWhole(*provider, QStringLiteral("/empty.bin"), {}, 0);
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/chunked.bin")), contents);
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/sized.bin")), contents);
    // An empty byte array means a stored file with nothing in it. A file that isn't there would be
    // std::nullopt, which doesn't compare equal.
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/empty.bin")), QByteArray());
    EXPECT_EQ(readWhole(*provider, QStringLiteral("/sized.bin")), contents);
    EXPECT_TRUE(accessLog().contains("\"PUT /digest/empty.bin HTTP/1.1\" 201"));
    EXPECT_EQ(accessLog().count("\"GET /digest/empty.bin"), 0) << "an empty file is read without a request";
}

// A ranged read must hand out the bytes it asked for or fail. The cases differ in how the answer
// strays: a whole file instead of a range, a shorter range, a start past the end, and a file
// emptied after its size was learned.
TEST(WebDAVStreams, RangesThatAreNotTheAskedBytesFailTheRead)
{
    const auto anonymous = connectWebDAV(webDAVServer(), WebDAVRealm::anonymous);
    // 1000 bytes more than one range, so a whole-file answer can't be taken for the first range,
    // and a second range comes back short.
    const auto contents = pattern(WebDAVFileReader::rangeSize + 1000);
    writeWhole(*anonymous, QStringLiteral("/norange/big.bin"), contents);
    writeWhole(*anonymous, QStringLiteral("/norange/small.bin"), "whole");

    // Where Range headers are dropped, the whole file comes back to the first range.
    auto stream = anonymous->readContents(QStringLiteral("/norange/big.bin"));
    // The error may come from any next(), so the loop reads on until one throws.
    const auto refused = caught<WebDAVError>([&] {
        while (stream->next()) {
        }
    });
    // Status 200 is a success in itself; here it fails the read because a 206 was needed, and the
    // error carries the 200.
    EXPECT_EQ(refused, WebDAVError::requestFailed(200));
    EXPECT_EQ(readWhole(*anonymous, QStringLiteral("/norange/small.bin")), QByteArray("whole"))
        << "a 200 to the one range that is the whole file is that file";

    // A size that is larger than the file (it shrank since the read began): the range that finds its end,
    // answered with a shorter range or, past the end, with 416, fails the read as a file that ended early
    // rather than leave a gap.
    for (const qint64 size : {qint64(contents.size()), WebDAVFileReader::rangeSize}) {
        // Names the size in failure messages, since both rounds run the same checks.
        SCOPED_TRACE(size);
        writeWhole(*anonymous, QStringLiteral("/big.bin"), contents.left(size));
        // Built directly so that it can be given a size the file doesn't have: 25165824 bytes,
        // three ranges. With 8389608 bytes stored, the second range yields just 1000 bytes; with
        // 8388608 stored, it starts exactly at the end and gets a 416.
        WebDAVFileReader longer(anonymous->client(), QStringLiteral("/big.bin"),
                                3 * WebDAVFileReader::rangeSize);
        EXPECT_EQ(longer.next()->size(), WebDAVFileReader::rangeSize);
        // In both rounds the error gives 8388608 as the bytes read. The 1000 bytes of the short
        // second range are neither handed out nor counted.
        EXPECT_EQ(caught<TransferError>([&] { (void)longer.next(); }),
                  TransferError::readEndedEarly(QStringLiteral("big.bin"), WebDAVFileReader::rangeSize,
                                                3 * WebDAVFileReader::rangeSize));
        EXPECT_EQ(longer.next(), std::nullopt) << "a failed read hands out nothing more";
    }
    // Emptied: the first range finds nothing.
    writeWhole(*anonymous, QStringLiteral("/big.bin"), {});
    WebDAVFileReader emptied(anonymous->client(), QStringLiteral("/big.bin"),
                             3 * WebDAVFileReader::rangeSize);
    // With no bytes in the file even the first range fails, and the error counts 0 bytes of the
    // 25165824 expected.
    EXPECT_EQ(caught<TransferError>([&] { (void)emptied.next(); }),
              TransferError::readEndedEarly(QStringLiteral("big.bin"), 0, 3 * WebDAVFileReader::rangeSize));

    // A file of unknown size is read with one plain GET.
    writeWhole(*anonymous, QStringLiteral("/big.bin"), contents);
    // With no size the reader can't work out its ranges, so it takes the body as one stream, in
    // pieces of whatever length arrives.
    WebDAVFileReader unknown(anonymous->client(), QStringLiteral("/big.bin"), std::nullopt);
    QByteArray whole;
    while (auto piece = unknown.next())
        whole.append(*piece);
    EXPECT_EQ(whole, contents);
    // The final "-" is the log's mark for a request that had no Range header; 200 and the full
    // 8389608 bytes show that one answer carried the whole file.
    EXPECT_TRUE(accessLog().contains("\"GET /big.bin HTTP/1.1\" 200 " + QByteArray::number(contents.size()) +
                                     " \"-\""));
}

namespace Pallesk {
// Declared by hand, so its name, namespace and parameter list have to match the definition for the
// test to link.
void registerPalleskWebDAV();
}

// Looks the module up by two address schemes and then by a live provider, which must all lead to
// the same kind.
TEST(WebDAVModule, TheRegistryKnowsWebDAVAddressesAndProviders)
{
    registerPalleskWebDAV();
    const auto module = ServerModules::module(QStringLiteral("webdav"));
    // An ASSERT, because the module is dereferenced right after.
    ASSERT_TRUE(module);
    EXPECT_EQ(module->kind, "webdav");
    EXPECT_EQ(ServerModules::module(QStringLiteral("davs"))->kind, "webdav");
    const auto destination = WebDAVDestination::parse(
        QStringLiteral("webdav://127.0.0.1:%1/").arg(webDAVServer().port(0)), std::nullopt);
    ASSERT_TRUE(destination);
    const auto provider = WebDAVFileSystemProvider::connect(*destination, std::nullopt);
    // The id shows that a webdav address becomes an http one. Nothing stands between "webdav:" and
    // "@" because this destination has no user.
    EXPECT_EQ(provider->id(), QStringLiteral("webdav:@http://127.0.0.1:%1/").arg(webDAVServer().port(0)));
    EXPECT_TRUE(provider->item(QStringLiteral("/")).isDirectory);
    // Its addresses are http ones; the module still knows the provider as its own.
    EXPECT_EQ(ServerModules::kindOf(*provider), "webdav");
}

// Each part makes a connection or a request fail early, then checks the kind or the words of the
// error and, where it matters, the logs for what was still sent.
TEST(WebDAVFaults, RefusedLoginsRedirectionsAndUntrustedCertificatesSendNothingFurther)
{
    auto& server = webDAVServer();
    const auto refused = caught<WebDAVError>(
        [&] { (void)connectWebDAV(server, WebDAVRealm::basicOverHttps, {}, QStringLiteral("wrong")); });
    EXPECT_EQ(refused.description(), QStringLiteral("“127.0.0.1” didn’t accept the user name and password."));
    // The suggestion is compared in full because the user reads it; changing the wording means
    // changing it here too.
    EXPECT_EQ(
        refused.recoverySuggestion(),
        QStringLiteral("Check them, and if the server uses two-factor authentication, use an app password."));
    EXPECT_EQ(caught<WebDAVError>([&] {
                  (void)connectWebDAV(server, WebDAVRealm::digestOverHttp, {}, QStringLiteral("wrong"));
              }).kind(),
              WebDAVError::Kind::authenticationFailed);

    // The redirected check is the answer; its target never hears of the client.
    const auto redirected = caught<WebDAVError>([&] {
        (void)WebDAVFileSystemProvider::connect(
            *WebDAVDestination::parse(QStringLiteral("http://127.0.0.1:%1/redirect/").arg(server.port(0)),
                                      QStringLiteral("palleskpw")),
            QStringLiteral("pallesk-test-password"));
    });
    EXPECT_EQ(redirected.kind(), WebDAVError::Kind::notWebDAV);
    EXPECT_TRUE(logOnceItHolds(server, QStringLiteral("access.log"), "/redirect/")
                    .contains("\"PROPFIND /redirect/ HTTP/1.1\" 302"));
    // A PUT that is redirected fails with the redirection; its body goes nowhere else.
    const auto anonymous = connectWebDAV(server, WebDAVRealm::anonymous);
    // The redirection's own status must come back as the error. Following it would send the body
    // to the redirect's target.
    EXPECT_EQ(
        caught<WebDAVError>([&] { writeWhole(*anonymous, QStringLiteral("/redirect/up.bin"), "body"); }),
        WebDAVError::requestFailed(302));
    // The second log belongs to the redirect's target. It must still be empty after both the
    // redirected check and the redirected PUT.
    EXPECT_EQ(logOnceItHolds(server, QStringLiteral("second-access.log"), "never"), QByteArray());

    // Without the test authority the TLS handshake fails before the probe's request, let alone a login.
    Defaults::standard().setString(HttpSession::trustedCertificateKey, QString());
    // Each request adds one line to the log, so an equal count after the failed connection shows
    // that no request got through.
    const auto before = accessLog().count('\n');
    // A handshake that fails is an HttpError: there was no HTTP answer from which a WebDAVError
    // could be made.
    const auto untrusted = caught<HttpError>([&] {
        (void)WebDAVFileSystemProvider::connect(
            *WebDAVDestination::parse(webDAVAddress(server, WebDAVRealm::basicOverHttps),
                                      QStringLiteral("palleskpw")),
            QStringLiteral("pallesk-test-password"));
    });
    EXPECT_EQ(untrusted.kind(), HttpError::Kind::secureConnectionFailed);
    EXPECT_EQ(untrusted.recoverySuggestion(),
              QStringLiteral("The server’s certificate isn’t trusted on this computer, or it was made for "
                             "another name."));
    EXPECT_EQ(accessLog().count('\n'), before);
    // Parsing and connecting both happen inside the lambda, so an invalidAddress error from either
    // one satisfies the check.
    EXPECT_EQ(caught<WebDAVError>([&] {
                  (void)WebDAVFileSystemProvider::connect(
                      *WebDAVDestination::parse(QStringLiteral("ftp://127.0.0.1/"), std::nullopt),
                      std::nullopt);
              }).kind(),
              WebDAVError::Kind::invalidAddress);
}

// Cancels uploads over an existing file, to a new name and inside a cancelled job. The first must
// leave the old contents, the other two must leave no file, and none may leave a temporary one.
TEST(WebDAVFaults, CancelledUploadsLeaveTheOldFileOrNothing)
{
    const auto provider = connectWebDAV(webDAVServer(), WebDAVRealm::digestOverHttp);
    writeWhole(*provider, QStringLiteral("/old.bin"), "the old contents");
    const auto replacement = pattern(6 * 1024 * 1024);
    for (const bool sized : {false, true}) {
        // The sized writer is promised 18 MiB but gets two pieces of 6 MiB, so the upload is still
        // incomplete when cancel() comes. With the full size written, the server could already
        // have stored the new file.
        auto writer = sized ? provider->makeSizedWriter(QStringLiteral("/old.bin"), 3 * replacement.size())
                            : provider->makeWriter(QStringLiteral("/old.bin"));
        writer->write(replacement);
        writer->write(replacement);
        writer->cancel();
        EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/old.bin")),
                  QByteArray("the old contents"));
    }
    // Deleting is the right clean-up for a new file only. Here the name held a file before the
    // upload, and a DELETE would destroy it.
    EXPECT_FALSE(accessLog().contains("DELETE /digest/old.bin")) << "a replaced file is never deleted";

    {
        auto writer = provider->makeWriter(QStringLiteral("/new.bin"));
        writer->write(replacement);
        writer->cancel();
    }
    {
        // A job cancelled in the middle still cleans up after itself.
        CancellationToken job;
        CurrentCancellation::Scope scope(job);
        // Declared after the scope, so it is destroyed first: what the writer does on destruction
        // still runs under the cancelled job and must work there.
        auto writer = provider->makeWriter(QStringLiteral("/abandoned.bin"));
        writer->write(replacement);
        job.cancel();
        // The cancellation surfaces in write() itself. No cancel() follows, so the clean-up can't
        // depend on the caller.
        EXPECT_THROW(writer->write(replacement), CancellationError);
    }
    // std::nullopt means there is no such file; an empty or partial file would compare unequal.
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/new.bin")), std::nullopt);
    EXPECT_EQ(servedFile(webDAVServer(), QStringLiteral("digest/abandoned.bin")), std::nullopt);
    // apache2 removes its temporary file of an aborted PUT once it notices the connection is gone.
    QStringList names;
    // Looks up to 3000 times with 10 ms between looks, about 30 seconds at most, and stops as soon
    // as one name is left.
    for (int attempt = 0; attempt < 3000; ++attempt) {
        // Hidden files are included so that a temporary file with a leading dot is seen too.
        names =
            QDir(webDAVServer().filePath(QStringLiteral("dav/digest"))).entryList(QDir::Files | QDir::Hidden);
        if (names.size() == 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(names, QStringList{QStringLiteral("old.bin")}) << "no temporary file is left either";
}

// Kills the server while a download and an upload are both under way. The download must leave
// nothing in the local folder, and the upload must leave the old file on the server.
TEST(WebDAVFaults, AServerThatDiesLosesNothing)
{
    // A server of this case's own, killed in the middle.
    auto server = TestServer::start(QStringLiteral("apache2"));
    const auto provider = connectWebDAV(*server, WebDAVRealm::anonymous);
    const auto contents = pattern(40 * 1024 * 1024);
    writeWhole(*provider, QStringLiteral("/download.bin"), contents);
    writeWhole(*provider, QStringLiteral("/kept.bin"), "kept");

    // A download into a local file: the fifth range starts only after the server is gone.
    const TemporaryFolder local;
    const auto target = local.path() + QStringLiteral("/download.bin");
    const auto localProvider = LocalFileSystemProvider::create();
    auto stream = provider->readContents(QStringLiteral("/download.bin"));
    auto localWriter = localProvider->makeWriter(target);
    // One chunk is written before the kill, so the local writer has real data to throw away.
    localWriter->write(*stream->next());

    auto upload = provider->makeWriter(QStringLiteral("/kept.bin"));
    // Sends 4 of the 40 MiB, so the upload has begun but can't be complete when the server dies.
    upload->write(contents.left(4 * 1024 * 1024));
    server->kill();

    EXPECT_ANY_THROW({
        while (auto chunk = stream->next())
            localWriter->write(*chunk);
    });
    // The download failed in the reader, which the local writer knows nothing about; it has to be
    // cancelled for its partial data to go.
    localWriter->cancel();
    EXPECT_FALSE(QFile::exists(target));
    // The hidden filter matters: a leftover temporary file could carry a leading dot and escape a
    // plain listing.
    EXPECT_TRUE(
        QDir(local.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());

    // The lost connection may show in write() or not before finish(), depending on how much is
    // buffered, so both stand inside the check.
    EXPECT_ANY_THROW({
        upload->write(contents.mid(4 * 1024 * 1024));
        upload->finish();
    });
    // cancel() must also work on a writer that has already failed and whose server no longer
    // answers.
    upload->cancel();
    // Read from disk, which still works after the server is dead.
    EXPECT_EQ(servedFile(*server, QStringLiteral("kept.bin")), QByteArray("kept"));
}

namespace {

// The stand-in of PalleskWebDAV/tests/standins/hostile-webdav.sh, for answers apache2 never gives.
std::shared_ptr<WebDAVFileSystemProvider> connectStandIn(const TestServer& server)
{
    const auto destination =
        WebDAVDestination::parse(QStringLiteral("http://127.0.0.1:%1/dav/").arg(server.port()), std::nullopt);
    return WebDAVFileSystemProvider::connect(*destination, std::nullopt);
}

// The stand-in logs every request it has no answer for.
void expectOnlyAnsweredRequests(const TestServer& server)
{
    EXPECT_FALSE(QFile::exists(server.filePath(QStringLiteral("unexpected.log"))))
        << logOnceItHolds(server, QStringLiteral("unexpected.log"), {}).toStdString();
}

} // namespace

// Trusting each href would let a listing point at itself or its parent, and a walk through the
// folders would never end. Only direct children of the folder asked for may come through.
TEST(WebDAVFaults, AListingShowsOnlyTheFoldersOwnChildren)
{
    // apache2 never names other items in a listing: a stand-in answers those hrefs.
    auto server = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/hostile-webdav.sh"));
    const auto provider = connectStandIn(*server);

    QStringList listed;
    // The slash added to folders puts path, type and order into one string, so a single comparison
    // checks all three.
    for (const auto& item : provider->contentsOfFolder(QStringLiteral("/loop")))
        listed.append(item.path + (item.isDirectory ? QStringLiteral("/") : QString()));
    // Not the folder itself or its parent (through "..", "%2e%2e", "." or the base), nothing deeper, nothing
    // of another folder or host: a walk of the listing ends, and every row is the item it shows.
    EXPECT_EQ(listed.join(' ').toStdString(), "/loop/inner/ /loop/file.txt /loop/absolute.txt");
    expectOnlyAnsweredRequests(*server);
}

// When several answers name one child the first decides, type included. Names are compared after
// decoding, so "%79" is the same child as "y".
TEST(WebDAVFaults, AListingThatNamesAChildTwiceShowsItOnceAsItsFirstAnswer)
{
    // apache2 never lists a name twice: the stand-in lists x as a folder and then as a file, and y three
    // times, once as "%79".
    auto server = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/hostile-webdav.sh"));
    const auto provider = connectStandIn(*server);
    QStringList listed;
    for (const auto& item : provider->contentsOfFolder(QStringLiteral("/dup")))
        listed.append(item.path + (item.isDirectory ? QStringLiteral("/") : QString()));
    EXPECT_EQ(listed.join(' ').toStdString(), "/dup/x/ /dup/y");

    // A copy takes each once: no name clash with itself.
    TemporaryFolder local;
    // Runs a whole transfer over the same listing. If x came through twice, the copy would meet a
    // destination that it had just made itself.
    runTransferOnThread({TransferKind::copy,
                         {QStringLiteral("/dup")},
                         provider,
                         local.path(),
                         LocalFileSystemProvider::create()});
    EXPECT_EQ(QDir(local.filePath(QStringLiteral("dup"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"x", "y"}));
    // x was listed first as a folder, so the copy must make a folder and not the file of the
    // second answer.
    EXPECT_TRUE(QFileInfo(local.filePath(QStringLiteral("dup/x"))).isDir());
    QFile copied(local.filePath(QStringLiteral("dup/y")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("the file y\n"));
    expectOnlyAnsweredRequests(*server);
}

// Relative hrefs have to be resolved against the folder's address and decoded, which is how "a
// b.txt" gets its space. Answers that aren't listings must become errors, never an empty folder.
TEST(WebDAVFaults, RelativeHrefsAreListedAndAnswersThatAreNoListingFail)
{
    // apache2 writes absolute paths and answers every PROPFIND with a multistatus: the stand-in answers with
    // relative references, a login page, and documents that are no multistatus.
    auto server = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/hostile-webdav.sh"));
    const auto provider = connectStandIn(*server);
    QStringList listed;
    for (const auto& item : provider->contentsOfFolder(QStringLiteral("/relative")))
        listed.append(item.path + (item.isDirectory ? QStringLiteral("/") : QString()));
    EXPECT_EQ(listed.join(' ').toStdString(),
              "/relative/file.txt /relative/sub/ /relative/dot.txt /relative/a b.txt");

    const QString notWebDAV = QStringLiteral("“127.0.0.1” didn’t answer as a WebDAV server.");
    const QString unreadable =
        QStringLiteral("“%1” couldn’t be accessed. The server’s answer couldn’t be read.");
    // Pairs each call with the sentence it must give. The login page means that the server isn't
    // WebDAV at all; the two unreadable documents are blamed on the answer and name the folder
    // that was asked for.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { (void)provider->contentsOfFolder(QStringLiteral("/portal")); }, notWebDAV},
        {[&] { (void)provider->item(QStringLiteral("/portal")); }, notWebDAV},
        {[&] { (void)provider->contentsOfFolder(QStringLiteral("/page207")); }, unreadable.arg("page207")},
        {[&] { (void)provider->contentsOfFolder(QStringLiteral("/garbled")); }, unreadable.arg("garbled")},
    };
    for (const auto& [work, expected] : cases) {
        // Catches the common base Error rather than using caught(), so the cases needn't agree on
        // one error type. ADD_FAILURE doesn't end the test, so the remaining cases still run.
        try {
            work();
            ADD_FAILURE() << "no error for " << expected.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.description(), expected);
        }
    }
    EXPECT_EQ(WebDAVError::notWebDAV(QStringLiteral("h")).recoverySuggestion(),
              QStringLiteral("Check the address. Nextcloud and ownCloud use one ending in "
                             "/remote.php/dav/files/your-user-name."));
    expectOnlyAnsweredRequests(*server);
}

// Breaks downloads in the middle of the body, first by stopping the server's processes and then by
// killing them. The errors must name the file and tell a stall, a lost connection and an
// unreachable server apart.
TEST(WebDAVFaults, ADownloadThatIsCutOrStallsNamesTheFile)
{
    using namespace std::chrono_literals;
    auto server = TestServer::start(QStringLiteral("apache2"));
    const auto provider = connectWebDAV(*server, WebDAVRealm::anonymous);
    // Far more than the sockets between the two can hold, so the cut lands in the middle of the body.
    const auto contents = pattern(64 * 1024 * 1024);
    writeWhole(*provider, QStringLiteral("/stalled.bin"), contents);
    writeWhole(*provider, QStringLiteral("/cut.bin"), contents);
    // Short, to keep the test quick. It applies to the client made here; the provider above was
    // connected without it.
    constexpr auto idle = 3s;
    const auto client = std::make_shared<WebDAVClient>(QUrl(webDAVAddress(*server, WebDAVRealm::anonymous)),
                                                       std::nullopt, std::nullopt, false, idle);

    // A server that stops answering in the middle of a GET.
    WebDAVFileReader stalled(client, QStringLiteral("/stalled.bin"), std::nullopt);
    // The first piece proves that the body has begun to arrive, so the stop below hits a running
    // GET and not its start.
    ASSERT_TRUE(stalled.next());
    ::kill(-server->pid(), SIGSTOP);
    // The read runs on its own thread so that this one can put a limit on the wait and wake the
    // server afterwards.
    auto reading = std::async(std::launch::async, [&] {
        while (stalled.next()) {
        }
    });
    // Waits at most 33 seconds for a limit of 3. The result is kept in a variable because the
    // server must be resumed before the ASSERT can leave the test: the future's destructor waits
    // for the thread, which could hang on a stopped server.
    const bool ended = reading.wait_for(idle + 30s) == std::future_status::ready;
    ::kill(-server->pid(), SIGCONT);
    ASSERT_TRUE(ended) << "the read still waited for the stopped server";
    // get() throws the reading thread's exception again on this one, where caught() can take it.
    EXPECT_EQ(caught<HttpError>([&] { reading.get(); }).description(),
              QStringLiteral("The server “127.0.0.1” stopped answering while working on “stalled.bin”."));

    // A server that goes away in the middle of a GET, and in the middle of a ranged read.
    WebDAVFileReader cut(client, QStringLiteral("/cut.bin"), std::nullopt);
    ASSERT_TRUE(cut.next());
    // A ranged read is opened beside the plain one, so that a single kill breaks both.
    auto ranged = provider->readContents(QStringLiteral("/cut.bin"));
    ASSERT_TRUE(ranged->next());
    server->kill();
    const auto lost = caught<HttpError>([&] {
        while (cut.next()) {
        }
    });
    EXPECT_EQ(lost.description(),
              QStringLiteral("The connection to “127.0.0.1” was lost while working on “cut.bin”."));
    EXPECT_EQ(lost.recoverySuggestion(),
              QStringLiteral("The connection broke off. Check your network connection and try again."));
    // Only the end of the sentence is checked: the next range may find its connection broken or
    // fail to make a new one, and those begin differently.
    EXPECT_TRUE(caught<HttpError>([&] {
                    while (ranged->next()) {
                    }
                })
                    .description()
                    .endsWith(QStringLiteral(" while working on “cut.bin”.")));
    // Here readContents() itself throws, before any next(), since opening a file already needs the
    // server.
    EXPECT_EQ(
        caught<HttpError>([&] { (void)provider->readContents(QStringLiteral("/cut.bin")); }).description(),
        QStringLiteral("The server “127.0.0.1” couldn’t be reached while working on “cut.bin”."));
}

// The reverse of the stalled download: the server stops taking data, the socket buffers fill up,
// and the upload must end by the idle limit rather than block for good.
TEST(WebDAVFaults, AnUploadToAServerThatStopsReadingEndsAtTheIdleTime)
{
    using namespace std::chrono_literals;
    auto server = TestServer::start(QStringLiteral("apache2"));
    constexpr auto idle = 3s;
    const auto client = std::make_shared<WebDAVClient>(QUrl(webDAVAddress(*server, WebDAVRealm::anonymous)),
                                                       std::nullopt, std::nullopt, false, idle);
    const auto piece = pattern(1024 * 1024);
    // The writer lives inside the thread's function, so its clean-up after the failure is part of
    // the time measured below.
    auto upload = std::async(std::launch::async, [&] {
        WebDAVFileWriter writer(client, QStringLiteral("/stalled.bin"), std::nullopt);
        writer.write(piece);
        ::kill(-server->pid(), SIGSTOP);
        // Far more than the sockets between the two can hold.
        for (int count = 0; count < 256; ++count)
            writer.write(piece);
        // Not expected to be reached: the 256 MiB written in the loop can't fit in the buffers, so
        // a write should fail first.
        writer.finish();
    });
    // libcurl notices the stall up to 6 s late; the failed upload's clean-up then waits no longer than the
    // idle time again, rather than once per attempt.
    const bool ended = upload.wait_for(idle + 6s + idle + 6s) == std::future_status::ready;
    ::kill(-server->pid(), SIGCONT);
    // Checked only after the server runs again, so that leaving the test here can't wait on a
    // thread stuck at a stopped server. The limit above comes to 3 + 6 + 3 + 6 = 18 seconds.
    ASSERT_TRUE(ended) << "the upload still waited for the stopped server";
    EXPECT_EQ(caught<HttpError>([&] { upload.get(); }).kind(), HttpError::Kind::timedOut);
}

namespace {

// Files made straight in the served folder (much faster than PUTs), owned as the server's own are.
void makeServedFiles(const TestServer& server, const QString& folder, int count)
{
    // The ASSERT macros return from the function they stand in, so this helper has to be void, and
    // a failure here ends the helper but not the calling test.
    const QString root = server.filePath(QStringLiteral("dav"));
    // The owner is read from the served root, so no user name has to be known. Giving files to
    // another user needs the right to do so; without it the chown checks fail.
    struct stat owner = {};
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &owner), 0);
    const QString path = root + QLatin1Char('/') + folder;
    ASSERT_TRUE(QDir().mkpath(path));
    // Changes just the last folder of the path; any parents that mkpath made would keep the test's
    // own user.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner.st_uid, owner.st_gid), 0);
    for (int index = 0; index < count; ++index) {
        // Names run from "file 0.txt" to one below count, and each file holds its index as text.
        const QString file = path + QStringLiteral("/file %1.txt").arg(index);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::number(index));
        out.close();
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), owner.st_uid, owner.st_gid), 0);
    }
}

bool servedPathExists(const TestServer& server, const QString& path)
{
    // Looks at the disk and sends no request, so it adds nothing to the log and also works while
    // the server is stopped or dead.
    return QFileInfo::exists(server.filePath(QStringLiteral("dav/") + path));
}

} // namespace

// Goes through the ways a server-side COPY can end early: cancelled, failed at one member, refused
// before it starts, and cut off with the server. Whatever the copy made must be deleted again, or
// the error must say that it may be left.
TEST(WebDAVFaults, ServerCopiesThatDoNotFinishLeaveNothingBehind)
{
    using namespace std::chrono_literals;
    auto server = TestServer::start(QStringLiteral("apache2"));
    const auto provider = connectWebDAV(*server, WebDAVRealm::anonymous);
    // Enough files to keep the COPY running while this thread notices it and stops the server.
    makeServedFiles(*server, QStringLiteral("many"), 4000);

    // Cancelled while the server copies: the server still finishes, and then the copy is deleted again.
    CancellationToken job;
    // The copy runs on its own thread and makes job current there, while this thread keeps hold of
    // job to cancel it. job is declared before the future, so it outlives the thread: the future's
    // destructor waits for that thread first.
    auto copy = std::async(std::launch::async, [&] {
        CurrentCancellation::Scope scope(job);
        provider->copyItem(QStringLiteral("/many"), QStringLiteral("/copy"));
    });
    // Polls the disk every millisecond, for at least 30 seconds before giving up, until the
    // destination folder appears. That is the sign that the COPY has begun.
    for (int wait = 0; wait < 30000 && !servedPathExists(*server, QStringLiteral("copy")); ++wait)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(servedPathExists(*server, QStringLiteral("copy"))) << "the COPY never started";
    ::kill(-server->pid(), SIGSTOP); // the cancel lands while the server is in the middle of it
    // Cancelled while the server is stopped, so the COPY can't finish first and turn this into a
    // plain success.
    job.cancel();
    // The client goes on waiting for the answer (a server's copy ends anyway) and looks at its job in its
    // own time; nothing outside shows that look, so the stopped server gets a moment before it goes on.
    std::this_thread::sleep_for(300ms);
    ::kill(-server->pid(), SIGCONT);
    // The copy itself went through on the server, but the caller must still see a cancellation and
    // not a success.
    EXPECT_THROW(copy.get(), CancellationError);
    (void)logOnceItHolds(*server, QStringLiteral("access.log"), "\"COPY /many/ HTTP/1.1\"");
    EXPECT_FALSE(servedPathExists(*server, QStringLiteral("copy")));
    // count() includes "." and "..", hence the 2 on top of the 4000 files.
    EXPECT_EQ(QDir(server->filePath(QStringLiteral("dav/many"))).count(), 4000u + 2u)
        << "the source is whole";

    // Cut by a failure (a member the server can't read): the part it copied is deleted again.
    makeServedFiles(*server, QStringLiteral("broken"), 20);
    // With no permissions left, a server that doesn't run as root can't open this one file out of
    // the 20, and the COPY fails there.
    ASSERT_EQ(
        ::chmod(QFile::encodeName(server->filePath(QStringLiteral("dav/broken/file 10.txt"))).constData(), 0),
        0);
    // The caller gets the COPY's own error, the 500, although a clean-up followed it.
    EXPECT_EQ(caught<WebDAVError>(
                  [&] { provider->copyItem(QStringLiteral("/broken"), QStringLiteral("/broken copy")); }),
              WebDAVError::requestFailed(500));
    EXPECT_FALSE(servedPathExists(*server, QStringLiteral("broken copy")));

    // What was there before is never deleted: the copy is refused before it is sent.
    writeWhole(*provider, QStringLiteral("/there"), "there before");
    // The source is the folder that can't be fully copied, so if the request were sent it could
    // fail and set off the clean-up, which would delete /there.
    expectProviderError([&] { provider->copyItem(QStringLiteral("/broken"), QStringLiteral("/there")); },
                        Kind::alreadyExists);
    EXPECT_EQ(servedFile(*server, QStringLiteral("there")), QByteArray("there before"));

    // Cut off with the server: the error says what may be left.
    auto lost = std::async(std::launch::async,
                           [&] { provider->copyItem(QStringLiteral("/many"), QStringLiteral("/lost")); });
    for (int wait = 0; wait < 30000 && !servedPathExists(*server, QStringLiteral("lost")); ++wait)
        std::this_thread::sleep_for(1ms);
    // Only an EXPECT, so the kill below still happens and the copying thread comes to an end.
    EXPECT_TRUE(servedPathExists(*server, QStringLiteral("lost"))) << "the COPY never started";
    server->kill();
    // With the server dead the clean-up can't succeed either, so the error names the destination,
    // where a partial copy may remain, and not the source.
    const auto failure = caught<FileSystemProviderError>([&] { lost.get(); });
    EXPECT_EQ(failure.path(), QStringLiteral("/lost"));
    EXPECT_EQ(failure.reason(),
              QStringLiteral("The copy failed on the server, and the part it made couldn’t be deleted."));
}

// A 207 belongs to the success range, but for a COPY it reports members that failed. Taking it as
// success would hide an incomplete copy.
TEST(WebDAVFaults, ACopyWhoseMembersFailedIsAFailureAndIsDeletedAgain)
{
    // apache2 stops a COPY at the first failing member; other servers answer 207 and copy the rest.
    auto server = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/hostile-webdav.sh"));
    const auto provider = connectStandIn(*server);
    EXPECT_EQ(caught<WebDAVError>(
                  [&] { provider->copyItem(QStringLiteral("/partial"), QStringLiteral("/partial copy")); }),
              WebDAVError::requestFailed(207));
    EXPECT_TRUE(logOnceItHolds(*server, QStringLiteral("requests.log"), "DELETE")
                    .contains("DELETE /dav/partial%20copy/ 204"));
    expectOnlyAnsweredRequests(*server);
}

// Nothing in a DELETE's body is needed, so gathering it would only cost memory, as much as the
// server cares to send.
TEST(WebDAVFaults, AnswersThatCountByTheirStatusAreNeverHeld)
{
    // A DELETE answered with 300 MB: the status is the answer, and the body is dropped, not gathered.
    auto server = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/hostile-webdav.sh"));
    const auto provider = connectStandIn(*server);
    EXPECT_NO_THROW(provider->deleteItem(QStringLiteral("/chatty")));
    expectOnlyAnsweredRequests(*server);
}

// A listing without an end must stop by itself, in one of two ways. New names reach the limit on
// items; one repeated name counts as a single item and never would, so the size of the answer has
// to stop it.
TEST(WebDAVFaults, ListingsThatNeverEndStopAtTheBound)
{
    // No real server answers a PROPFIND for ever: the stand-in does, naming a new file in every response or
    // the same one again and again. Either ends with the bound's sentence: at the bound of items, or at the
    // answer's size for that many items.
    auto server = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/endless-webdav.sh"));
    const auto provider = connectStandIn(*server);
    // Well below what a real folder might hold, to keep the test short, and no multiple of 1024,
    // so that rounding shows in the reported count.
    constexpr qint64 bound = 3500;
    provider->setListedItemsLimit(bound);
    const struct {
        const char* folder;
        // Progress is counted in whole steps of 1024 items. Integer division gives 3500 / 1024 =
        // 3, and 3 * 1024 = 3072 is reported before the limit stops the listing. The repeated item
        // never fills a first step, so 0 is reported.
        qint64 reported;
    } cases[] = {{"/endless", bound / 1024 * 1024}, {"/repeating", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = QString::fromLatin1(c.folder);
        // A new counter for each case, so the 3072 of the first can't carry over into the second.
        const auto counter = std::make_shared<ListingProgress::Counter>(0);
        {
            // Listings count into this counter while the scope is open; it closes at the end of
            // the block, before the count is read.
            const ListingProgress::Scope counting(counter);
            EXPECT_EQ(caught<FileSystemProviderError>([&] { (void)provider->contentsOfFolder(folder); }),
                      ListingProgress::tooManyItems(folder, bound));
        }
        EXPECT_EQ(counter->load(), c.reported);
    }
    // The same provider still lists a normal folder, with the limit in place and after two
    // listings that were broken off.
    EXPECT_EQ(provider->contentsOfFolder(QStringLiteral("/")).size(), 4);
}
