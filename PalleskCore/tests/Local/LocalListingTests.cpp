/*
 * Runs the local file system provider against real files and checks what it reports: listings,
 * lookups of single items, details, capacity and URLs. Apart from the identity test, the cases
 * share a fixture that gives each one a folder and provider of its own, so no case sees another's
 * files. A typical case builds a small tree, lists it, and compares the items with fixed
 * expectations or with a lookup of the same path. Raw system calls build what ordinary file
 * writing cannot: links, pipes, sockets and names that are not valid text.
 */
#include "DirectoryReader.h"
#include "ExtendedAttributes.h"
#include "FileTags.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "LocalTestSupport.h"
#include "PlatformWords.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

using Kind = FileSystemProviderError::Kind;

class LocalListing : public ::testing::Test {
protected:
    // Finds an item by its exact name, or gives null. The pointer leads into the caller's list, so
    // it holds only while that list lives unchanged.
    const FileItem* find(const QList<FileItem>& items, const QString& name)
    {
        for (const auto& item : items) {
            if (item.name == name)
                return &item;
        }
        return nullptr;
    }

    // Declared before the provider, so it is destroyed after it.
    TemporaryFolder folder;
    LocalFileSystemProvider provider;
};

} // namespace

TEST(LocalProviderIdentity, IsOneFileSystemRootedAtSlash)
{
    // A provider made by the factory and one constructed directly must carry the same id, because
    // both stand for the one local file system.
    const auto first = LocalFileSystemProvider::create();
    const LocalFileSystemProvider second;
    EXPECT_EQ(first->id(), QStringLiteral("local"));
    EXPECT_EQ(first->id(), second.id());
    EXPECT_EQ(first->displayName(), PlatformWords::thisComputer());
    EXPECT_EQ(first->rootPath(), QStringLiteral("/"));
    // Home is the root here, not the user's home directory.
    EXPECT_EQ(first->homePath(), QStringLiteral("/"));
    EXPECT_TRUE(first->isLocal());
    EXPECT_TRUE(first->supportsTrash());
    EXPECT_FALSE(first->listsManagedObjects());
    // An id given to the constructor replaces the default one.
    EXPECT_EQ(LocalFileSystemProvider(QStringLiteral("other")).id(), QStringLiteral("other"));
}

TEST_F(LocalListing, EntriesDescribeThemselvesNotTheirTargets)
{
    // Written without content, so its expected size below is 0, which is distinct from having no
    // size at all.
    folder.write(QStringLiteral("empty"));
    folder.write(QStringLiteral("data"), "12345");
    folder.write(QStringLiteral(".hidden"), "h");
    folder.makeFolder(QStringLiteral("sub"));
    ::symlink("sub", LocalPath::toBytes(folder.filePath(QStringLiteral("to-sub"))).constData());
    ::symlink("nowhere", LocalPath::toBytes(folder.filePath(QStringLiteral("broken"))).constData());

    const auto items = provider.contentsOfFolder(folder.path());
    // Six entries were made: the hidden one counts, while "." and ".." must not appear.
    ASSERT_EQ(items.size(), 6);
    struct Expected {
        QString name;
        bool isDirectory;
        bool isSymbolicLink;
        bool isHidden;
        // Empty for a real folder. For a link it is the length of the target text, not the size of
        // the target.
        std::optional<qint64> size;
        // Empty by default: the listing gives no content type to plain files, folders or a link to
        // a folder, and the table names one only for the broken link.
        std::optional<QString> contentType = std::nullopt;
    };
    // The link rows mix two views. "to-sub" counts as a folder because its target is one, yet its
    // size is the 3 bytes of "sub". "broken" has no target to follow, so it is no folder, has the
    // 7 bytes of "nowhere" and is typed as a link.
    const QList<Expected> expected{
        {QStringLiteral("empty"), false, false, false, 0},
        {QStringLiteral("data"), false, false, false, 5},
        {QStringLiteral(".hidden"), false, false, true, 1},
        {QStringLiteral("sub"), true, false, false, std::nullopt},
        {QStringLiteral("to-sub"), true, true, false, 3},
        {QStringLiteral("broken"), false, true, false, 7, QStringLiteral("inode/symlink")},
    };
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.name.toStdString());
        const auto* item = find(items, entry.name);
        // Stops here when the entry is missing, since the checks below read through the pointer.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isDirectory, entry.isDirectory);
        EXPECT_EQ(item->isSymbolicLink, entry.isSymbolicLink);
        EXPECT_EQ(item->isHidden, entry.isHidden);
        EXPECT_EQ(item->sizeInBytes, entry.size);
        EXPECT_FALSE(item->isPackage);
        EXPECT_FALSE(item->cloudStatus.has_value());
        EXPECT_EQ(item->contentType, entry.contentType);
        EXPECT_TRUE(item->modifiedAt.has_value());
        EXPECT_EQ(item->path, ProviderPath::join(folder.path(), entry.name));
    }
}

