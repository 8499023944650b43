/*
 * Runs ArchiveCompressor against real folders and the real archive tools. A test lays out items,
 * asks archiveName() for a free path, hands that to createArchive() and judges the outcome from
 * outside: by another program's listing, by the exact error sentence, or by what is left in the
 * folder. That last check is how a forgotten staging folder or half-written archive shows up. The
 * tests about full disks work on a small tmpfs of their own and are skipped where it cannot be
 * mounted.
 */
#include "ArchiveCompressor.h"
#include "ArchiveError.h"
#include "ArchiveFixtures.h"
#include "CancellationToken.h"
#include "Error.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

// Hidden brings in names with a leading dot, such as the staging folder's, and System brings in
// pipes, sockets and dangling links. Without them a leftover would go unseen. Sorting by name lets
// callers compare the whole list.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A file that cannot be opened gives no bytes, so a missing archive fails the comparison with a
// magic number instead of ending the test.
QByteArray head(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

// The names a tool of the format's own lists, each line trimmed of a trailing "/".
QStringList listing(const QString& archive)
{
    QStringList names;
    for (const auto& line :
         QString::fromUtf8(runProgram(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive}))
             .split(u'\n', Qt::SkipEmptyParts))
        names.append(line.endsWith(u'/') ? line.chopped(1) : line);
    // Tools store members in differing orders; sorted by character code, "-rf" comes before
    // "Photos" and capitals before small letters, which is the order the expected lists are
    // written in.
    names.sort();
    return names;
}

} // namespace

TEST(ArchiveCompressorTest, EveryFormatRoundTripsUnderFreeNames)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("Photos/a.jpg"), "jpeg");
    folder.write(QStringLiteral("report.pdf"), "%PDF");
    // A name that starts with a dash would be read as options by a command-line tool that got it
    // unguarded.
    folder.write(QStringLiteral("-rf"), "dash");
    const QStringList items{QStringLiteral("Photos"), QStringLiteral("report.pdf"), QStringLiteral("-rf")};
    const QStringList members{QStringLiteral("-rf"), QStringLiteral("Photos"), QStringLiteral("Photos/a.jpg"),
                              QStringLiteral("report.pdf")};
    const struct {
        CompressionFormat format;
        // The first bytes of the file, which show that the format itself is right and not just the
        // extension. The xz literal is split in two because a hex escape swallows all hex digits
        // after it: "\xfd7" would be one escape.
        QByteArray magic;
        QString check;
        QStringList checkArguments;
    } cases[] = {
        {CompressionFormat::zip, "PK\x03\x04", QStringLiteral("unzip"), {QStringLiteral("-tq")}},
        {CompressionFormat::tarGzip, "\x1f\x8b", QStringLiteral("bsdtar"), {QStringLiteral("-tzf")}},
        {CompressionFormat::tarXz,
         "\xfd"
         "7zXZ",
         QStringLiteral("bsdtar"),
         {QStringLiteral("-tJf")}},
        {CompressionFormat::tarZstd,
         "\x28\xb5\x2f\xfd",
         QStringLiteral("bsdtar"),
         {QStringLiteral("--zstd"), QStringLiteral("-tf")}},
        {CompressionFormat::sevenZip, "7z\xbc\xaf", QStringLiteral("7zz"), {QStringLiteral("t")}},
    };
    for (const auto& c : cases) {
        const QString extension = CompressionFormats::fileExtension(c.format);
        // The archive of the first pass stays in the folder, so the second pass must be offered
        // the name with " 2". Formats don't get in each other's way, as their extensions differ.
        for (const auto& expected :
             {QStringLiteral("Archive.") + extension, QStringLiteral("Archive 2.") + extension}) {
            const QString path = ArchiveCompressor::archiveName(items, folder.path(), c.format);
            EXPECT_EQ(path, folder.filePath(expected));
            EXPECT_EQ(ArchiveCompressor::createArchive(items, folder.path(), path, c.format), path);
            EXPECT_EQ(head(path, c.magic.size()), c.magic) << expected.toStdString();
            // Starts as a failure, so the check passes only if the run reports 0.
            int status = -1;
            (void)runProgram(c.check, c.checkArguments + QStringList{path}, &status);
            EXPECT_EQ(status, 0) << c.check.toStdString() << " " << expected.toStdString();
            EXPECT_EQ(listing(path), members) << expected.toStdString();
        }
    }
    // A single item lends the archive its whole name, extension included; several items get
    // "Archive".
    const QString single =
        ArchiveCompressor::archiveName({QStringLiteral("report.pdf")}, folder.path(), CompressionFormat::zip);
    EXPECT_EQ(single, folder.filePath(QStringLiteral("report.pdf.zip")));
    (void)ArchiveCompressor::createArchive({QStringLiteral("report.pdf")}, folder.path(), single,
                                           CompressionFormat::zip);
    EXPECT_EQ(listing(single), QStringList{QStringLiteral("report.pdf")});
    // Eleven archives have been made here by now, two in each of five formats and this one; none
    // may leave a staging folder.
    EXPECT_EQ(entriesOf(folder.path()).filter(QStringLiteral(".pallesk")), QStringList{});
}

