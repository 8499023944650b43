/*
 * Checks dragging server files out of the app: the formats a promise offers, the copy it queues
 * once a target asks for it, and how the address a target gives becomes a local path. The first
 * test needs only an in-memory provider and no transfer queue. The second serves a real folder and
 * lets the queued copy run to its end. The address test uses no provider and calls
 * XdsFileSource::targetPath directly with a table of addresses.
 */
#include "ServerFilePromiseProvider.h"
#include "XdsFileSource.h"

#include "CommandsTestSupport.h"
#include "InMemoryProvider.h"
#include "LocalPath.h"
#include "TemporaryFolder.h"
#include "TransferJob.h"

#include <QJsonDocument>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

TEST(ServerFilePromiseTest, DragDataOfFilesAndFolders)
{
    auto provider = std::make_shared<InMemoryProvider>();
    const FileItem file = provider->addFile("/docs/a.txt", 3);
    const FileItem folder = provider->addFolder("/docs/photos");

    ServerFilePromiseProvider fileData({file}, provider, nullptr);
    EXPECT_EQ(fileData.formats(), QStringList{"com.wexfold.Pallesk.server-item-path"})
        << "no file is promised outside an X11 session";
    EXPECT_EQ(fileData.data("com.wexfold.Pallesk.server-item-path"), "/docs/a.txt");

    // The path format lists every item, one per line. The folder format holds only the folders, as
    // a JSON array with provider id and path, so a.txt appears in the first and not in the second.
    ServerFilePromiseProvider both({file, folder}, provider, nullptr);
    EXPECT_EQ(both.formats(),
              (QStringList{"com.wexfold.Pallesk.server-item-path", "com.wexfold.Pallesk.server-folder"}));
    EXPECT_EQ(both.data("com.wexfold.Pallesk.server-item-path"), "/docs/a.txt\n/docs/photos");
    const QVariantList expected{QVariantMap{{"providerID", "memory"}, {"path", "/docs/photos"}}};
    EXPECT_EQ(QJsonDocument::fromJson(both.data("com.wexfold.Pallesk.server-folder")).toVariant(), expected);
    EXPECT_FALSE(both.hasUrls());
}

TEST(ServerFilePromiseTest, WritingThePromiseQueuesACopyUnderTheAskedName)
{
    TemporaryFolder served;
    auto provider = makeServerLikeProvider();
    const FileItem file = provider->item(served.write("docs/a.txt", "abc"));
    TestTransferQueue transfers;
    TemporaryFolder folder;
    ServerFilePromiseProvider data({file}, provider, nullptr, &transfers.queue());
    // Two levels: no value means the completion hasn't run yet, a null pointer inside means the
    // copy ended without an error.
    std::optional<std::exception_ptr> ended;
    data.writePromise(folder.path(), QStringLiteral("renamed.txt"),
                      [&](std::exception_ptr error) { ended = error; });
    // The job is queued by the time writePromise returns, so its request can be read before the
    // copy is waited for.
    ASSERT_EQ(transfers.queue().jobs().size(), 1);
    const auto* request = transfers.queue().jobs().first()->transferRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, TransferKind::copy);
    EXPECT_EQ(request->sourcePaths, QStringList{file.path});
    EXPECT_EQ(request->destinationFolder, folder.path());
    EXPECT_EQ(request->destinationProvider->id(), "local");
    EXPECT_EQ(request->destinationNames.value(file.path), "renamed.txt");
    ASSERT_TRUE(waitUntil([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended) << errorDescription(*ended).toStdString();
    EXPECT_EQ(QFileInfo(folder.filePath("renamed.txt")).size(), 3);
}

TEST(ServerFilePromiseTest, OnlyFileAddressesOfThisComputerInExistingFoldersAreWritten)
{
    TemporaryFolder folder;
    const QByteArray base = "file://" + folder.path().toUtf8();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // No expected value means the address is refused. In the row with %E9 the escape stands for
    // the single byte 0xE9, which is not valid UTF-8 there, so the expected path is built from
    // bytes.
    struct Case {
        const char* name;
        QByteArray address;
        std::optional<QString> expected;
    } cases[] = {
        {"plain", base + "/a.txt", folder.filePath("a.txt")},
        {"localhost", "file://localhost" + folder.path().toUtf8() + "/a%20b.txt", folder.filePath("a b.txt")},
        {"this host", "file://" + host + folder.path().toUtf8() + "/a.txt", folder.filePath("a.txt")},
        {"bytes that are not UTF-8", base + "/caf%E9.txt",
         LocalPath::fromBytes(folder.path().toUtf8() + "/caf\xe9.txt")},
        {"another host", "file://elsewhere.example" + folder.path().toUtf8() + "/a.txt", std::nullopt},
        {"not a file address", "http://127.0.0.1/a.txt", std::nullopt},
        {"missing folder", base + "/missing/a.txt", std::nullopt},
        {"parent", base + "/sub/..", std::nullopt},
        {"no name", base + "/", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdsFileSource::targetPath(c.address), c.expected) << c.name;
}