TEST_F(LocalListing, PipesSocketsAndDevicesHaveTheirInodeTypes)
{
    const QByteArray base = LocalPath::toBytes(folder.path());
    // The .txt ending is deliberate: the type has to come from the kind of inode, not from the
    // name.
    ASSERT_EQ(::mkfifo(base + "/pipe.txt", 0600), 0);
    ASSERT_EQ(::symlink("pipe.txt", base + "/to-pipe"), 0);
    ASSERT_EQ(::symlink("/dev/null", base + "/to-null"), 0);
    // Binding this socket to a path is what creates the socket file in the folder.
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = base + "/socket";
    // The path has to fit the fixed array with one byte to spare for its ending null, which the
    // zeroed address already holds. A temporary folder with a very long path fails here instead of
    // overrunning the array.
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    ASSERT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const auto items = provider.contentsOfFolder(folder.path());
    // Both links are expected to have the type of what they point to, not that of a link.
    const QHash<QString, QString> expected{
        {QStringLiteral("pipe.txt"), QStringLiteral("inode/fifo")},
        {QStringLiteral("to-pipe"), QStringLiteral("inode/fifo")},
        {QStringLiteral("to-null"), QStringLiteral("inode/chardevice")},
        {QStringLiteral("socket"), QStringLiteral("inode/socket")},
    };
    // With equal counts and unique names, the loop below covers the whole table. An unexpected
    // name looks up an empty text and fails the comparison.
    ASSERT_EQ(items.size(), expected.size());
    for (const auto& item : items)
        EXPECT_EQ(item.contentType, expected.value(item.name)) << item.name.toStdString();
    // A lookup of one item has to follow the link to the same type as the listing did.
    EXPECT_EQ(provider.item(ProviderPath::join(folder.path(), QStringLiteral("to-null"))).contentType,
              QStringLiteral("inode/chardevice"));
}

TEST_F(LocalListing, FolderReachedThroughALinkKeepsTheRequestedPaths)
{
    folder.write(QStringLiteral("real/inside"), "x");
    ::symlink("real", LocalPath::toBytes(folder.filePath(QStringLiteral("link"))).constData());

    const auto linkPath = folder.filePath(QStringLiteral("link"));
    // With or without the closing slash the result is ".../link/inside": no doubled slash, and no
    // "real" from resolving the link.
    for (const auto& requested : {linkPath, linkPath + QStringLiteral("/")}) {
        const auto items = provider.contentsOfFolder(requested);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].path, linkPath + QStringLiteral("/inside"));
    }
}

TEST_F(LocalListing, RootHasCleanPathsAndIsNamedSlash)
{
    // Plain joining with a slash would give "//name" for entries of the root.
    for (const auto& item : provider.contentsOfFolder(QStringLiteral("/")))
        EXPECT_EQ(item.path, QStringLiteral("/") + item.name);
    const auto root = provider.item(QStringLiteral("/"));
    // The root has no last path component to take a name from, so the slash itself serves.
    EXPECT_EQ(root.name, QStringLiteral("/"));
    EXPECT_EQ(root.path, QStringLiteral("/"));
    EXPECT_TRUE(root.isDirectory);
}