TEST(ArchiveCompressorTest, AnItemMadeAtTheFreeNameMeanwhileIsKept)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    folder.write(QStringLiteral("b.txt"), "b");
    const QStringList items{QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    for (const auto format : {CompressionFormat::zip, CompressionFormat::tarZstd}) {
        const QString path = ArchiveCompressor::archiveName(items, folder.path(), format);
        // Written between the choice of the name and the creation, as another program might do.
        // The path passed to createArchive() is therefore a wish: the one it returns is where the
        // archive really is.
        folder.write(QFileInfo(path).fileName(), "someone else's");
        const QString written = ArchiveCompressor::createArchive(items, folder.path(), path, format);
        EXPECT_EQ(written,
                  folder.filePath(QStringLiteral("Archive 2.") + CompressionFormats::fileExtension(format)));
        // Asks for more than the 14 bytes written, so content added after them would show as well.
        EXPECT_EQ(head(path, 100), QByteArray("someone else's"));
        EXPECT_EQ(listing(written), items);
    }
}

TEST(ArchiveCompressorTest, AFailedOrCancelledCreationLeavesNothing)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    // The item that exists comes first, so a tool may already have begun the archive when it meets
    // the missing one.
    const QStringList missing{QStringLiteral("a.txt"), QStringLiteral("missing.txt")};
    for (const auto format :
         {CompressionFormat::zip, CompressionFormat::tarGzip, CompressionFormat::sevenZip}) {
        const QString path = ArchiveCompressor::archiveName(missing, folder.path(), format);
        try {
            (void)ArchiveCompressor::createArchive(missing, folder.path(), path, format);
            ADD_FAILURE() << "created " << path.toStdString();
        } catch (const ArchiveError& error) {
            // The error has to come from the tool's run and name the item at fault, not just say
            // that something failed.
            EXPECT_EQ(error.kind(), ArchiveError::Kind::toolFailed);
            EXPECT_TRUE(error.description().contains(QStringLiteral("missing.txt")))
                << error.description().toStdString();
        }
    }
    {
        CancellationToken token;
        // Cancelled before the start, so the outcome doesn't hang on timing.
        token.cancel();
        const CurrentCancellation::Scope scope(token);
        EXPECT_THROW((void)ArchiveCompressor::createArchive({QStringLiteral("a.txt")}, folder.path(),
                                                            folder.filePath(QStringLiteral("a.zip")),
                                                            CompressionFormat::zip),
                     CancellationError);
    }
    // Checked once for all four attempts: whatever any of them left would appear beside the item.
    EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("a.txt")});
}

