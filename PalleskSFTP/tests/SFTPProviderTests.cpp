// The provider's own rules over OpenSSH's sftp-server started in place of ssh (no sshd needed), and over a
// stand-in whose listings never end (standins/endless-sftp-server.py).
#include "FileSystemProviderError.h"
#include "ListingProgress.h"
#include "SFTPConnectionError.h"
#include "SFTPFileSystemProvider.h"
#include "TestServer.h"

#include "TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

// Runs the provider straight on the server's pipes. A destination matters just for the texts built
// from it, such as ids and addresses, and nothing connects to it. The connection is handed over to
// the provider, which the caller then owns.
std::shared_ptr<SFTPFileSystemProvider> overPipes(std::optional<SSHDestination> destination = std::nullopt)
{
    auto connection =
        SFTPConnection::start(QString::fromLatin1(sftpServerProgram), {}, std::nullopt, [](const QString&) {
            return std::make_exception_ptr(SFTPConnectionError::connectionClosed());
        });
    return SFTPFileSystemProvider::open(std::move(connection), std::move(destination));
}

// Runs the work and returns its provider error for comparison; exceptions of other types pass
// through and fail the test. ADD_FAILURE() is used since FAIL() would return without a value, so a
// placeholder error is returned when nothing was thrown.
FileSystemProviderError providerError(const std::function<void()>& work)
{
    try {
        work();
    } catch (const FileSystemProviderError& error) {
        return error;
    }
    ADD_FAILURE() << "no provider error";
    return FileSystemProviderError::operationFailed({}, {});
}

} // namespace

TEST(SFTPProvider, ListingsTellLinksFoldersAndHiddenItemsApart)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("a"), "12345");
    folder.write(QStringLiteral(".profile"));
    folder.makeFolder(QStringLiteral("sub"));
    // Both targets are relative: "sub" exists beside its link, while "missing" does not.
    QFile::link(QStringLiteral("sub"), folder.filePath(QStringLiteral("to-folder")));
    QFile::link(QStringLiteral("missing"), folder.filePath(QStringLiteral("dangling")));
    const auto provider = overPipes();

    // Keyed by name because the order of a listing isn't promised. The count of 5 also shows that
    // "." and ".." are left out.
    QHash<QString, FileItem> items;
    for (const auto& item : provider->contentsOfFolder(folder.path()))
        items.insert(item.name, item);
    ASSERT_EQ(items.size(), 5);
    // A link needs two looks: whether it is a folder comes from its target, its size from the link
    // itself. The target text "sub" has 3 bytes, hence 3 below.
    EXPECT_TRUE(items["to-folder"].isDirectory && items["to-folder"].isSymbolicLink);
    EXPECT_EQ(items["to-folder"].sizeInBytes, 3) << "the link's own size";
    // A link to nothing is still listed, as a link that is no folder. Failing on its target must
    // not fail the whole listing.
    EXPECT_TRUE(items["dangling"].isSymbolicLink && !items["dangling"].isDirectory);
    EXPECT_TRUE(items[".profile"].isHidden);
    EXPECT_EQ(items["a"].sizeInBytes, 5);
    EXPECT_EQ(items["a"].path, folder.filePath(QStringLiteral("a")));

    // The slash at the end is dropped from the path, or the name after the last slash would be
    // empty. The root keeps its slash as its name.
    const auto subItem = provider->item(folder.filePath(QStringLiteral("sub/")));
    EXPECT_EQ(subItem.path, folder.filePath(QStringLiteral("sub")));
    EXPECT_EQ(subItem.name, QStringLiteral("sub"));
    EXPECT_EQ(provider->item(QStringLiteral("/")).name, QStringLiteral("/"));
    EXPECT_EQ(providerError([&] { (void)provider->item(folder.filePath("none")); }).kind(),
              FileSystemProviderError::Kind::notFound);
}