TEST_F(LocalListing, MissingPathsAreNotFoundForThePathAsGiven)
{
    // The closing slash stays in the text so that the comparison below shows the error carrying
    // the path exactly as it was passed in.
    const auto missing = folder.filePath(QStringLiteral("missing/"));
    auto error = providerErrorOf([&] { (void)provider.contentsOfFolder(missing); });
    EXPECT_EQ(error, FileSystemProviderError::notFound(missing));
    error = providerErrorOf([&] { (void)provider.item(missing); });
    EXPECT_EQ(error.kind(), Kind::notFound);
    error = providerErrorOf([&] { (void)provider.details(missing); });
    EXPECT_EQ(error.kind(), Kind::notFound);
    // The one call here that reports a missing path as an empty result instead of an error.
    EXPECT_FALSE(provider.existingItem(missing).has_value());
}

TEST_F(LocalListing, NamesOfAnyBytesRoundTrip)
{
    // Byte 0xE9 followed by "t" is not valid UTF-8, a line feed and control characters are legal
    // in names, and 255 bytes is the usual longest name on Linux.
    const QList<QByteArray> names{QByteArray("latin1 \xe9t\xe9"), QByteArray("line\nfeed"),
                                  QByteArray(255, 'n'), QByteArray("tab\tand \x01 control")};
    // Created from raw bytes, so that what lies on disk does not depend on the conversion being
    // tested.
    for (const auto& name : names) {
        const auto path = LocalPath::toBytes(folder.path()) + '/' + name;
        ::close(::open(path.constData(), O_CREAT | O_WRONLY, 0644));
    }
    const auto items = provider.contentsOfFolder(folder.path());
    ASSERT_EQ(items.size(), names.size());
    for (const auto& item : items) {
        // Converting the listed name back has to give the very bytes used above, or the file could
        // not be reached again by its name.
        const auto bytes = LocalPath::toBytes(item.name);
        EXPECT_TRUE(names.contains(bytes)) << item.name.toStdString();
        EXPECT_EQ(provider.item(item.path).name, item.name);
        EXPECT_EQ(LocalPath::toBytes(item.path), LocalPath::toBytes(folder.path()) + '/' + bytes);
        // Also what lets the temporary folder go: Qt cannot name such files itself.
        provider.deleteItem(item.path);
    }
    // An empty folder proves that each deletion reached the real file through its listed path.
    EXPECT_TRUE(provider.contentsOfFolder(folder.path()).isEmpty());
}

// A listed name and its path are separate texts to their users: changing one leaves the other as it was.
TEST_F(LocalListing, ListedNamesAndPathsChangeApart)
{
    folder.write(QStringLiteral("notes.txt"), "x");
    const auto items = provider.contentsOfFolder(folder.path());
    ASSERT_EQ(items.size(), 1);
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    FileItem item = items.first();
    // No length is passed, so the read runs to the ending null. A name lacking its own terminator,
    // or running on into other text, would show up here.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(item.name.utf16())),
              QStringLiteral("notes.txt"));
    item.name.append(QStringLiteral(" (2)"));
    item.name.prepend(u'a');
    EXPECT_EQ(item.name, QStringLiteral("anotes.txt (2)"));
    EXPECT_EQ(item.path, path);
    // The item is a copy, so neither this change nor those to its name may reach the list it came
    // from.
    item.path.append(u'~');
    EXPECT_EQ(items.first().name, QStringLiteral("notes.txt"));
    EXPECT_EQ(items.first().path, path);
    // Copied while the list is still alive. If the prepend wrote in place into text shared with
    // the path, the path's last slash would become a dot.
    QString alone = items.first().name;
    alone.prepend(u'.');
    EXPECT_EQ(alone, QStringLiteral(".notes.txt"));
    EXPECT_EQ(items.first().path, path);

    // A name that outlives its item is a text of its own.
    QString kept = provider.contentsOfFolder(folder.path()).first().name;
    // The list that held this name was a temporary and is gone by now.
    kept.prepend(QStringLiteral("old "));
    kept.append(u'!');
    EXPECT_EQ(kept, QStringLiteral("old notes.txt!"));
}