TEST(ArchiveCompressorTest, ItemsAnArchiveCannotHoldAreNamedBeforeAnythingIsMade)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    folder.write(QStringLiteral("tree/notes.txt"), "n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("tree/pipe"))).constData(), 0644), 0);
    // Binding a Unix socket to a path creates the socket's file, and closing the descriptor leaves
    // that file in place, which is all this test needs of it.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(folder.filePath(QStringLiteral("sock")));
    // Strictly less, so that a zero byte from the cleared structure still ends the path after the
    // copy.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(listener);
    // Taken once the odd items exist; each case is measured against it.
    const QStringList before = entriesOf(folder.path());
    const struct {
        QStringList items;
        CompressionFormat format;
        // The full sentence expected, or none when the format can hold the items and the archive
        // must be made.
        std::optional<QString> failure;
    } cases[] = {
        {{QStringLiteral("a.txt"), QStringLiteral("tree")},
         CompressionFormat::zip,
         QStringLiteral(
             "“tree/pipe” can’t be stored in “Archive.zip”: it’s a named pipe. Nothing was compressed.")},
        {{QStringLiteral("a.txt"), QStringLiteral("sock")},
         CompressionFormat::tarGzip,
         QStringLiteral(
             "“sock” can’t be stored in “Archive.tar.gz”: it’s a socket. Nothing was compressed.")},
        {{QStringLiteral("sock"), QStringLiteral("tree")},
         CompressionFormat::zip,
         QStringLiteral(
             "2 items can’t be stored in “Archive.zip”: “sock” (a socket) and “tree/pipe” (a named "
             "pipe). Nothing was compressed.")},
        // tar keeps a named pipe, 7-Zip a socket's entry too.
        {{QStringLiteral("a.txt"), QStringLiteral("tree")}, CompressionFormat::tarGzip, std::nullopt},
        {{QStringLiteral("sock"), QStringLiteral("tree")}, CompressionFormat::sevenZip, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = ArchiveCompressor::archiveName(c.items, folder.path(), c.format);
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString() + " of " + c.items.join(u' ').toStdString());
        try {
            (void)ArchiveCompressor::createArchive(c.items, folder.path(), path, c.format);
            // Reached only when the creation went through, which is wrong for a case that expects
            // a sentence.
            EXPECT_FALSE(c.failure) << "created";
            EXPECT_TRUE(listing(path).contains(QStringLiteral("tree/pipe")));
            // Removed so that the folder matches the earlier listing again and a later case of the
            // same format is offered the same name.
            QFile::remove(path);
        } catch (const ArchiveError& error) {
            // A refusal in a case that expects success is compared with "(none)", so the failure
            // message shows the unexpected sentence.
            EXPECT_EQ(error.description(), c.failure.value_or(QStringLiteral("(none)")));
        }
        EXPECT_EQ(entriesOf(folder.path()), before) << "nothing is made, not even a staging folder";
    }
}

// As root the check runs on a thread that gave up its power to pass over permissions (capabilities belong
// to a thread); the tools it starts get theirs back, as root's programs do, and would read everything.
TEST(ArchiveCompressorTest, AnItemThatCannotBeReadIsNamedBeforeAnythingIsMade)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    const QString secret = folder.write(QStringLiteral("secret.txt"), "s");
    const QString locked = folder.makeFolder(QStringLiteral("locked"));
    // Has to be written before the folder loses its permissions. The expected sentence names the
    // folder alone, since its contents can't be looked into.
    folder.write(QStringLiteral("locked/inside.txt"), "i");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QStringList items{QStringLiteral("a.txt"), QStringLiteral("secret.txt"), QStringLiteral("locked")};
    // Written by the worker and read after join(), so it needs no lock. It stays empty if the
    // archive is made, and an empty optional equals no sentence, so the comparison then fails.
    std::optional<QString> failure;
    std::thread worker([&] {
        // Version 3 of the interface splits the capabilities over two 32-bit sets, hence the array
        // of two; the pid of 0 means the calling thread.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) == 0) {
            // Both capabilities have numbers below 32 and so lie in the first set. Either one
            // alone would let root read the locked items. For an ordinary user the bits are
            // already clear and nothing changes.
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            (void)::syscall(SYS_capset, &header, data);
        }
        try {
            (void)ArchiveCompressor::createArchive(
                items, folder.path(), folder.filePath(QStringLiteral("a.zip")), CompressionFormat::zip);
        } catch (const ArchiveError& error) {
            failure = error.description();
        }
    });
    worker.join();
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(failure, QStringLiteral("2 items can’t be stored in “a.zip”: “secret.txt” (not readable) and "
                                      "“locked” (not readable). Nothing was compressed."));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("a.zip"))));
}