TEST(SFTPProvider, DetailsNameOwnerGroupLinkAndCount)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("sub/one"));
    folder.write(QStringLiteral("sub/.two"));
    QFile::link(QStringLiteral("sub"), folder.filePath(QStringLiteral("link")));
    const auto provider = overPipes();

    const auto sub = provider->details(folder.filePath(QStringLiteral("sub")));
    // The names are those of the account running the test, since the server is its child: this
    // expects to run as root.
    EXPECT_EQ(sub.ownerName, QStringLiteral("root"));
    EXPECT_EQ(sub.groupName, QStringLiteral("root"));
    // Counts "one" and the hidden ".two"; details() doesn't skip hidden items.
    EXPECT_EQ(sub.itemCount, 2);
    EXPECT_EQ(sub.additionalAttributesTitle, QStringLiteral("Object"));
    const auto link = provider->details(folder.filePath(QStringLiteral("link")));
    EXPECT_EQ(link.symbolicLinkDestination, QStringLiteral("sub"));
    const auto root = provider->details(QStringLiteral("/"));
    // Attributes in this protocol version carry numbers only, and names come from the text of the
    // parent's listing. The root has no parent, so the number is shown.
    EXPECT_EQ(root.ownerName, QStringLiteral("uid 0")) << "no parent to list for the root";
    EXPECT_EQ(root.groupName, QStringLiteral("gid 0"));
}

TEST(SFTPProvider, FailuresMapOntoProviderErrors)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("file"));
    folder.write(QStringLiteral("other"));
    const auto provider = overPipes();
    using Kind = FileSystemProviderError::Kind;

    // Version 3 of SFTP has no status code for a name that is taken, so the provider can't get
    // this error from the code alone.
    EXPECT_EQ(providerError([&] { provider->createFolder(folder.filePath("file")); }),
              FileSystemProviderError::alreadyExists(folder.filePath("file")));
    EXPECT_EQ(providerError([&] { provider->createFolder(folder.filePath("none/sub")); }).kind(),
              Kind::notFound);
    // A move onto an existing name is refused and names the target. When the source doesn't exist,
    // the error names the source instead.
    EXPECT_EQ(
        providerError([&] { provider->moveItem(folder.filePath("file"), folder.filePath("other"), {}); }),
        FileSystemProviderError::alreadyExists(folder.filePath("other")));
    EXPECT_EQ(providerError([&] { provider->moveItem(folder.filePath("none"), folder.filePath("x"), {}); }),
              FileSystemProviderError::notFound(folder.filePath("none")));
    const auto trash = providerError([&] { (void)provider->moveToTrash(folder.filePath("file")); });
    EXPECT_EQ(trash,
              FileSystemProviderError::operationFailed(folder.filePath("file"), "This server has no Trash."));
    EXPECT_FALSE(provider->supportsTrash());
    EXPECT_GT(provider->availableCapacity(folder.path()).value_or(0), 0);

    // A second disconnect must do nothing. Requests afterwards fail with the connection's own
    // error, not with one about the folder.
    provider->disconnect();
    provider->disconnect();
    EXPECT_THROW((void)provider->contentsOfFolder(folder.path()), SFTPConnectionError);
}

TEST(SFTPProvider, IdentityAndAddressesComeFromTheDestination)
{
    const auto provider =
        overPipes(SSHDestination{QStringLiteral("files.example"), QStringLiteral("ann"), 2222, {}});
    EXPECT_EQ(provider->id(), QStringLiteral("sftp://ann@files.example:2222"));
    // The slash at the end goes and the space is percent-encoded, so "/srv/My Files/" becomes
    // "/srv/My%20Files".
    EXPECT_EQ(provider->url(QStringLiteral("/srv/My Files/"))->toString(QUrl::FullyEncoded),
              QStringLiteral("sftp://ann@files.example:2222/srv/My%20Files"));
    EXPECT_EQ(provider->sshTerminalHost(), QStringLiteral("files.example"));
    // The first three arguments are left unchecked here. The "--" ends ssh's options, so a host
    // that starts with a dash can't be read as one.
    EXPECT_EQ(provider->sshTerminalArguments(QStringLiteral("cd /x")).mid(3),
              (QStringList{"-p", "2222", "-l", "ann", "--", "files.example", "cd /x"}));
    // Without a destination there is no address to build, so the result is empty.
    EXPECT_FALSE(overPipes()->url(QStringLiteral("/")));
}

