/*
 * Test servers are started for these tests, and the FTP provider is driven against them through
 * listing, copying, cutting and cancelling. Results are checked a second way where possible, by
 * curl or by reading the server's folder straight from disk, so a mistake in the provider's own
 * listing can't hide. Tests that cut a transfer first wait until data flows, since an earlier cut
 * is answered by sending the file again and not by an error. Error texts are compared word for
 * word, because they are what the user reads.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "FTPError.h"
#include "FTPFileWriter.h"
#include "FTPTestServers.h"
#include "FileSystemProviderError.h"
#include "LeftTemporaryStore.h"
#include "ListingProgress.h"
#include "LocalFileSystemProvider.h"
#include "PartialCopyError.h"
#include "ProviderPath.h"
#include "ServerModules.h"
#include "ShellQuoting.h"
#include "TemporaryFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace Pallesk {
// Declared in the outer namespace, for inside Pallesk::Testing the same line would name another
// function. The registry test calls it before it looks up modules.
void registerPalleskFTP();
} // namespace Pallesk

namespace Pallesk::Testing {

namespace {

using Kind = FileSystemProviderError::Kind;

// Runs the work and returns the provider error it throws. With another exception, or none, it
// records a failure and returns a notFound with an empty path, so the caller's checks can go on; a
// caller that expects notFound still fails through the recorded failure.
template <class Work> FileSystemProviderError providerError(Work work)
{
    try {
        work();
    } catch (const FileSystemProviderError& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "expected a provider error, got " << other.what();
        return FileSystemProviderError::notFound({});
    }
    ADD_FAILURE() << "nothing was thrown";
    return FileSystemProviderError::notFound({});
}

QStringList sortedNames(const QList<FileItem>& items)
{
    QStringList names;
    for (const auto& item : items)
        names.append(item.name);
    names.sort();
    return names;
}

// The pointer leads into the list, so the list must outlive it and stay unchanged: pass a named
// list, not the result of a call. A name that isn't there gives null.
const FileItem* named(const QList<FileItem>& items, const QString& name)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const FileItem& item) { return item.name == name; });
    return found == items.end() ? nullptr : &*found;
}

// Stores the contents in one go, replacing a file already there. An exception from any of the
// three steps reaches the caller, which the tests of refused names rely on.
void put(FileSystemProvider& provider, const QString& path, const QByteArray& contents)
{
    auto writer = provider.makeWriter(path);
    writer->write(contents);
    writer->finish();
}

// The names curl lists (NLST) in a folder, dot names left out.
QStringList curlNames(const TestServer& server, const QString& folder)
{
    // The encoded slash makes the path absolute for curl, which otherwise counts from the login
    // folder: /a/b becomes /%2Fa/b/. The closing slash asks for a listing instead of a file. The
    // folder is put in as it is, so it must hold no characters that a URL needs encoded.
    const auto url = QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port(0)) + QStringLiteral("%2F") +
                     folder.mid(1) + QLatin1Char('/');
    // Giving both values to one arg() call fills the two markers in a single pass. In a chain of
    // calls, the %2 inside the URL could be taken for a marker.
    const auto output = shell(QStringLiteral("curl -sS --list-only -u %1 %2")
                                  .arg(shellQuoted(QStringLiteral("%1:%2").arg(
                                           QString::fromLatin1(passwordAccount.name), testPassword())),
                                       shellQuoted(url)));
    auto names =
        QString::fromUtf8(output).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    names.removeIf(
        [](const QString& name) { return name == QLatin1String(".") || name == QLatin1String(".."); });
    names.sort();
    return names;
}

// Each test gets a server of its own, so it may kill it or leave files behind. The server's data
// folder has the same path on this computer, which lets at() serve both the provider's calls and
// direct work on the disk.
class FTPProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = TestServer::start(QStringLiteral("vsftpd"));
        provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
        data = server->filePath(QStringLiteral("data"));
    }

    [[nodiscard]] QString at(const QString& name) const { return ProviderPath::joinRelative(data, name); }

    // Members are destroyed in reverse order, so the provider goes before the server it is
    // connected to.
    std::unique_ptr<TestServer> server;
    std::shared_ptr<FTPFileSystemProvider> provider;
    QString data;
};

} // namespace

TEST_F(FTPProvider, ConnectsAtHomeAndListsWithLISTDashARemembered)
{
    EXPECT_EQ(provider->homePath(), QStringLiteral("/home/palleskpw"));
    EXPECT_EQ(provider->id(), QStringLiteral("ftp:palleskpw@127.0.0.1:%1").arg(server->port(0)));
    put(*provider, at(".hidden"), "h");
    put(*provider, at("visible"), "v");
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(data)), (QStringList{".hidden", "visible"}));
    EXPECT_EQ(provider->client()->listingCommand(), FTPClient::ListingCommand::listAll);
    (void)provider->contentsOfFolder(data);
    // Two listings have run by now. A client that tried MLSD afresh for each of them would leave
    // more than one such line in the log.
    QFile log(server->filePath(QStringLiteral("vsftpd.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("\"MLSD\""), 1) << "MLSD is tried once, then LIST -a is remembered";

    // The root has no last path component to be named by, so it carries the provider's display
    // name.
    const auto root = provider->item(QStringLiteral("/"));
    EXPECT_TRUE(root.isDirectory);
    EXPECT_EQ(root.name, provider->displayName());
    // The address holds the user name but no password, and the slash at the end of the path is
    // dropped.
    EXPECT_EQ(provider->url(QStringLiteral("/pub/"))->toString(),
              QStringLiteral("ftp://palleskpw@127.0.0.1:%1/pub").arg(server->port(0)));
}

TEST_F(FTPProvider, LinksAreProbedAndCopiedDeletedAndRenamedAsCurlSees)
{
    provider->createFolder(at("tree"));
    provider->createFolder(at("tree/folder"));
    put(*provider, at("tree/folder/inner"), "inner");
    put(*provider, at("tree/file"), "target bytes");
    // The links are made on the disk with relative targets, as the provider is only asked to read,
    // copy and delete them.
    ASSERT_TRUE(QFile::link(QStringLiteral("file"), at("tree/file link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("folder"), at("tree/folder link")));

    const auto items = provider->contentsOfFolder(at("tree"));
    const auto* fileLink = named(items, QStringLiteral("file link"));
    const auto* folderLink = named(items, QStringLiteral("folder link"));
    ASSERT_TRUE(fileLink && folderLink);
    EXPECT_TRUE(fileLink->isSymbolicLink);
    EXPECT_FALSE(fileLink->isDirectory);
    // The link's own size would be 4, the length of the text "file"; the 12 bytes are those of
    // "target bytes", so the probe has replaced the listed number.
    EXPECT_EQ(fileLink->sizeInBytes, 12) << "the target's size, from SIZE";
    EXPECT_TRUE(folderLink->isSymbolicLink);
    EXPECT_TRUE(folderLink->isDirectory);
    EXPECT_EQ(provider->details(at("tree/file link")).symbolicLinkDestination, QStringLiteral("file"));

    // The copy turns the link to a file into a file with the target's bytes and leaves the link to
    // a folder out, so three of the four items arrive.
    provider->copyItem(at("tree"), at("copy"));
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(at("copy"))),
              (QStringList{"file", "file link", "folder"}));
    EXPECT_EQ(curlNames(*server, at("copy")), (QStringList{"file", "file link", "folder"}));
    EXPECT_FALSE(QFileInfo(at("copy/file link")).isSymLink()) << "a link to a file is copied as the file";
    EXPECT_EQ(localFileContents(at("copy/file link")), QByteArray("target bytes"));
    EXPECT_EQ(localFileContents(at("copy/folder/inner")), QByteArray("inner"));

    provider->moveItem(at("copy"), at("renamed"));
    EXPECT_EQ(curlNames(*server, data), (QStringList{"renamed", "tree"}));

    // Deleting removes the link, never what it points to.
    provider->deleteItem(at("tree/folder link"));
    EXPECT_TRUE(QFileInfo::exists(at("tree/folder/inner")));
    provider->deleteItem(at("tree"));
    provider->deleteItem(at("renamed"));
    EXPECT_TRUE(curlNames(*server, data).isEmpty());
}

TEST_F(FTPProvider, OnlyTheFirst32LinksOfAListingAreProbed)
{
    provider->createFolder(at("links"));
    provider->createFolder(at("links/target"));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(QFile::link(QStringLiteral("target"), at(QStringLiteral("links/l%1").arg(i))));
    const auto items = provider->contentsOfFolder(at("links"));
    // Forty links and the folder they point to. The folder is no link, so the count below takes in
    // just the probed links, 32 of the 40.
    ASSERT_EQ(items.size(), 41);
    const auto folders = std::count_if(items.begin(), items.end(), [](const FileItem& item) {
        return item.isSymbolicLink && item.isDirectory;
    });
    EXPECT_EQ(folders, FTPFileSystemProvider::probedLinksPerListing) << "the rest appear as files, as listed";
    // A lookup probes its one link whatever its place.
    for (const auto& item : items)
        EXPECT_TRUE(provider->item(item.path).isDirectory) << item.name.toStdString();
}

TEST_F(FTPProvider, RefusalsComeBeforeAnythingIsSent)
{
    provider->createFolder(at("folder"));
    provider->createFolder(at("folder/sub"));
    put(*provider, at("existing"), "x");

    // The destination lies below the source, so a copy would go on finding its own output. The
    // check has to compare paths before a folder is made, as the empty listing of folder/sub shows
    // further down.
    const auto into = providerError([&] { provider->copyItem(at("folder"), at("folder/sub/folder")); });
    EXPECT_EQ(into.kind(), Kind::operationFailed);
    EXPECT_EQ(into.reason(), QStringLiteral("A folder can’t be copied into itself."));
    EXPECT_EQ(providerError([&] { provider->moveItem(at("folder"), at("folder/sub/x")); }).kind(),
              Kind::operationFailed);
    // The same path as source and destination counts as a name already taken, not as a folder
    // copied into itself.
    EXPECT_EQ(providerError([&] { provider->copyItem(at("folder"), at("folder")); }).kind(),
              Kind::alreadyExists);
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(at("folder/sub"))), QStringList{});

    EXPECT_EQ(providerError([&] { provider->createFolder(at("existing")); }).kind(), Kind::alreadyExists);
    const auto trash = providerError([&] { (void)provider->moveToTrash(at("existing")); });
    EXPECT_EQ(trash.reason(), QStringLiteral("FTP servers have no Trash."));
    const auto lineBreak = providerError([&] { provider->moveItem(at("existing"), at("new\nname")); });
    EXPECT_EQ(lineBreak.reason(), QStringLiteral("FTP servers can’t store names with line breaks."));
    EXPECT_EQ(providerError([&] { (void)provider->makeWriter(at("new\nname")); }).kind(),
              Kind::operationFailed);
    // The error carries the path that was asked for, although it is the parent that doesn't exist.
    EXPECT_EQ(providerError([&] { (void)provider->item(at("missing/child")); }).path(), at("missing/child"));
    // Names are matched with their case: "existing" is there, "Existing" is not.
    EXPECT_EQ(providerError([&] { (void)provider->item(at("Existing")); }).kind(), Kind::notFound);
    EXPECT_EQ(localFileContents(at("existing")), QByteArray("x"));
}

TEST_F(FTPProvider, NamesHoldingALineBreakAreNotListed)
{
    // Written straight to the disk, for the provider refuses to create such names. A lookup of a
    // must fail too: it would be the first half of another file's name.
    for (const auto* name : {"a\nb", "c\rd", "e\r", "plain"})
        writeLocalFile(at(QString::fromLatin1(name)), "x");
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(data)), QStringList{"plain"});
    EXPECT_EQ(providerError([&] { (void)provider->item(at("a")); }).kind(), Kind::notFound);
}

// libcurl's URLs can't carry control characters: reading, writing or listing such an item fails naming it.
TEST_F(FTPProvider, NamesWithControlCharactersFailWithTheirName)
{
    // A hex escape takes in all the hex digits after it, so "e\x01f" is two characters, e and
    // 0x1F, while "g\x02h" is three, as h is no hex digit. Listing shows such names; it is their
    // use in a URL that fails.
    writeLocalFile(at("e\x01f"), "x");
    QDir().mkpath(at("tab\tfolder"));
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(data)), (QStringList{"e\x01f", "tab\tfolder"}));
    const std::function<void()> works[] = {
        [&] { (void)provider->readContents(at("e\x01f")); },
        [&] { put(*provider, at("g\x02h"), "y"); },
        [&] { (void)provider->contentsOfFolder(at("tab\tfolder")); },
    };
    for (const auto& work : works) {
        const auto error = providerError(work);
        EXPECT_EQ(error.kind(), Kind::operationFailed);
        // The path in the error must be that of the item the user named, also for the writer and
        // for the folder that can't be listed.
        EXPECT_TRUE(
            error.description().startsWith(QStringLiteral("“") + ProviderPath::lastComponent(error.path())))
            << error.description().toStdString();
        EXPECT_EQ(error.reason(), QStringLiteral("Names with control characters can’t be used over FTP."));
    }
    EXPECT_FALSE(QFileInfo::exists(at("g\x02h")));
}

TEST_F(FTPProvider, AWrongPasswordIsRefusedWithTheHost)
{
    try {
        (void)FTPFileSystemProvider::connect(vsftpdDestination(*server, FTPSecurity::none),
                                             QStringLiteral("wrong"), std::nullopt);
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const FTPError& error) {
        EXPECT_EQ(error.description(),
                  QStringLiteral("“127.0.0.1” didn’t accept the user name and password."));
    }
}

TEST_F(FTPProvider, ConnectingToAServerThatIsGoneSaysSoInOurWords)
{
    const auto destination = vsftpdDestination(*server, FTPSecurity::none);
    killServer(*server);
    try {
        (void)FTPFileSystemProvider::connect(destination, testPassword(), std::nullopt);
        ADD_FAILURE() << "connected to a server that is gone";
    } catch (const FTPError& error) {
        // A first connection that is refused is worded as a failure to connect. The same refusal
        // on the provider connected earlier is worded below as a lost connection, so the wording
        // depends on whether there was a session before.
        EXPECT_EQ(error.description().toStdString(),
                  "Pallesk couldn’t connect to “127.0.0.1”. It didn’t accept the connection.");
        EXPECT_EQ(error.recoverySuggestion(), std::nullopt);
    }
    // Work on a provider connected before lost its server: that is a lost connection, however libcurl met it
    // (a kept connection found closed, or a new one refused).
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)provider->contentsOfFolder(data);
            ADD_FAILURE() << "listed a server that is gone";
        } catch (const FTPError& error) {
            EXPECT_EQ(error.description().toStdString(),
                      "The connection to “127.0.0.1” was lost while working on “data”.");
        }
    }
}

TEST_F(FTPProvider, ADownloadCutByTheServerFailsAndLeavesNoLocalFile)
{
    // Large enough that much of the file is still to come when the first chunk has been read; a
    // small one could already lie whole in the buffers, and the kill would cut nothing.
    writeLocalFile(at("big"), patternBytes(24 * 1024 * 1024));
    const TemporaryFolder local;
    const auto localPath = local.path() + QStringLiteral("/big");
    auto localProvider = LocalFileSystemProvider::create();
    auto stream = provider->readContents(at("big"));
    auto writer = localProvider->makeWriter(localPath);
    bool failed = false;
    try {
        writer->write(*stream->next());
        killServer(*server);
        // An empty result means the end of the file, so the cut has to arrive as an exception. If
        // it looked like an end, finish() would store a short file under the full name.
        while (auto chunk = stream->next())
            writer->write(*chunk);
        writer->finish();
    } catch (const FTPError& error) {
        failed = true;
        EXPECT_EQ(error.description(),
                  QStringLiteral("The connection to “127.0.0.1” was lost while working on “big”."));
        writer->cancel();
    }
    EXPECT_TRUE(failed) << "a cut download ended as a success";
    EXPECT_FALSE(QFileInfo::exists(localPath));
    // Hidden files are listed as well, so that a temporary file left by the cancelled writer is
    // found.
    EXPECT_TRUE(
        QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(FTPProvider, AnOverwriteCancelledOrCutKeepsTheOldFileWhole)
{
    const auto old = patternBytes(3 * 1024 * 1024, 1);
    put(*provider, at("kept"), old);
    {
        CancellationToken token;
        // The writer is given no token; it finds the current one through this scope, which must
        // still be open when the write is to be stopped.
        const CurrentCancellation::Scope scope(token);
        auto writer = provider->makeWriter(at("kept"));
        writer->write(patternBytes(6 * 1024 * 1024, 2));
        token.cancel();
        EXPECT_THROW(writer->write(patternBytes(6 * 1024 * 1024, 3)), CancellationError);
        // Called while the token is still cancelled: the clean-up has to reach the server all the
        // same, or the temporary file would show in the listing below.
        writer->cancel();
    }
    // The comparison is made inside EXPECT_TRUE so that a failure doesn't print megabytes of
    // contents.
    EXPECT_TRUE(localFileContents(at("kept")) == old);
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(data)), QStringList{"kept"})
        << "the temporary file stays";

    auto writer = provider->makeWriter(at("kept"));
    writer->write(patternBytes(6 * 1024 * 1024, 4));
    killServer(*server);
    // Writes may go into buffers for a while after the server has died, so the error may come from
    // any of these writes or not before finish(). Both stand in one block for that reason.
    EXPECT_ANY_THROW({
        for (int i = 0; i < 8; ++i)
            writer->write(patternBytes(1024 * 1024, 5));
        writer->finish();
    });
    // With the server gone there is nobody to ask for the clean-up, and cancel() must still return
    // without throwing. The old contents are then read from the disk.
    writer->cancel();
    EXPECT_TRUE(localFileContents(at("kept")) == old);
}

// A file that grew after its size was taken (the engine's sized writer) arrives whole, never cut at the size
// it was announced with.
TEST_F(FTPProvider, AFileThatGrewAfterItsSizeWasTakenArrivesWhole)
{
    put(*provider, at("grown"), "old");
    const auto contents = patternBytes(300 * 1024, 7);
    // The writer is told 1,000 bytes and then gets 307,200, in four pieces of 64 KiB and one of 44
    // KiB.
    auto writer = provider->makeSizedWriter(at("grown"), 1000);
    // The counter hides the fixture's at() inside this loop, and the checks after it say this->at
    // to name the function plainly.
    for (qsizetype at = 0; at < contents.size(); at += 64 * 1024)
        writer->write(contents.mid(at, 64 * 1024));
    writer->finish();
    EXPECT_TRUE(localFileContents(this->at("grown")) == contents)
        << localFileContents(this->at("grown")).size() << " bytes";
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(data)), QStringList{"grown"});
}

// A cut says the connection was lost and a stall that the server stopped answering, naming the item; never
// that Pallesk couldn't connect, and never in libcurl's words.
TEST_F(FTPProvider, CutAndStalledTransfersSaySoWithTheItemsName)
{
    // Turns each outcome into text, including a wrong exception or none, so that a mismatch shows
    // what happened in the comparison itself.
    const auto descriptionOf = [](auto work) {
        try {
            work();
        } catch (const FTPError& error) {
            return error.description();
        } catch (const std::exception& other) {
            return QStringLiteral("not an FTPError: ") + QString::fromUtf8(other.what());
        }
        return QStringLiteral("nothing was thrown");
    };
    writeLocalFile(at("big"), patternBytes(64 * 1024 * 1024));
    for (const auto security : {FTPSecurity::none, FTPSecurity::explicitTLS}) {
        SCOPED_TRACE(security == FTPSecurity::none ? "plain" : "explicit TLS");
        const auto ftp = connectTo(security == FTPSecurity::none ? vsftpdDestination(*server, security)
                                                                 : pinnedDestination(*server, security));
        EXPECT_EQ(descriptionOf([&] {
                      auto writer = ftp->makeWriter(at("up.bin"));
                      writer->write(patternBytes(4 * 1024 * 1024));
                      // Cut once the data flows: a session that ends before is only a data connection
                      // that couldn't be had, and the file goes again.
                      const auto temporary = dynamic_cast<FTPFileWriter&>(*writer).temporaryPath();
                      // The server writes to the same disk, so the temporary file's size tells
                      // when data has arrived. QFileInfo is made anew on each pass because it
                      // keeps the size it read first. After 20 seconds the test goes on
                      // regardless, and the comparison reports the outcome.
                      for (QDeadlineTimer flowing(20000);
                           QFileInfo(temporary).size() == 0 && !flowing.hasExpired();)
                          QThread::msleep(10);
                      // This ends the sessions but not the listener: the download below and the
                      // next round of the loop connect to the same server again.
                      killSessions(*server);
                      // Up to 64 MiB more, far beyond what buffers could take in, so that the lost
                      // connection shows in a write or at the latest in finish().
                      for (int i = 0; i < 64; ++i)
                          writer->write(patternBytes(1024 * 1024, i));
                      writer->finish();
                  }).toStdString(),
                  "The connection to “127.0.0.1” was lost while working on “up.bin”.");

        // The stall time is by far the shortest of the three, so it is the one that ends the
        // stopped download.
        ftp->client()->setTimeouts({.connectSeconds = 20, .replySeconds = 60, .stallSeconds = 2});
        EXPECT_EQ(descriptionOf([&] {
                      auto stream = ftp->readContents(at("big"));
                      (void)stream->next();
                      // A stopped process keeps its sockets open, so the client sees no closed
                      // connection, just silence. The loop below first drains what had already
                      // arrived.
                      stopSessions(*server, SIGSTOP);
                      while (stream->next()) {
                      }
                  }).toStdString(),
                  "“127.0.0.1” stopped answering while working on “big”.");
        // SIGKILL also ends processes that are stopped, which would otherwise stay behind.
        stopSessions(*server, SIGKILL);
    }
}

// A logged-in session that goes silent before a listing's data flows (as vsftpd leaves an EPSV unanswered
// when it has no passive port left) is given up after the connect time, not the reply time, and the listing
// goes again on a new session; the client then runs fewer requests at once for a while.
TEST_F(FTPProvider, ASessionSilentBeforeTheDataIsGivenUpAndTheRequestGoesAgain)
{
    writeLocalFile(at("listed"), "1");
    // The connect time is set far below the other two so that the elapsed time tells which one was
    // used: about 2 seconds for the connect time, 60 for the reply time. The limit of 30 seconds
    // lies between them.
    provider->client()->setTimeouts({.connectSeconds = 2, .replySeconds = 60, .stallSeconds = 60});
    // This first listing leaves a logged-in session in the pool, the one that is stopped next.
    ASSERT_EQ(sortedNames(provider->contentsOfFolder(data)), QStringList{"listed"});
    // The pooled session stops answering; the server still takes new ones.
    stopSessions(*server, SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(data)), QStringList{"listed"});
    EXPECT_LT(timer.elapsed(), 30000);
    // Giving up the silent session must have lowered the number of requests at once; without that
    // the limit is empty.
    EXPECT_TRUE(provider->client()->dataConnectionLimit());
    stopSessions(*server, SIGKILL);
}

// Cancelled, or cut by the loss of the connection, half-way: nothing is left under the copy's name, and the
// source and the items beside it stay.
TEST_F(FTPProvider, AFolderCopyCancelledOrCutLeavesNothingUnderItsName)
{
    QDir().mkpath(at("source/inner"));
    constexpr qsizetype fileSize = 2 * 1024 * 1024;
    for (int i = 0; i < 12; ++i) {
        writeLocalFile(at(QStringLiteral("source/f%1").arg(i)), patternBytes(fileSize, i));
        writeLocalFile(at(QStringLiteral("source/inner/g%1").arg(i)), patternBytes(1024, i));
    }
    writeLocalFile(at("beside"), "kept");
    const auto before = sortedNames(provider->contentsOfFolder(at("source")));
    // Both rounds copy to the same name, so the second also depends on the first having left
    // nothing there. The server itself survives, as the cut ends its sessions alone.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "cancelled");
        CancellationToken token;
        const CurrentCancellation::Scope scope(token);
        bool stopped = false;
        // Inside the sixth file, while its download and upload are under way.
        const auto halfWay = [&](const CopyProgress& progress) {
            // The threshold is 10 MiB for five files plus 512 KiB of the sixth. The twelve small
            // files add 12 KiB together, too little to move it into another file. The flag makes
            // the stop happen once, though progress goes on being reported.
            if (progress.copiedBytes < 5 * fileSize + fileSize / 4 || stopped)
                return;
            stopped = true;
            if (!cut) {
                token.cancel();
                return;
            }
            // Once the file's upload moves data: a session that ends before only costs a data connection,
            // and the file goes again.
            const auto uploading = [&] {
                for (QDirIterator files(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                     files.hasNext();) {
                    const QFileInfo file(files.next());
                    // An upload stands under a hidden name until it is done, here a dot and then
                    // the file's own name. The source's files have no dot, so they don't match.
                    if (file.fileName().startsWith(QLatin1String(".f")) && file.size() > 0)
                        return true;
                }
                return false;
            };
            for (QDeadlineTimer flowing(20000); !uploading() && !flowing.hasExpired();)
                QThread::msleep(5);
            killSessions(*server);
        };
        bool failed = false;
        try {
            provider->copyItem(at("source"), at("copy"), halfWay);
        } catch (const CancellationError&) {
            // Just the right kind of error counts: a cancellation in the round that cancels,
            // another exception in the round that cuts. The flag stays false if the two are mixed
            // up or if the copy succeeds.
            failed = !cut;
        } catch (const std::exception& error) {
            failed = cut;
            EXPECT_TRUE(cut) << error.what();
        }
        EXPECT_TRUE(failed) << "the copy ended as a success or with the wrong error";
        EXPECT_FALSE(QFileInfo::exists(at("copy")));
    }
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(at("source"))), before);
    EXPECT_EQ(localFileContents(at("beside")), QByteArray("kept"));
}

// A folder copy inside the server that stops half-way and can't take back what it made (its server was
// killed; or, with the server up, the clean-up was refused): nothing stands under the copy's name, only the
// hidden folder it was building, the error says so, and the next connection removes that folder.
TEST_F(FTPProvider, AFolderCopyThatCannotBeTakenBackLeavesAHiddenFolderForTheNextConnection)
{
    QDir().mkpath(at("source/inner"));
    for (int i = 0; i < 12; ++i) {
        // Two digits keep the names in order when sorted as text, f00 to f11. After five files the
        // next one is then f05, the file that the clean-up case makes unreadable.
        writeLocalFile(at(QStringLiteral("source/f%1").arg(i, 2, 10, QLatin1Char('0'))),
                       patternBytes(256 * 1024, i));
        writeLocalFile(at(QStringLiteral("source/inner/g%1").arg(i)), patternBytes(1024, i));
    }
    // Read from the disk and not through the provider, since in two of the cases the server is
    // dead when this is asked.
    const auto entries = [&] {
        auto names = QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    // Gives the full path of the folder the copy is building, found by its prefix, or an empty
    // string when there is none. The test waits for that empty string after reconnecting.
    const auto hiddenFolder = [&]() -> QString {
        for (const auto& name : entries()) {
            if (name.startsWith(QLatin1String(".copy.pallesk-")))
                return at(name);
        }
        return {};
    };
    const struct {
        const char* label;
        FTPSecurity security;
        bool serverLost;
    } cases[] = {
        {"plain FTP, server killed", FTPSecurity::none, true},
        {"FTPS, server killed", FTPSecurity::explicitTLS, true},
        {"plain FTP, clean-up refused", FTPSecurity::none, false},
    };
    // Begins empty and later holds the process of the restarted server. It stands outside the loop
    // because a server restarted at the end of one case serves the next.
    RestartedServer restarted(nullptr, [](QProcess*) {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const bool serverLost = c.serverLost;
        const auto destination = c.security == FTPSecurity::none ? vsftpdDestination(*server, c.security)
                                                                 : pinnedDestination(*server, c.security);
        provider = connectTo(destination);
        bool stopped = false;
        const auto halfWay = [&](const CopyProgress& progress) {
            // The flag is exchanged only once five files are done, as the first condition cuts the
            // second off before that. From then on it is true, so the fault is set a single time.
            if (progress.copiedFiles < 5 || std::exchange(stopped, true))
                return;
            if (serverLost) {
                // After the first case the running server is the restarted one, and it has to be
                // killed through its own process; the fixture's server was killed before.
                if (restarted)
                    killProcessFamily(pid_t(restarted->processId()));
                else
                    killServer(*server);
                return;
            }
            // The next file can't be read, and nothing in the hidden folder can be removed.
            ::chmod(QFile::encodeName(at("source/f05")).constData(), 0);
            ::chmod(QFile::encodeName(hiddenFolder()).constData(), 0555);
        };
        try {
            provider->copyItem(at("source"), at("copy"), halfWay);
            ADD_FAILURE() << "the copy ended";
        } catch (const PartialCopyError& error) {
            EXPECT_TRUE(error.description().endsWith(PartialCopyError::leftSentence(QStringLiteral("copy"))))
                << error.description().toStdString();
        } catch (const std::exception& other) {
            ADD_FAILURE() << other.what();
        }
        // The path is kept here, because the next connection removes the folder and it couldn't be
        // looked up any more.
        const QString left = hiddenFolder();
        ASSERT_FALSE(left.isEmpty()) << entries().join(u' ').toStdString();
        EXPECT_EQ(entries(), (QStringList{ProviderPath::lastComponent(left), "source"}))
            << "nothing under the copy's name";
        // The record is what outlives the failed copy: it names the folder by path and kind, so
        // that a later connection can tell which folder to remove.
        const auto records = LeftTemporaryStore::shared().records();
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const LeftTemporary& record) {
            return record.path == left && record.kind == LeftTemporary::Kind::folder;
        }));

        // The fault is undone before connecting again, by a new server or by giving the folder its
        // write permission back. Otherwise the removal would fail a second time.
        if (serverLost) {
            // Let go first, for a plain assignment would start the new server before it released
            // the old process. The destination made before the kill is used again, so the new
            // server has to answer at the same port.
            restarted.reset();
            restarted = restartServer(*server);
        } else {
            ::chmod(QFile::encodeName(left).constData(), 0755);
        }
        provider = connectTo(destination);
        // The folder may still be there when connectTo returns, so the test polls until it has
        // gone.
        EXPECT_TRUE(eventually([&] { return hiddenFolder().isEmpty(); }))
            << entries().join(u' ').toStdString();
        EXPECT_EQ(entries(), QStringList{"source"});
        ::chmod(QFile::encodeName(at("source/f05")).constData(), 0644);
        // Twelve files and the folder inner: the source has lost nothing.
        EXPECT_EQ(sortedNames(provider->contentsOfFolder(at("source"))).size(), 13);
    }
}

TEST_F(FTPProvider, TheRegistryKnowsFTPAddressesAndProviders)
{
    registerPalleskFTP();
    // The registry is asked in both directions: here from an address scheme to its module, and
    // further down from a connected provider to its kind.
    for (const auto* scheme : {"ftp", "ftpes", "ftps"}) {
        const auto module = ServerModules::module(QString::fromLatin1(scheme));
        ASSERT_TRUE(module) << scheme;
        EXPECT_EQ(module->kind, "ftp");
    }
    // Built through QUrl and handed over as text, so that the port and user name have to come out
    // of the parsed address; they are given nowhere else.
    QUrl address(QStringLiteral("ftp://127.0.0.1"));
    address.setPort(server->port(0));
    address.setUserName(QString::fromLatin1(passwordAccount.name));
    const auto destination = FTPDestination::parse(address.toString(), std::nullopt, FTPSecurity::none);
    ASSERT_TRUE(destination);
    const auto provider = FTPFileSystemProvider::connect(*destination, testPassword(), std::nullopt);
    EXPECT_EQ(ServerModules::kindOf(*provider), "ftp");
    EXPECT_EQ(provider->homePath(), QStringLiteral("/home/palleskpw"));
    EXPECT_TRUE(provider->contentsOfFolder(data).isEmpty());
}

// The server's own reply is the message: vsftpd answers a full disk with 451, whether the upload still
// fitted into the connection's buffers or was cut while sending, over TLS too.
TEST(FTPFullDisk, AnUploadToAFullDiskFailsWithTheServersReply)
{
    auto server = TestServer::start(QStringLiteral(PALLESK_FTP_TEST_SCRIPTS "/vsftpd-small-disk.sh"));
    const auto full = server->filePath(QStringLiteral("data/full"));
    for (const auto security : {FTPSecurity::none, FTPSecurity::explicitTLS, FTPSecurity::implicitTLS})
        for (const qsizetype size : {qsizetype(3 * 1024 * 1024), qsizetype(64 * 1024 * 1024)}) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(security == FTPSecurity::none ? "plain" : "explicit TLS");
            const auto provider =
                connectTo(security == FTPSecurity::none ? vsftpdDestination(*server, security)
                                                        : pinnedDestination(*server, security));
            // The writes and finish() share one try block, since the refusal may come while
            // sending or not before the end, and must read the same in both cases.
            try {
                auto writer = provider->makeWriter(full + QStringLiteral("/big.bin"));
                for (qsizetype written = 0; written < size; written += 1024 * 1024)
                    writer->write(patternBytes(1024 * 1024));
                writer->finish();
                ADD_FAILURE() << "a file larger than the disk was stored";
            } catch (const FTPError& error) {
                EXPECT_EQ(error.description().toStdString(),
                          "The server refused: Failure writing to local file.");
            } catch (const std::exception& other) {
                ADD_FAILURE() << other.what();
            }
            // The partial file must be gone, also because the following rounds write to the same
            // small disk.
            EXPECT_TRUE(provider->contentsOfFolder(full).isEmpty());
        }
}

// Pure-FTPd refuses names with 553: a folder the account can't write, and (with -x) a name beginning with a
// dot, as the writer's temporary does. Both read as no permission for the item the user is writing, and
// nothing is left.
TEST(FTPPureFTPd, RefusedNamesReadAsNoPermissionForTheUsersItem)
{
    const struct {
        const char* label;
        const char* options;
        const char* folder;
    } cases[] = {
        {"a folder the account can't write", "", "locked"},
        {"no names beginning with a dot", "PALLESK_PURE_FTPD_OPTIONS=-x", "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestServerOptions options;
        if (*c.options)
            options.environment = {QString::fromLatin1(c.options)};
        auto server = TestServer::start(QStringLiteral("pure-ftpd"), options);
        const auto folder = server->filePath(QStringLiteral("data/") + QLatin1String(c.folder));
        // The open folder gets mode 0777, so in that case the folder's permissions can't be the
        // cause and the refusal comes from the name alone. The locked one gets 0555 and is refused
        // whatever the name.
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), std::string_view(c.folder) == "locked" ? 0555 : 0777);
        const auto provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
        const auto error =
            providerError([&] { put(*provider, folder + QStringLiteral("/report.txt"), "12345"); });
        EXPECT_EQ(error.kind(), Kind::permissionDenied);
        EXPECT_EQ(error.description(), QStringLiteral("You don’t have permission to access “report.txt”."));
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST(FTPMLSD, PyftpdlibListsWithMLSD)
{
    auto server = TestServer::start(QStringLiteral("pyftpdlib"));
    FTPDestination destination;
    destination.host = TestServer::host();
    destination.port = server->port(0);
    destination.username = QString::fromLatin1(passwordAccount.name);
    destination.security = FTPSecurity::none;
    const auto provider = connectTo(destination);
    // This server shows its data folder as the root, so paths given to the provider begin at /
    // while direct work on the disk goes through filePath("data/...").
    EXPECT_EQ(provider->homePath(), QStringLiteral("/"));
    provider->createFolder(QStringLiteral("/folder"));
    put(*provider, QStringLiteral("/folder/a b.txt"), "12345");
    put(*provider, QStringLiteral("/.dot"), {});
    const auto items = provider->contentsOfFolder(QStringLiteral("/"));
    EXPECT_EQ(provider->client()->listingCommand(), FTPClient::ListingCommand::mlsd);
    EXPECT_EQ(sortedNames(items), (QStringList{".dot", "folder"}));
    ASSERT_TRUE(named(items, QStringLiteral("folder")));
    EXPECT_TRUE(named(items, QStringLiteral("folder"))->isDirectory);
    const auto file = provider->item(QStringLiteral("/folder/a b.txt"));
    EXPECT_EQ(file.sizeInBytes, 5);
    ASSERT_TRUE(file.modifiedAt);
    // The bound of 300 seconds leaves room for a slow run and is far below an hour, so a time read
    // in the wrong zone would fail.
    EXPECT_LT(qAbs(file.modifiedAt->secsTo(QDateTime::currentDateTimeUtc())), 300);
    const auto details = provider->details(QStringLiteral("/folder/a b.txt"));
    EXPECT_EQ(details.additionalAttributesTitle, QStringLiteral("FTP"));
    // The folder still holds a file, so the delete has to empty it first.
    provider->deleteItem(QStringLiteral("/folder"));
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(QStringLiteral("/"))), QStringList{".dot"});

    // A name holding a line break would list as the other item its first part names.
    writeLocalFile(server->filePath(QStringLiteral("data/cut\nname")), "x");
    writeLocalFile(server->filePath(QStringLiteral("data/cut\rname")), "x");
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(QStringLiteral("/"))), QStringList{".dot"});
}

// No real server lists a folder for ever: the stand-in's MLSD does, with new names or the same page again and
// again, one line that never ends, or names no listing takes. Every listing of such a folder ends at the
// bound with its sentence (counted in entries, so a page repeated for ever ends too, and in bytes, so a line
// that never ends or refused names end too), the count so far reported to the listing's counter, and the
// connections go on.
TEST(FTPMLSD, ListingsThatNeverEndStopAtTheBound)
{
    auto server = TestServer::start(QStringLiteral(PALLESK_FTP_TEST_SCRIPTS "/standins/endless-ftp.sh"));
    FTPDestination destination;
    destination.host = TestServer::host();
    destination.port = server->port(0);
    destination.username = QString::fromLatin1(passwordAccount.name);
    destination.security = FTPSecurity::none;
    const auto provider = connectTo(destination);
    constexpr qint64 bound = 3500;
    provider->setListedItemsLimit(bound);
    const auto tooMany = [](const QString& path) { return ListingProgress::tooManyItems(path, bound); };
    const struct {
        const char* folder;
        // What the counter shows differs from the bound where names repeat: the same 1,000 names
        // come round until 3,500 entries have been read, yet 1,000 distinct items are held. The
        // last two folders never give an entry, so they end by the bound on bytes and report 0.
        qint64 reported;
    } cases[] = {{"/endless", bound}, {"/repeating", 1000}, {"/unbroken", 0}, {"/refused", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = QString::fromLatin1(c.folder);
        const auto counter = std::make_shared<ListingProgress::Counter>(0);
        {
            // The scope is closed before the lookup and the delete, so that their listings of the
            // same folder don't add to the counter.
            const ListingProgress::Scope counting(counter);
            EXPECT_EQ(providerError([&] { (void)provider->contentsOfFolder(folder); }), tooMany(folder));
        }
        EXPECT_EQ(counter->load(), c.reported) << "the distinct items held when the bound was passed";
        EXPECT_EQ(providerError([&] { (void)provider->item(folder + QStringLiteral("/file-000000001")); }),
                  tooMany(folder))
            << "a lookup lists the parent";
        // Deleting lists the folder first and fails there, so nothing is removed: the root still
        // shows all its items at the end.
        EXPECT_EQ(providerError([&] { provider->deleteItem(folder); }), tooMany(folder));
    }
    // The same provider lists again after the listings that were broken off, which shows that they
    // left no unread data in the way.
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(QStringLiteral("/"))),
              (QStringList{"endless", "notes.txt", "paced", "refused", "repeating", "unbroken"}));
}

} // namespace Pallesk::Testing
