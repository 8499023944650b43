// The S3 provider against fauxqs, a second implementation of S3, where it answers otherwise than s3rver: it
// lists keys in an order of its own (so that pages name keys again), takes bodies of at most 11 MiB, and
// refuses a body that comes without a type.
#include "FileSystemProviderError.h"
#include "ListingProgress.h"
#include "LocalFileSystemProvider.h"
#include "S3Client.h"
#include "S3ErrorCapture.h"
#include "S3TestConnection.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "TransferTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const TestServerEnvironment* const fauxqs =
    addTestServerEnvironment("fauxqs", {.environment = {"PALLESK_S3RVER_BUCKETS=data"}});

constexpr qint64 mebibyte = 1024 * 1024;

void write(FileSystemProvider& provider, const QString& path, const QByteArray& contents)
{
    auto writer = provider.makeWriter(path);
    for (qint64 offset = 0; offset < contents.size(); offset += mebibyte)
        writer->write(contents.mid(offset, mebibyte));
    writer->finish();
}

// One-byte objects, eight requests at a time.
void putObjects(S3FileSystemProvider& provider, const QStringList& keys)
{
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 8; ++worker) {
        workers.emplace_back([&, worker] {
            for (qsizetype i = worker; i < keys.size(); i += 8) {
                S3Request request;
                request.method = "PUT";
                request.bucket = QStringLiteral("data");
                request.key = keys[i];
                request.addHeader("Content-Type", "text/plain");
                request.body = "x";
                (void)provider.client()->request(request);
            }
        });
    }
    for (auto& thread : workers)
        thread.join();
}

} // namespace

TEST(FauxqsProvider, PagesThatNameKeysAgainListEachItemOnce)
{
    // fauxqs sorts keys for the reader's language (a0000 … a0998, B0, C0) but goes on after a page's last
    // key in code order, where every "a" key lies beyond "B0": the second page names them all again.
    const auto provider = connectToLoopback(fauxqs->server().port());
    QStringList keys;
    for (int i = 0; i < 999; ++i)
        keys.append(QStringLiteral("twice/a%1").arg(i, 4, 10, QLatin1Char('0')));
    keys << QStringLiteral("twice/B0") << QStringLiteral("twice/C0");
    putObjects(*provider, keys);

    const auto counter = std::make_shared<ListingProgress::Counter>(0);
    QList<FileItem> items;
    {
        const ListingProgress::Scope counting(counter);
        items = provider->contentsOfFolder(QStringLiteral("/data/twice"));
    }
    QStringList listed;
    for (const FileItem& item : items)
        listed.append(item.path.section(u'/', 3));
    keys.replaceInStrings(QStringLiteral("twice/"), QString());
    listed.sort();
    keys.sort();
    EXPECT_EQ(listed, keys);
    EXPECT_EQ(counter->load(), keys.size()) << "the count the pane shows while it lists";

    // A search, and copies down through the engine, take each once too.
    qsizetype found = 0;
    auto search = provider->searchItems(QStringLiteral("/data/twice"));
    while (auto batch = search->next())
        found += batch->size();
    EXPECT_EQ(found, keys.size());
    TemporaryFolder local;
    const auto run = runEngine(makeRequest(TransferKind::copy, {QStringLiteral("/data/twice")}, provider,
                                           local.path(), LocalFileSystemProvider::create()));
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_EQ(QDir(local.filePath(QStringLiteral("twice"))).entryList(QDir::Files).size(), keys.size());

    provider->deleteItem(QStringLiteral("/data/twice"));
    EXPECT_TRUE(provider->contentsOfFolder(QStringLiteral("/data/twice")).isEmpty());
}

TEST(FauxqsProvider, UploadsTooLargeForTheServerFailInWordsNamingTheFile)
{
    const auto provider = connectToLoopback(fauxqs->server().port());
    // Parts of 16 MiB, beyond the 11 MiB the server takes.
    const auto parts = providerErrorOf(
        [&] { write(*provider, QStringLiteral("/data/big.bin"), QByteArray(16 * mebibyte + 1, 'p')); });
    EXPECT_EQ(parts.description(), "“big.bin” couldn’t be accessed. The server refused the upload’s parts of "
                                   "16.8 MB as too large.");
    // A file under the part size goes in one request, which is too large as well.
    const auto whole = providerErrorOf(
        [&] { write(*provider, QStringLiteral("/data/whole.bin"), QByteArray(12 * mebibyte, 'w')); });
    EXPECT_EQ(whole.description(),
              "“whole.bin” couldn’t be accessed. The server refused the file as too large (12.6 MB).");
    EXPECT_FALSE(provider->existingItem(QStringLiteral("/data/big.bin")));
    EXPECT_FALSE(provider->existingItem(QStringLiteral("/data/whole.bin")));

    // With parts the server takes, the same file goes up whole.
    S3Limits limits;
    limits.partSize = 5 * mebibyte;
    const auto smaller = connectToLoopback(fauxqs->server().port(), std::nullopt, limits);
    const QByteArray contents(16 * mebibyte + 1, 's');
    write(*smaller, QStringLiteral("/data/big.bin"), contents);
    EXPECT_EQ(smaller->item(QStringLiteral("/data/big.bin")).sizeInBytes, contents.size());
}