// A failure status reads as a sentence of ours about the item; the server's words, where they say more than
// the code, are the details, with our temporaries' names turned into the user's.
TEST(SFTPProvider, StatusesReadInOurWordsWithTheServersAsDetails)
{
    using Kind = FileSystemProviderError::Kind;
    const QString failed =
        QStringLiteral("“report.txt” couldn’t be accessed. The server couldn’t complete the request.");
    const QString denied = QStringLiteral("You don’t have permission to access “report.txt”.");
    // The details stay empty where the message repeats the code ("No such file" for 2) or is
    // empty. A code 4 whose text says "permission denied" is raised to that kind. In that row
    // ".report.txt.pallesk-0A1B2C3D" becomes "report.txt", while the server's own folder /data/up
    // stays as it was.
    const struct {
        quint32 code;
        const char* message;
        Kind kind;
        QString description;
        std::optional<QString> details;
    } cases[] = {
        {2, "No such file", Kind::notFound, QStringLiteral("“report.txt” couldn’t be found."), std::nullopt},
        {3, "Permission denied", Kind::permissionDenied, denied, std::nullopt},
        {4, "open /data/up/.report.txt.pallesk-0A1B2C3D: permission denied", Kind::permissionDenied, denied,
         QStringLiteral("open /data/up/report.txt: permission denied")},
        {4, "Failure", Kind::operationFailed, failed, QStringLiteral("Failure")},
        {4, "", Kind::operationFailed, failed, std::nullopt},
        {99, "Quota exceeded", Kind::operationFailed, failed, QStringLiteral("Quota exceeded")},
    };
    for (const auto& c : cases) {
        const auto error = providerError([&] {
            // The status is built by hand and translated directly, so codes such as 99 can be
            // tried without a server that sends them.
            SFTPFileSystemProvider::throwProviderError(
                std::make_exception_ptr(SFTPStatus(c.code, QString::fromUtf8(c.message))),
                QStringLiteral("/srv/up/report.txt"));
        });
        EXPECT_EQ(error.kind(), c.kind) << c.message;
        EXPECT_EQ(error.description(), c.description) << c.message;
        EXPECT_EQ(error.details(), c.details) << c.message;
    }
}

// No real server lists a folder for ever: the stand-in does, with new names on every page, with the same
// page again and again, with "." and ".." alone or with empty pages. Every listing of such a folder ends at
// the bound with its sentence (counted in entries, so a page repeated for ever ends too, and in entries read
// and pages, so the last two end too) and closes its handle; the count so far is reported.
TEST(SFTPProvider, ListingsThatNeverEndStopAtTheBound)
{
    auto connection = SFTPConnection::start(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral(PALLESK_SFTP_STANDINS "/endless-sftp-server.py")},
        std::nullopt,
        [](const QString&) { return std::make_exception_ptr(SFTPConnectionError::connectionClosed()); });
    const auto provider = SFTPFileSystemProvider::open(std::move(connection), std::nullopt);
    constexpr qint64 bound = 3500;
    provider->setListedItemsLimit(bound);
    const auto tooMany = [](const QString& path) { return ListingProgress::tooManyItems(path, bound); };
    // The counter holds distinct items. New names fill it to 3500, a page repeated for ever stops
    // it at its 1000 names, and dots or empty pages leave it at 0 although the bound still ends
    // the listing.
    const struct {
        const char* folder;
        qint64 reported;
    } cases[] = {{"/srv/endless", bound}, {"/srv/repeating", 1000}, {"/srv/dots", 0}, {"/srv/empty", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = QString::fromLatin1(c.folder);
        // A fresh counter per folder. The inner block ends its scope before deleteItem() and
        // details() list the same folder again.
        const auto counter = std::make_shared<ListingProgress::Counter>(0);
        {
            const ListingProgress::Scope counting(counter);
            EXPECT_EQ(providerError([&] { (void)provider->contentsOfFolder(folder); }), tooMany(folder));
        }
        EXPECT_EQ(counter->load(), c.reported) << "the distinct items held when the bound was passed";
        // Deleting has to list the folder first, so it fails with the same error. Details treat
        // the count as optional and still return the rest.
        EXPECT_EQ(providerError([&] { provider->deleteItem(folder); }), tooMany(folder));
        EXPECT_FALSE(provider->details(folder).itemCount) << "a count that can't be had is left out";
    }
    // Every handle was closed and the connection goes on.
    QStringList names;
    for (const auto& item : provider->contentsOfFolder(QStringLiteral("/srv")))
        names << item.name;
    EXPECT_EQ(names, (QStringList{"endless", "paced", "repeating", "notes.txt"}));
    EXPECT_EQ(provider->details(QStringLiteral("/srv/notes.txt")).ownerName, QStringLiteral("ann"));
}

} // namespace Pallesk::Testing