// 83 three-byte characters and ".tar.gz" make 256 bytes; 85 accented letters written as a letter and a
// combining accent make 255 bytes before ".zip".
TEST(ArchiveCompressorTest, ANameOfMoreThan255BytesIsShortenedAtTheEndOfACharacter)
{
    TemporaryFolder folder;
    const struct {
        QString name;
        CompressionFormat format;
    } cases[] = {
        {QString(83, QChar(0x65E5)), CompressionFormat::tarGzip},
        {QStringLiteral("e\u0301").repeated(85), CompressionFormat::zip},
    };
    for (const auto& c : cases) {
        // The item's own name fits the limit, at 249 and 255 bytes; it is the added extension that
        // takes the archive's name over it.
        folder.write(c.name, "x");
        const QString suffix = u'.' + CompressionFormats::fileExtension(c.format);
        // The archive made in the first pass forces " 2" in the second, which must shorten the
        // base further where needed instead of cutting into the number or the extension.
        for (const auto& ending : {suffix, u" 2"_qs + suffix}) {
            const QString path = ArchiveCompressor::archiveName({c.name}, folder.path(), c.format);
            const QString fileName = QFileInfo(path).fileName();
            EXPECT_LE(fileName.toUtf8().size(), 255) << fileName.toStdString();
            ASSERT_TRUE(fileName.endsWith(ending)) << fileName.toStdString();
            const QString base = fileName.chopped(ending.size());
            EXPECT_TRUE(c.name.startsWith(base));
            // Each unit here takes 3 bytes, so a cut may waste a little but not a whole unit more.
            // With ".tar.gz" 248 bytes remain, 82 characters fill 246, and the bound is 245. With
            // ".zip" 251 remain, 83 accented letters fill 249, and the bound is 248.
            EXPECT_GE(base.toUtf8().size(), 255 - ending.toUtf8().size() - 3) << "cut only as far as needed";
            // A base that ends in a bare "e" has lost its combining accent, which is a character
            // of its own in the string.
            EXPECT_NE(base.back(), u'e') << "no letter is parted from its accent";
            EXPECT_EQ(ArchiveCompressor::createArchive({c.name}, folder.path(), path, c.format), path);
            // Shortening concerns the archive's name alone; the member keeps its full one.
            EXPECT_EQ(listing(path), QStringList{c.name});
        }
    }
}