TEST_F(LocalListing, EntriesVanishingDuringAListingAreLeftOut)
{
    std::atomic<bool> stop{false};
    // Creates and removes files without pause, reusing 50 names: round 50 is "churn-0" again. A
    // listing can therefore read a name whose file is gone before its details are fetched.
    std::thread churn([&] {
        const auto base = LocalPath::toBytes(folder.path()) + "/churn-";
        for (int round = 0; !stop; ++round) {
            const auto path = base + QByteArray::number(round % 50);
            ::close(::open(path.constData(), O_CREAT | O_WRONLY, 0644));
            ::unlink(path.constData());
        }
    });
    // Repeated to make that race likely. Only the absence of errors is checked, as the contents
    // vary. A check that returned early would skip the join below, and destroying a thread that is
    // still joinable ends the program.
    for (int i = 0; i < 2000; ++i)
        EXPECT_NO_THROW((void)provider.contentsOfFolder(folder.path()));
    // Has to come before the join, which would otherwise wait forever.
    stop = true;
    churn.join();
}

// A folder of several thousand entries is listed by more than one thread: the answer must still be the
// folder's order, with each entry described as a lookup of the item alone describes it, tags included (also
// those too large for the first read of the attribute).
TEST_F(LocalListing, LargeFoldersKeepTheirOrderAndEveryDetail)
{
    const auto base = LocalPath::toBytes(folder.path()) + '/';
    // Multiples of 100 become folders, 1, 251, 501 and so on become links to the folder "entry-0",
    // and the rest are files of 0 to 6 bytes. Entry 4999, for example, is a file of 1 byte, since
    // 4999 % 7 is 1.
    for (int index = 0; index < 5000; ++index) {
        const auto path = base + "entry-" + QByteArray::number(index);
        if (index % 100 == 0)
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        else if (index % 250 == 1)
            ASSERT_EQ(::symlink("entry-0", path.constData()), 0);
        else
            folder.write(LocalPath::fromBytes(path.mid(base.size())), QByteArray(index % 7, 'x'));
    }
    // Tags need user attributes, which not every file system offers. Without them the tag checks
    // are left out and the rest still runs.
    const bool attributes = ExtendedAttributes::supportsUserAttributes(folder.path());
    const auto tagged = folder.filePath(QStringLiteral("entry-4999"));
    const auto manyTagged = folder.filePath(QStringLiteral("entry-2502"));
    if (attributes) {
        FileTags::setTags({QStringLiteral("Red"), QStringLiteral("Work")}, tagged);
        QStringList many;
        // Each name has 32 or 33 characters, so the 60 together come to 1970 even before anything
        // separates them.
        for (int tag = 0; tag < 60; ++tag)
            many.append(QStringLiteral("A rather long tag name, number %1").arg(tag));
        FileTags::setTags(many, manyTagged);
    }

    QList<QString> order;
    // Read after the last change to the folder, so this order and the provider's come from the
    // same contents.
    DirectoryReader reader(UniqueFd(::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    while (const dirent* entry = reader.next())
        order.append(LocalPath::fromBytes(QByteArray(entry->d_name)));

    const auto items = provider.contentsOfFolder(folder.path());
    ASSERT_EQ(items.size(), order.size());
    // Asserts inside the loop stop at the first difference instead of reporting thousands.
    for (qsizetype index = 0; index < items.size(); ++index) {
        ASSERT_EQ(items[index].name, order[index]);
        ASSERT_EQ(items[index], provider.item(items[index].path)) << items[index].name.toStdString();
    }
    if (attributes) {
        EXPECT_EQ(find(items, QStringLiteral("entry-4999"))->tags.size(), 2);
        EXPECT_EQ(find(items, QStringLiteral("entry-2502"))->tags.size(), 60);
    }
    // 251 % 250 is 1, so this is a link to "entry-0" and has to count as both folder and link.
    EXPECT_TRUE(find(items, QStringLiteral("entry-251"))->isDirectory);
    EXPECT_TRUE(find(items, QStringLiteral("entry-251"))->isSymbolicLink);
}

TEST_F(LocalListing, DetailsOfFilesFoldersAndLinks)
{
    const auto file = folder.write(QStringLiteral("file"), "abc");
    ::chmod(LocalPath::toBytes(file).constData(), 04750);
    folder.write(QStringLiteral("folder/a"));
    folder.write(QStringLiteral("folder/.b"));
    folder.makeFolder(QStringLiteral("folder/c"));
    const auto link = folder.filePath(QStringLiteral("folder/c/up"));
    ::symlink("../x", LocalPath::toBytes(link).constData());

    const auto fileDetails = provider.details(file);
    ASSERT_TRUE(fileDetails.permissions.has_value());
    // The mode was set to 04750; the set-user-ID bit does not appear in the text.
    EXPECT_EQ(fileDetails.permissions->octalText(), QStringLiteral("750"));
    EXPECT_EQ(fileDetails.item, provider.item(file));
    // The test made the file itself, so its owner and group are looked up from the effective ids
    // of this process.
    EXPECT_EQ(fileDetails.ownerName, QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    EXPECT_EQ(fileDetails.groupName, QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name));
    EXPECT_FALSE(fileDetails.itemCount.has_value());
    EXPECT_FALSE(fileDetails.symbolicLinkDestination.has_value());
    EXPECT_TRUE(fileDetails.additionalAttributes.isEmpty());
    // The title is set even when there are no additional attributes to put under it.
    EXPECT_EQ(fileDetails.additionalAttributesTitle, QStringLiteral("Object"));

    // Counts "a", ".b" and "c": hidden entries are included, and the link inside "c" is not.
    EXPECT_EQ(provider.details(folder.filePath(QStringLiteral("folder/"))).itemCount, 3);
    const auto linkDetails = provider.details(link);
    // The destination is the text stored in the link, neither resolved nor required to exist. The
    // mode is also the link's own, which Linux reports as 777.
    EXPECT_EQ(linkDetails.symbolicLinkDestination, QStringLiteral("../x"));
    EXPECT_EQ(linkDetails.permissions->octalText(), QStringLiteral("777"));
    EXPECT_FALSE(linkDetails.itemCount.has_value());
}

TEST_F(LocalListing, SmallCapabilitiesNeverFail)
{
    const auto missing = folder.filePath(QStringLiteral("missing"));
    // A missing path on either side answers false and raises no error.
    EXPECT_FALSE(provider.areOnDifferentVolumes(missing, folder.path()));
    EXPECT_FALSE(provider.areOnDifferentVolumes(folder.path(), missing));
    EXPECT_FALSE(provider.areOnDifferentVolumes(folder.path(), QStringLiteral("/")));
    EXPECT_FALSE(provider.isReadOnly(missing));
    EXPECT_FALSE(provider.isReadOnly(folder.path()));
    EXPECT_FALSE(provider.availableCapacity(missing).has_value());
    // An absent value becomes 0 and so fails the check.
    EXPECT_GT(provider.availableCapacity(folder.path()).value_or(0), 0);

    // The closing slash survives, or its absence does, so the URL keeps the form of the path.
    EXPECT_EQ(provider.url(QStringLiteral("/a/b/"))->toString(), QStringLiteral("file:///a/b/"));
    EXPECT_EQ(provider.url(QStringLiteral("/a/b"))->toString(), QStringLiteral("file:///a/b"));
    EXPECT_EQ(provider.url(QStringLiteral("/a b"))->toLocalFile(), QStringLiteral("/a b"));
    // A byte that is not valid UTF-8 is percent-encoded as it stands, so the URL still names the
    // same file.
    EXPECT_TRUE(provider.url(LocalPath::fromBytes("/bad\xff"))->toEncoded().contains("%FF"));
    EXPECT_EQ(provider.listColumnTitles(folder.path()), ListColumnTitles::standard());
}

} // namespace Pallesk::Testing