// A folder so deep that the staging folder fits in it but the archive inside it passes the longest path:
// the tool's complaint names the archive where it was to be, not the hidden folder the user never sees.
TEST(ArchiveCompressorTest, NoTextNamesTheStagingFolder)
{
    TemporaryFolder folder;
    QString deep = folder.path();
    const qsizetype wanted = 4095 - 58 - 4;
    // Adds folders of up to 200 letters, well within the limit for one name, until the path has
    // exactly the wanted length of 4,033; the last folder takes what remains after its slash.
    while (deep.size() < wanted)
        deep += u'/' + QString(std::min<qsizetype>(200, wanted - deep.size() - 1), u'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile item(deep + QStringLiteral("/a"));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.close();
    for (const auto format : {CompressionFormat::zip, CompressionFormat::tarGzip}) {
        const QString path = ArchiveCompressor::archiveName({QStringLiteral("a")}, deep, format);
        try {
            (void)ArchiveCompressor::createArchive({QStringLiteral("a")}, deep, path, format);
            ADD_FAILURE() << "created";
        } catch (const ArchiveError& error) {
            EXPECT_FALSE(error.description().contains(QStringLiteral(".pallesk-")))
                << error.description().toStdString();
            // The folder's path alone is over 4,000 characters, so a sentence this short cannot be
            // quoting it whole.
            EXPECT_LE(error.description().size(), 300);
        } catch (const Error& error) {
            // An error of another type is acceptable too, but is held to the same rule about the
            // hidden folder.
            EXPECT_FALSE(error.description().contains(QStringLiteral(".pallesk-")))
                << error.description().toStdString();
        }
        // The empty item must be all there is after either format, which also means that neither
        // archive was made.
        EXPECT_EQ(entriesOf(deep), QStringList{QStringLiteral("a")});
    }
}

// On a disk of 4 MiB with 3 MiB taken: an item of random bytes larger than the free space, and 8,000 links
// with long random names, which take almost nothing themselves (a byte each) but more than the free space in
// headers in every format: the tool fills the disk, or is stopped once it is full. Either way the sentence
// names the archive and says why, and nothing but the items is left; a disk full already refuses the
// creation before anything is written.
TEST(ArchiveCompressorTest, ADiskTooSmallOrFilledByTheToolIsSaidSoAndLeavesNothing)
{
    TemporaryFolder outer;
    const QString disk = outer.makeFolder(QStringLiteral("disk"));
    // Set as the last step on the small disk and compared after it. An ASSERT that fails inside
    // the lambda leaves only the lambda, and the list then stays empty.
    QStringList left;
    const bool mounted = onSmallTmpfs(disk, "size=4m", [&] {
        QFile big(disk + QStringLiteral("/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        QFile random(QStringLiteral("/dev/urandom"));
        ASSERT_TRUE(random.open(QIODevice::ReadOnly));
        // Random bytes don't compress, so an archive of them needs about 3 MiB where about 1 MiB
        // is free.
        ASSERT_EQ(big.write(random.read(3 * 1024 * 1024)), 3 * 1024 * 1024);
        big.close();
        ASSERT_TRUE(QDir(disk).mkdir(QStringLiteral("links")));
        const QByteArray letters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        for (int link = 0; link < 8000; ++link) {
            QByteArray name = QFile::encodeName(disk) + "/links/";
            // Maps each random byte to one of 62 letters and digits: 200 % 62 is 14, an "o". Even
            // packed at just under 6 bits a letter, 8,000 names of 200 letters need some 1.19
            // million bytes, more than the 1,048,576 of the free MiB, so compression can't save
            // the archive.
            for (const char byte : random.read(200))
                name += letters.at(uchar(byte) % letters.size());
            ASSERT_EQ(::symlink("x", name.constData()), 0) << std::strerror(errno);
        }
        for (const auto format :
             {CompressionFormat::zip, CompressionFormat::tarGzip, CompressionFormat::tarXz,
              CompressionFormat::tarZstd, CompressionFormat::sevenZip}) {
            const QString extension = CompressionFormats::fileExtension(format);
            for (const QString& item : {QStringLiteral("big.bin"), QStringLiteral("links")}) {
                // Built from the single item's name, as archiveName() does it, and the same for
                // all five formats, however the tool behind each words its complaint.
                const QString sentence = QStringLiteral("“") + item + u'.' + extension +
                                         QStringLiteral("” couldn’t be created because the disk is full.");
                const QStringList items{item};
                const QString path = ArchiveCompressor::archiveName(items, disk, format);
                try {
                    (void)ArchiveCompressor::createArchive(items, disk, path, format);
                    ADD_FAILURE() << "created " << path.toStdString();
                } catch (const ArchiveError& error) {
                    EXPECT_EQ(error.description(), sentence);
                } catch (const Error& error) {
                    // A full disk must be reported as an ArchiveError; any other error fails the
                    // test with its text.
                    ADD_FAILURE() << extension.toStdString() << ": " << error.description().toStdString();
                }
                // Checked after each attempt, because a leftover would also take space from the
                // next one and blur its cause.
                EXPECT_EQ(entriesOf(disk), (QStringList{QStringLiteral("big.bin"), QStringLiteral("links")}))
                    << extension.toStdString();
            }
        }
        // Filled up: nothing starts.
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // Writes 64 KiB at a time until a write no longer takes anything, which leaves the disk
        // full for the attempt below.
        while (filler.write(QByteArray(64 * 1024, 'f')) > 0) {
        }
        filler.close();
        const QStringList small{QStringLiteral("links")};
        const QString path = ArchiveCompressor::archiveName(small, disk, CompressionFormat::tarGzip);
        try {
            (void)ArchiveCompressor::createArchive(small, disk, path, CompressionFormat::tarGzip);
            ADD_FAILURE() << "created " << path.toStdString();
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.description(),
                      QStringLiteral("“links.tar.gz” couldn’t be created because the disk is full."));
        }
        // Has to go before the final listing, which may hold nothing but the two items.
        ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/filler")));
        left = entriesOf(disk);
    });
    // Without the mount the lambda's checks tell nothing, so the test is skipped and not passed.
    if (!mounted)
        GTEST_SKIP() << "this process may not mount a tmpfs in a namespace of its own";
    EXPECT_EQ(left, (QStringList{QStringLiteral("big.bin"), QStringLiteral("links")}));
}

// On a nearly full disk (64 MiB, 3 MiB free: less than an extraction's reserve of 8 MiB), items larger than
// the free space that compress to far less (logs compressed to make room): the archive is made, as its size
// is known only once written.
TEST(ArchiveCompressorTest, ItemsLargerThanTheFreeSpaceThatCompressWellAreCompressed)
{
    TemporaryFolder outer;
    const QString disk = outer.makeFolder(QStringLiteral("disk"));
    const bool mounted = onSmallTmpfs(disk, "size=64m", [&] {
        QFile logs(disk + QStringLiteral("/logs.txt"));
        ASSERT_TRUE(logs.open(QIODevice::WriteOnly));
        // One letter repeated for 6 MiB. Deflate, used by both formats below, packs such a run
        // about a thousand to one, so the archive takes a few KiB of the 3 MiB left.
        ASSERT_EQ(logs.write(QByteArray(6 * 1024 * 1024, 'a')), 6 * 1024 * 1024);
        logs.close();
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // With the logs this fills 61 of the 64 MiB.
        ASSERT_EQ(filler.write(QByteArray(55 * 1024 * 1024, 'f')), 55 * 1024 * 1024);
        filler.close();
        for (const auto format : {CompressionFormat::zip, CompressionFormat::tarGzip}) {
            const QStringList items{QStringLiteral("logs.txt")};
            const QString path = ArchiveCompressor::archiveName(items, disk, format);
            try {
                const QString made = ArchiveCompressor::createArchive(items, disk, path, format);
                EXPECT_TRUE(QFileInfo(made).isFile()) << made.toStdString();
                // Removes the archive at the path createArchive() returned, so the next format
                // starts with the same free space.
                EXPECT_TRUE(QFile::remove(made));
            } catch (const Error& error) {
                // Any refusal is a failure here, above all one that judges by the size of the
                // items before trying.
                ADD_FAILURE() << error.description().toStdString();
            }
        }
    });
    if (!mounted)
        GTEST_SKIP() << "this process may not mount a tmpfs in a namespace of its own";
}

// A disk out of inodes says ENOSPC to whatever makes a new file: to the staging folder when none is left at
// all, to the tool's archive when the staging folder took the last one (zip names the reason, bsdtar says
// only "Failed to open"). Both read as a full disk, naming the archive.
TEST(ArchiveCompressorTest, ADiskWithoutAnInodeLeftIsFull)
{
    TemporaryFolder outer;
    const QString disk = outer.makeFolder(QStringLiteral("disk"));
    // The limit of 64 inodes runs out long before the 4 MiB do, as the filler files are empty.
    const bool mounted = onSmallTmpfs(disk, "size=4m,nr_inodes=64", [&] {
        QFile item(disk + QStringLiteral("/a.txt"));
        ASSERT_TRUE(item.open(QIODevice::WriteOnly));
        item.write("a");
        item.close();
        ASSERT_TRUE(QDir(disk).mkdir(QStringLiteral("fill")));
        QStringList fillers;
        // Creates files until the disk refuses one, so the test needn't know how many inodes the
        // mount, the item and the folders use up themselves.
        for (;;) {
            const QString filler = disk + QStringLiteral("/fill/") + QString::number(fillers.size());
            QFile file(filler);
            if (!file.open(QIODevice::WriteOnly))
                break;
            fillers.append(filler);
        }
        // The second round gives one filler back, so there must be at least one.
        ASSERT_FALSE(fillers.isEmpty());
        // The order matters: the round with 0 needs the disk as the loop above left it, and the
        // round with 1 then frees a single inode by deleting the newest filler.
        for (const int free : {0, 1}) {
            if (free == 1) {
                ASSERT_TRUE(QFile::remove(fillers.takeLast()));
            }
            for (const auto format : {CompressionFormat::zip, CompressionFormat::tarGzip,
                                      CompressionFormat::tarZstd, CompressionFormat::sevenZip}) {
                const QStringList items{QStringLiteral("a.txt")};
                const QString path = ArchiveCompressor::archiveName(items, disk, format);
                try {
                    (void)ArchiveCompressor::createArchive(items, disk, path, format);
                    ADD_FAILURE() << "created " << path.toStdString();
                } catch (const Error& error) {
                    // Caught as the base type, since the sentence is what counts, whichever step
                    // ran out. The number added to the message tells the two rounds apart.
                    EXPECT_EQ(error.description(),
                              QStringLiteral("“a.txt.") + CompressionFormats::fileExtension(format) +
                                  QStringLiteral("” couldn’t be created because the disk "
                                                 "is full."))
                        << free;
                }
                // A staging folder left behind would also keep the one free inode, and the next
                // format would then fail at an earlier step than the one meant to be tested.
                EXPECT_EQ(entriesOf(disk), (QStringList{QStringLiteral("a.txt"), QStringLiteral("fill")}));
            }
        }
    });
    if (!mounted)
        GTEST_SKIP() << "this process may not mount a tmpfs in a namespace of its own";
}

} // namespace Pallesk::Testing
