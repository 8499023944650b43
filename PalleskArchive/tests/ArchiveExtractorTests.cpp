/*
 * Unpacks archives with ArchiveExtractor::extract and checks the path it returns, the files placed
 * there and the errors it throws. The optional password also picks the route: std::nullopt leaves
 * the work to bsdtar, while a value, even an empty one, unpacks in this process, and several tests
 * loop over both. The extractor works in a hidden staging folder inside the destination, so
 * listing the destination with hidden entries shows whether a failed or cancelled run left
 * something behind. Password tests build on passesTheCheckByte, which uses libarchive directly to
 * find the rare wrong passwords that ZIP's quick check lets through.
 */
#include "ArchiveError.h"
#include "ArchiveExtractor.h"
#include "ArchiveFileSystemProvider.h"
#include "ArchiveFixtures.h"
#include "ArchiveToolRunner.h"
#include "CancellationToken.h"
#include "Error.h"
#include "Eventually.h"
#include "FileSystemProviderError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

// Lists one level, sorted by name. Hidden and System entries are included so that a forgotten
// staging folder or a link without a target can't go unnoticed. A missing folder gives an empty
// list, the same as an empty one.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QStringList stagingFoldersIn(const QString& folder)
{
    return entriesOf(folder).filter(QStringLiteral(".pallesk-extracting-"));
}

// The marker text keeps a file that can't be opened apart from one that is empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed lstat is recorded as a test failure, but the test runs on with a zeroed structure, so
// later comparisons may fail as well. Links are not followed.
struct stat statusOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// The two ways an archive is unpacked: by bsdtar, or in this process (any password, an empty one too).
const std::optional<QString> routes[] = {std::nullopt, QString()};

} // namespace

// An archive with a single item at its top gives that item under its own name, and one with
// several gives a folder named after the archive. A compressed single file loses its last suffix.
// When the name is taken, a number is added: after a folder's name, but before a file's extension.
TEST(ArchiveExtractorTest, ResultsTakeTheirOwnOrTheArchivesNameAndNumberedNamesWhenTaken)
{
    ArchiveFixtures fixtures;
    const TemporaryFolder& folder = fixtures.folder;
    folder.write(QStringLiteral("src/Photos/a.jpg"), "jpeg");
    folder.write(QStringLiteral("src/Photos/.hidden"), "h");
    folder.write(QStringLiteral("three/a.txt"), "a");
    folder.write(QStringLiteral("three/b.txt"), "b");
    folder.write(QStringLiteral("three/.c"), "c");
    folder.write(QStringLiteral("notes.txt"), "some notes\n");
    const QString src = folder.filePath(QStringLiteral("src"));
    const QString three = folder.filePath(QStringLiteral("three"));
    // An ASSERT needs a function that returns void, hence the lambda without a result. A failure
    // leaves the lambda and not the test.
    const auto run = [](const QString& line) { ASSERT_EQ(runShell(line), 0) << line.toStdString(); };
    // gzip -k keeps notes.txt, which the bzip2 command after it still has to read. The last name
    // is in capitals so that suffixes are tried in that case too.
    run(QStringLiteral("cd '%1' && zip -q -r ../Photos.zip Photos && bsdtar -czf ../Photos.tar.gz Photos && "
                       "7zz a -bso0 -bd ../Photos.7z Photos && cd '%2' && zip -q ../a.zip a.txt b.txt .c && "
                       "cd .. && gzip -k notes.txt && bzip2 -c notes.txt > NOTES.TXT.BZ2")
            .arg(src, three));
    // "first" and "second" are the names expected from two extractions into one destination.
    // "file" is looked up inside the result, and nullptr means that the result is the file itself.
    // For a.zip it is a hidden file, which must be moved along with the visible ones.
    const struct {
        const char* archive;
        const char* first;
        const char* second;
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"Photos.zip", "Photos", "Photos 2", "a.jpg", "jpeg"},
        {"Photos.tar.gz", "Photos", "Photos 2", "a.jpg", "jpeg"},
        {"Photos.7z", "Photos", "Photos 2", "a.jpg", "jpeg"},
        {"a.zip", "a", "a 2", ".c", "c"},
        {"notes.txt.gz", "notes.txt", "notes 2.txt", nullptr, "some notes\n"},
        {"NOTES.TXT.BZ2", "NOTES.TXT", "NOTES 2.TXT", nullptr, "some notes\n"},
    };
    ::umask(022);
    // The umask set just above makes the mode of a new folder predictable: 0777 without 022 is
    // 0755, the value checked after the loops.
    for (const auto& route : routes) {
        for (const auto& c : cases) {
            const QString archive = folder.filePath(QString::fromUtf8(c.archive));
            // A destination of its own for each pair of route and archive keeps the first name
            // free. Route 0 is bsdtar, so "out-0-a.zip" below is what bsdtar made of a.zip.
            const QString destination =
                folder.makeFolder(QStringLiteral("out-%1-%2").arg(route ? 1 : 0).arg(c.archive));
            const QString first = ArchiveExtractor::extract(archive, destination, route);
            // The trailing slash must not appear doubled in the returned path, and the second run
            // must not replace the first result.
            const QString second = ArchiveExtractor::extract(archive, destination + u'/', route);
            EXPECT_EQ(first, destination + u'/' + QString::fromUtf8(c.first)) << c.archive;
            EXPECT_EQ(second, destination + u'/' + QString::fromUtf8(c.second)) << c.archive;
            const QString file = c.file ? second + u'/' + QString::fromUtf8(c.file) : second;
            EXPECT_EQ(contents(file), c.bytes) << c.archive;
            // Two entries are the two results, so no staging folder is left beside them.
            EXPECT_EQ(entriesOf(destination).size(), 2) << c.archive;
        }
    }
    // A folder made for several items has the mode of a new folder, not the staging folder's 0700.
    EXPECT_EQ(statusOf(folder.filePath(QStringLiteral("out-0-a.zip/a"))).st_mode & 07777, 0755u);
    EXPECT_EQ(entriesOf(folder.filePath(QStringLiteral("out-0-a.zip/a 2"))),
              (QStringList{QStringLiteral(".c"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

// Failures are run against a destination that already holds a good result, so the checks show both
// that nothing was added and that the older item survived.
TEST(ArchiveExtractorTest, MacMetadataGoesAndNothingIsLeftAfterAFailure)
{
    ArchiveFixtures fixtures;
    const TemporaryFolder& folder = fixtures.folder;
    folder.write(QStringLiteral("src/Photos/a.jpg"), "jpeg");
    folder.write(QStringLiteral("src/__MACOSX/Photos/._a.jpg"), "fork");
    ASSERT_EQ(runShell(QStringLiteral("cd '%1' && zip -q -r ../mac.zip Photos __MACOSX")
                           .arg(folder.filePath(QStringLiteral("src")))),
              0);
    const QString destination = folder.makeFolder(QStringLiteral("out"));
    // The archive has two folders at its top, Photos and __MACOSX. The metadata must be gone
    // before the items are counted; otherwise the result would be a folder "mac" holding Photos.
    EXPECT_EQ(
        ArchiveExtractor::extract(folder.filePath(QStringLiteral("mac.zip")), destination, std::nullopt),
        destination + QStringLiteral("/Photos"));
    EXPECT_EQ(entriesOf(destination), QStringList{QStringLiteral("Photos")});

    const QString broken = folder.write(QStringLiteral("broken.zip"), QByteArray(5000, 'x'));
    // The length is given because the fourth byte is zero, where a C string would end. The 12
    // bytes are the four leading ones, the seven letters and the literal's closing zero.
    const QString tar =
        folder.write(QStringLiteral("broken.tar.gz"), QByteArray("\x1f\x8b\x08\x00garbage", 12));
    for (const auto& route : routes) {
        for (const auto& archive : {broken, tar}) {
            try {
                (void)ArchiveExtractor::extract(archive, destination, route);
                ADD_FAILURE() << "extracted " << archive.toStdString();
            } catch (const ArchiveError& error) {
                EXPECT_EQ(error.kind(), ArchiveError::Kind::toolFailed);
                // A text is required along with the kind, since it is what tells the user about
                // the failure.
                EXPECT_FALSE(error.description().isEmpty());
            }
        }
    }
    EXPECT_EQ(entriesOf(destination), QStringList{QStringLiteral("Photos")});

    const QString plain = folder.write(QStringLiteral("notes.txt"), "n");
    // A file that is no archive is refused as unsupported and not as a failed tool. The comparison
    // covers the whole error, which carries the file's name without its folder.
    try {
        (void)ArchiveExtractor::extract(plain, destination, std::nullopt);
        ADD_FAILURE() << "extracted a plain file";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error, ArchiveError::unsupportedArchive(QStringLiteral("notes.txt")));
    }
    // A missing destination is a file system matter and is thrown as FileSystemProviderError, a
    // different type from the archive's own errors.
    EXPECT_THROW((void)ArchiveExtractor::extract(folder.filePath(QStringLiteral("mac.zip")),
                                                 folder.filePath(QStringLiteral("missing")), std::nullopt),
                 FileSystemProviderError);
    EXPECT_EQ(entriesOf(destination), QStringList{QStringLiteral("Photos")});
}

TEST(ArchiveExtractorTest, ACancelledExtractionLeavesNothing)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.bsdtar(QStringLiteral("tree.tar.gz"));
    const QString destination = fixtures.folder.makeFolder(QStringLiteral("out"));
    for (const auto& route : routes) {
        // The token is cancelled before the extraction starts, so this covers a run that should
        // end at once. The Scope makes it the current token until the round ends.
        CancellationToken token;
        token.cancel();
        const CurrentCancellation::Scope scope(token);
        EXPECT_THROW((void)ArchiveExtractor::extract(archive, destination, route), CancellationError);
    }
    EXPECT_EQ(entriesOf(destination), QStringList{});

    // Cancelled while it runs in process (bsdtar's runs end as the runner's tests show): 64 MB that does not
    // compress, decrypted for about a second.
    const QString data = fixtures.folder.filePath(QStringLiteral("big/data.bin"));
    fixtures.folder.makeFolder(QStringLiteral("big"));
    // The password matters for the route as well: it makes the second half of the test run in this
    // process.
    ASSERT_EQ(
        runShell(QStringLiteral(
                     "head -c 67108864 /dev/urandom > '%1' && cd '%2' && zip -q -P pw ../big.zip data.bin")
                     .arg(data, fixtures.folder.filePath(QStringLiteral("big")))),
        0);
    CancellationToken token;
    // Cancelled once the extraction is under way: its hidden staging folder is in the destination.
    std::thread canceller([&] {
        (void)eventually([&] {
            // The destination was found empty just before, so the first entry to appear belongs to
            // the running extraction. Hidden entries must be listed, as the staging folder's name
            // starts with a dot.
            return !QDir(destination)
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty();
        });
        // The result of the wait is dropped on purpose: the token is cancelled even if nothing
        // appeared, so the extraction can't run on with no one to stop it.
        token.cancel();
    });
    const CurrentCancellation::Scope scope(token);
    EXPECT_THROW((void)ArchiveExtractor::extract(fixtures.folder.filePath(QStringLiteral("big.zip")),
                                                 destination, QStringLiteral("pw")),
                 CancellationError);
    // The thread uses the token and the destination by reference, so it has to end before they go.
    // Destroying a std::thread that was not joined would end the process.
    canceller.join();
    EXPECT_EQ(entriesOf(destination), QStringList{});
}

// An extraction may refuse the first archive outright or skip the members that lead out; both are
// accepted. What counts is that the folders outside stay empty. The second archive must extract,
// with its set-id bits and foreign owners gone.
TEST(ArchiveExtractorTest, HostileMembersWriteNothingOutsideAndLoseOwnersAndSetIdBits)
{
    ArchiveFixtures fixtures;
    const TemporaryFolder& folder = fixtures.folder;
    const QString outside = folder.makeFolder(QStringLiteral("outside"));
    // QString::arg replaces both "%1" with the path of "outside", once as a link's target and once
    // as the start of an absolute member name. The folder exists, so a write that got through
    // would really land there and be seen.
    const QString hostile =
        fixtures.pythonTar(QStringLiteral("hostile.tar"),
                           QStringLiteral("    add(t, 'top/link', kind=tarfile.SYMTYPE, link='%1')\n"
                                          "    add(t, 'top/link/through-link.txt', b'evil')\n"
                                          "    add(t, '../dotdot.txt', b'evil')\n"
                                          "    add(t, '%1/absolute.txt', b'evil')\n")
                               .arg(outside));
    // The members are built as TarInfo objects so that their owners can be set: one belongs to
    // user 4242 with mode 06755, the other to root with 04755.
    const QString setId = fixtures.pythonTar(
        QStringLiteral("set-id.tar"),
        QStringLiteral("    i = tarfile.TarInfo('top/suid'); i.mode = 0o6755; i.uid = 4242; i.gid = 4242\n"
                       "    i.size = 3; t.addfile(i, io.BytesIO(b'run'))\n"
                       "    i = tarfile.TarInfo('top/rootsuid'); i.mode = 0o4755; i.uid = 0\n"
                       "    i.size = 3; t.addfile(i, io.BytesIO(b'run'))\n"));
    for (const auto& route : routes) {
        const char* routeName = route ? "in process" : "bsdtar";
        const QString destination = folder.makeFolder(QStringLiteral("in/out-%1").arg(route ? 1 : 0));
        try {
            (void)ArchiveExtractor::extract(hostile, destination, route);
        } catch (const ArchiveError&) {
            // Refusing the archive is as good as skipping its hostile members.
        }
        EXPECT_EQ(entriesOf(outside), QStringList{}) << routeName;
        // The destination is in/out-0 or in/out-1, so "../dotdot.txt" taken from there would land
        // in "in".
        EXPECT_EQ(entriesOf(folder.filePath(QStringLiteral("in"))).filter(QStringLiteral("dotdot")),
                  QStringList{});
        // The whole listing can't be required to be empty here, because an extraction that skipped
        // members may rightly have placed the rest. Staging folders are looked for by name
        // instead.
        EXPECT_EQ(stagingFoldersIn(destination), QStringList{});

        // The returned path has to be used and not "top" in the destination: the first archive may
        // have placed an item of that name, and then this one gets a number.
        const QString top = ArchiveExtractor::extract(setId, destination, route);
        for (const auto& name : {QStringLiteral("suid"), QStringLiteral("rootsuid")}) {
            const auto status = statusOf(top + u'/' + name);
            // The mask covers set-user, set-group and sticky bits: a kept 06755 would give 06000
            // here instead of 0.
            EXPECT_EQ(status.st_mode & 07000, 0u) << routeName << " " << name.toStdString();
            // This matters most when the tests run as root, who could hand the file to user 4242
            // where an ordinary user can't.
            EXPECT_EQ(status.st_uid, ::geteuid()) << routeName << " " << name.toStdString();
            // The execute bit must survive, so dropping the mode altogether doesn't pass for
            // dropping the set-id bits.
            EXPECT_NE(status.st_mode & 0100, 0u) << routeName << " " << name.toStdString();
        }
    }
}

TEST(ArchiveExtractorTest, APasswordZipExtractsWithoutThePasswordOnAnyCommandLine)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    // The process number makes the text one that no other running program is likely to have among
    // its arguments, so a match in /proc means this password.
    const QString password = QStringLiteral("pw-%1-on-no-command-line").arg(::getpid());
    const QString zipCrypto = fixtures.zip(QStringLiteral("zipcrypto.zip"), password);
    // 7-Zip is given the password as an argument here. Both archives must therefore be finished
    // before the sampler starts, or it would count the fixtures' own commands.
    const QString aes =
        fixtures.sevenZip(QStringLiteral("aes.zip"),
                          {QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"), u"-p"_qs + password});
    EXPECT_TRUE(ArchiveExtractor::isEncrypted(zipCrypto));
    EXPECT_TRUE(ArchiveExtractor::isEncrypted(aes));
    // The answer is also false, and not an exception, for a ZIP without a password, for a file
    // that has just the suffix, and for a path where no file exists.
    EXPECT_FALSE(ArchiveExtractor::isEncrypted(fixtures.zip(QStringLiteral("plain.zip"))));
    EXPECT_FALSE(ArchiveExtractor::isEncrypted(fixtures.folder.write(QStringLiteral("fake.zip"), "no zip")));
    EXPECT_FALSE(ArchiveExtractor::isEncrypted(fixtures.folder.filePath(QStringLiteral("zipcrypto.tar"))));

    // Both values are shared with the sampler thread and so are atomic: this thread clears the
    // flag to end the loop, and the sampler counts its finds.
    std::atomic<bool> extracting{true};
    std::atomic<int> seen{0};
    // Reads the command line of the running processes over and over while the extractions go on. A
    // process may end between being listed and being opened; the open then fails and it is passed
    // over. Arguments are separated by zero bytes, which contains searches across.
    std::thread sampler([&] {
        const QByteArray secret = password.toUtf8();
        while (extracting) {
            QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
            while (processes.hasNext()) {
                QFile cmdline(processes.next() + QStringLiteral("/cmdline"));
                if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(secret))
                    ++seen;
            }
        }
    });
    for (const auto& archive : {zipCrypto, aes}) {
        // zipcrypto.zip goes to a folder "zipcrypto" and aes.zip to "aes", so the count of entries
        // below belongs to one archive.
        const QString destination = fixtures.folder.makeFolder(QFileInfo(archive).completeBaseName());
        const QString result = ArchiveExtractor::extract(archive, destination, password);
        EXPECT_EQ(contents(result + QStringLiteral("/docs/readme.txt")), QByteArray("Read me first.\n"));
        EXPECT_EQ(contents(result + QStringLiteral("/docs/guide/intro.md")).size(), 300000);

        // The wrong password is tried after the right one, in the same destination, so the single
        // entry found afterwards is the earlier result and nothing of the failed run.
        try {
            (void)ArchiveExtractor::extract(archive, destination, QStringLiteral("wrong"));
            ADD_FAILURE() << "a wrong password extracted " << archive.toStdString();
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.kind(), ArchiveError::Kind::toolFailed);
            // The text ends with libarchive's reason, after the name of the member that failed, so
            // only the end is compared.
            EXPECT_TRUE(error.description().endsWith(QStringLiteral(": Incorrect passphrase")))
                << error.description().toStdString();
        }
        EXPECT_EQ(entriesOf(destination).size(), 1);
    }
    // The flag must be cleared before the join, or the sampler would loop for ever. The checks
    // since the thread started use EXPECT and not ASSERT, because a return from the test with the
    // thread still running would end the process.
    extracting = false;
    sampler.join();
    EXPECT_EQ(seen, 0);
}

// Gives the target as stored, where QFile::symLinkTarget would make it a full path. readlink
// doesn't write a closing zero, so the buffer is cut to the returned length. The marker text can't
// equal a target that the tests expect.
QByteArray linkTarget(const QString& path)
{
    QByteArray target(4096, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray("<no link>") : target.first(length);
}

// Whether a password passes the check of the archive's first member: ZIP's traditional encryption checks a
// password by one byte, which one wrong password in 256 passes; libarchive then reads the member's data,
// which decrypts to other bytes and fails as a bad CRC (stored) or a failed decompression (deflated),
// instead of failing for the passphrase. The password is given as bsdtar gives what it reads from
// /dev/null, through the passphrase callback (libarchive takes no empty one added directly).
bool passesTheCheckByte(const QString& archive, const QByteArray& password)
{
    // This state is handed to libarchive as a plain pointer, since a lambda used as a C callback
    // can't capture. It has to stay alive until the reader is freed.
    struct Answer {
        QByteArray password;
        bool given = false;
    } answer{password};
    struct archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive_read_set_passphrase_callback(reader, &answer, [](struct archive*, void* data) -> const char* {
        auto* answer = static_cast<Answer*>(data);
        // exchange returns the old value and sets the flag: the first call finds false and gives
        // the password, the second finds true and gives null, which tells libarchive that there is
        // no other one to try.
        if (std::exchange(answer->given, true))
            return nullptr;
        return answer->password.constData();
    });
    struct archive_entry* entry = nullptr;
    bool passes = false;
    // If the file can't be opened or has no first member, the result stays false, the same as for
    // a password that was turned down.
    if (archive_read_open_filename(reader, QFile::encodeName(archive).constData(), 10240) == ARCHIVE_OK &&
        archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        char buffer[4096];
        la_ssize_t count = 0;
        // The member is read to its end, since a CRC can't be judged earlier. The loop stops at 0
        // for a whole member or at a negative value for an error.
        while ((count = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
        }
        const char* message = archive_error_string(reader);
        // An error that doesn't speak of a passphrase came after the check byte, so the password
        // passed it: a CRC message gives true, "Incorrect passphrase" gives false. A member read
        // whole counts as passed too, so callers must give a password they know to be wrong. The
        // error text may be null and is then taken as empty.
        passes = count == 0 || !QByteArray(message ? message : "").toLower().contains("passphrase");
    }
    archive_read_free(reader);
    return passes;
}

std::optional<QByteArray> wrongPasswordPassingTheCheck(const QString& archive)
{
    // With one chance in 256 per candidate, about 78 of 20000 would pass, so finding none is next
    // to impossible. The search usually ends after a few hundred archives opened.
    for (int candidate = 0; candidate < 20000; ++candidate) {
        // The prefix keeps the candidates apart from the real passwords of these tests.
        const QByteArray password = "wrong-" + QByteArray::number(candidate);
        if (passesTheCheckByte(archive, password))
            return password;
    }
    return std::nullopt;
}

// The members of the cases below: zip stores the short one and deflates the long one.
const struct {
    const char* name;
    QByteArray bytes;
} storedAndDeflated[] = {{"notes.txt", "hello notes\n"}, {"intro.md", QByteArray(300000, 'i')}};

// Such a password is wrong for the extraction and for the archive's folder alike, whether the member then
// fails its CRC (stored) or its decompression (deflated): no member is written or read as if whole.
TEST(ArchiveExtractorTest, AWrongPasswordThatPassesZipsOneByteCheckIsStillWrong)
{
    // New fixtures for each member give a new folder, so s.zip starts out empty and doesn't gather
    // the earlier member.
    for (const auto& member : storedAndDeflated) {
        SCOPED_TRACE(member.name);
        ArchiveFixtures fixtures;
        const QString name = QString::fromUtf8(member.name);
        fixtures.folder.write(name, member.bytes);
        // zip runs in the fixture's folder, so the member is stored under its bare name, which the
        // messages below repeat.
        mustRun(QStringLiteral("zip"),
                {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pa55"), QStringLiteral("s.zip"),
                 name},
                fixtures.folder.path());
        const QString archive = fixtures.folder.filePath(QStringLiteral("s.zip"));
        // The password can't be a constant: zip puts random bytes into the encryption header, so
        // which wrong ones pass differs from archive to archive.
        const auto password = wrongPasswordPassingTheCheck(archive);
        ASSERT_TRUE(password) << "no wrong password passed the check byte";

        const QString destination = fixtures.folder.makeFolder(QStringLiteral("out"));
        try {
            (void)ArchiveExtractor::extract(archive, destination, QString::fromLatin1(*password));
            ADD_FAILURE() << "extracted with the wrong password " << password->constData();
        } catch (const ArchiveError& error) {
            // The text must be the one for an ordinary wrong password. A CRC or decompression
            // message would suggest a damaged archive to someone who merely mistyped.
            EXPECT_EQ(error.description().toStdString(),
                      (name + QStringLiteral(": Incorrect passphrase")).toStdString());
        }
        EXPECT_TRUE(entriesOf(destination).isEmpty()) << entriesOf(destination).join(u' ').toStdString();

        // The same password is tried through the provider, which reads members without placing
        // files and reports the failure in its own way.
        ArchiveFileSystemProvider wrong(archive, QString::fromLatin1(*password));
        try {
            auto stream = wrong.readContents(u'/' + name);
            // The stream has to be drained: for a stored member the damage shows at the end, when
            // the CRC is compared, after bytes have already been handed out.
            while (stream->next()) {
            }
            ADD_FAILURE() << "read with the wrong password " << password->constData();
        } catch (const ArchiveError& error) {
            // The provider asks for the password again, where the extraction above reports a
            // failed member.
            EXPECT_EQ(error.kind(), ArchiveError::Kind::passwordRequired)
                << error.description().toStdString();
        }
    }
}

// A ZIP whose central directory clears the encryption flag that its members' own headers set: bsdtar wants
// a passphrase and has nobody to ask. With the password its link points where it pointed when it was packed.
TEST(ArchiveExtractorTest, AZipThatHidesItsEncryptionFromItsDirectoryStillGetsItsPassword)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.zip(QStringLiteral("hidden.zip"), QStringLiteral("secret"));
    // The archive is changed in place, and from here on its directory claims that nothing is
    // encrypted.
    ArchiveFixtures::hideEncryptionFlags(archive);
    // The answer must therefore come from more than the central directory, or the password would
    // not be asked for at all.
    EXPECT_TRUE(ArchiveExtractor::isEncrypted(archive)) << "the pane asks for its password";

    const QString destination = fixtures.folder.makeFolder(QStringLiteral("out"));
    // The time is taken to show that bsdtar, run without a password, doesn't sit waiting for one
    // to be typed.
    const auto started = std::chrono::steady_clock::now();
    try {
        (void)ArchiveExtractor::extract(archive, destination, std::nullopt);
        ADD_FAILURE() << "extracted without its password";
    } catch (const ArchiveError& error) {
        // The failure is turned into a request for the password, named after the archive and not
        // after a member.
        EXPECT_EQ(error, ArchiveError::passwordRequired(QStringLiteral("hidden.zip")))
            << error.description().toStdString();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "nothing waited";
    EXPECT_EQ(entriesOf(destination), QStringList{});

    // The same destination is used again, which the failed attempt must have left fit for use.
    const QString placed = ArchiveExtractor::extract(archive, destination, QStringLiteral("secret"));
    EXPECT_EQ(contents(placed + QStringLiteral("/docs/readme.txt")), QByteArray("Read me first.\n"));
    EXPECT_EQ(contents(placed + QStringLiteral("/docs/guide/intro.md")), QByteArray(300000, 'i'));
    EXPECT_EQ(linkTarget(placed + QStringLiteral("/docs/latest")), QByteArray("readme.txt"));
}

// bsdtar asked for a passphrase reads an empty one from /dev/null, which passes the check byte of one
// member in 256; that member then fails its CRC (stored) or its decompression (deflated), and that is still
// the archive's password question, whether its directory shows the encryption or hides it. The archives
// are made until the empty password passes their member's check.
TEST(ArchiveExtractorTest, AnEmptyPassphraseThatPassesZipsCheckStillAsksForThePassword)
{
    for (const auto& member : storedAndDeflated) {
        SCOPED_TRACE(member.name);
        ArchiveFixtures fixtures;
        const QString name = QString::fromUtf8(member.name);
        fixtures.folder.write(name, member.bytes);
        const QString archive = fixtures.folder.filePath(QStringLiteral("empty-passes.zip"));
        bool passes = false;
        // Each archive has new random header bytes and so another one chance in 256. The odds that
        // 6000 attempts all miss are far below one in a billion.
        for (int attempt = 0; attempt < 6000 && !passes; ++attempt) {
            // zip updates an archive that is already there, so the last attempt is removed to have
            // the next one made from nothing.
            QFile::remove(archive);
            mustRun(QStringLiteral("zip"),
                    {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("secret"), archive, name},
                    fixtures.folder.path());
            passes = passesTheCheckByte(archive, QByteArray(""));
        }
        ASSERT_TRUE(passes) << "the empty password passed no archive's check byte";
        const QString hidden = fixtures.folder.filePath(QStringLiteral("hidden.zip"));
        // The copy is taken after the search, so both files hold the same encrypted member and the
        // empty password passes the check in both. They differ just in what the directory says.
        ASSERT_TRUE(QFile::copy(archive, hidden));
        ArchiveFixtures::hideEncryptionFlags(hidden);

        for (const QString& path : {archive, hidden}) {
            const QString archiveName = QFileInfo(path).fileName();
            SCOPED_TRACE(archiveName.toStdString());
            const QString destination = fixtures.folder.makeFolder(QStringLiteral("out-") + archiveName);
            try {
                (void)ArchiveExtractor::extract(path, destination, std::nullopt);
                ADD_FAILURE() << "extracted without its password";
            } catch (const ArchiveError& error) {
                EXPECT_EQ(error, ArchiveError::passwordRequired(archiveName))
                    << error.description().toStdString();
            }
            EXPECT_EQ(entriesOf(destination), QStringList{});
            const QString placed = ArchiveExtractor::extract(path, destination, QStringLiteral("secret"));
            // The archive holds one file, so the returned path is that file and not a folder
            // around it.
            EXPECT_EQ(contents(placed), member.bytes);
        }
    }
}

// libarchive gives an encrypted link's stored bytes as its target; the extraction decrypts the target, and
// a password that does not give the target the directory's checksum describes fails as a wrong one. The
// last case keeps the password and the check byte but changes the target's bytes.
TEST(ArchiveExtractorTest, AnEncryptedLinkPointsWhereItPointedWhenItWasPacked)
{
    ArchiveFixtures fixtures;
    fixtures.folder.write(QStringLiteral("src/readme.txt"), "Read me first.\n");
    ASSERT_EQ(
        ::symlink("readme.txt", QFile::encodeName(fixtures.folder.filePath(u"src/latest"_qs)).constData()),
        0);
    const QString archive = fixtures.folder.filePath(QStringLiteral("link.zip"));
    // -y stores the link itself instead of the file it points to. "latest" is named first so that
    // its header starts the archive, which the byte offsets below depend on.
    mustRun(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-y"), QStringLiteral("-P"), QStringLiteral("secret"),
             archive, QStringLiteral("latest"), QStringLiteral("readme.txt")},
            fixtures.folder.filePath(QStringLiteral("src")));
    // The link's data is its local header's 30 bytes and name ("latest"), then 12 bytes of encryption header
    // and the target: the target's first byte is changed.
    const QString changed = fixtures.folder.filePath(QStringLiteral("changed.zip"));
    ASSERT_TRUE(QFile::copy(archive, changed));
    // The offset also skips the extra field, whose length is added from the header: with 28 bytes
    // of it, 30 + 6 + 28 + 12 gives 76. The assertion stops the script if another member comes
    // first. Flipping that bit turns the decrypted "r" into "R", while the 12 bytes that hold the
    // check stay as they were, so the password itself is still accepted.
    mustRun(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\nd = bytearray(open(sys.argv[1], 'rb').read())\n"
                            "assert d[26:28] == bytes([6, 0]) and d[30:36] == b'latest'\n"
                            "d[30 + 6 + d[28] + 12] ^= 0x20\nopen(sys.argv[1], 'wb').write(d)\n"),
             changed});
    // A null "failure" marks the case that must succeed; otherwise it is the full text expected.
    const struct {
        const char* name;
        QString archive;
        QString password;
        const char* failure;
    } cases[] = {
        {"the password", archive, QStringLiteral("secret"), nullptr},
        {"a wrong password", archive, QStringLiteral("wrong"), "latest: Incorrect passphrase"},
        {"a changed target", changed, QStringLiteral("secret"), "latest: Incorrect passphrase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString destination =
            fixtures.folder.makeFolder(QStringLiteral("out-") + QString::fromUtf8(c.name));
        try {
            const QString placed = ArchiveExtractor::extract(c.archive, destination, c.password);
            // Getting this far is right just for the case without a failure text. The archive has
            // two items, so both are looked up in the folder that was returned.
            EXPECT_FALSE(c.failure) << "extracted";
            EXPECT_EQ(linkTarget(placed + QStringLiteral("/latest")), QByteArray("readme.txt"));
            EXPECT_EQ(contents(placed + QStringLiteral("/readme.txt")), QByteArray("Read me first.\n"));
        } catch (const ArchiveError& error) {
            // If the good case throws, the comparison with "no failure" fails and prints the
            // actual message. The wrong password may be stopped by the check byte or, once in 256
            // archives, by the checksum; the text is the same.
            EXPECT_EQ(error.description().toStdString(), c.failure ? c.failure : "no failure");
            EXPECT_EQ(entriesOf(destination), QStringList{});
        }
    }
}

// Members whose names lead out ("../../x") or start at the root; the destination lies two folders down, so
// "../../x" would land in the fixture's own folder.
TEST(ArchiveExtractorTest, AMemberRefusedForItsNameIsNamedAndNothingEscapes)
{
    ArchiveFixtures fixtures;
    // ok.txt comes first, so a good member may already have been written when the next one is
    // refused. It must be gone as well, because nothing of such an archive is kept.
    const QString zip = fixtures.pythonZip(QStringLiteral("slip.zip"),
                                           QStringLiteral("    z.writestr('ok.txt', 'fine')\n"
                                                          "    z.writestr('../../x', 'evil')\n"
                                                          "    z.writestr('/slip-absolute/y', 'evil')\n"));
    const QString tar = fixtures.pythonTar(QStringLiteral("slip.tar"),
                                           QStringLiteral("    add(t, 'ok.txt', b'fine')\n"
                                                          "    add(t, '../../x', b'evil')\n"
                                                          "    add(t, '/slip-absolute/y', b'evil')\n"));
    for (const auto& route : routes) {
        for (const auto& archive : {zip, tar}) {
            const QString name = QFileInfo(archive).fileName();
            const QString destination = fixtures.folder.makeFolder(
                QStringLiteral("a/b/%1-%2").arg(name).arg(route ? "in-process" : "bsdtar"));
            try {
                (void)ArchiveExtractor::extract(archive, destination, route);
                ADD_FAILURE() << "extracted " << name.toStdString();
            } catch (const ArchiveError& error) {
                // Both routes must give the same text, and it names the first member refused; the
                // absolute one after it isn't mentioned.
                EXPECT_EQ(
                    error.description(),
                    QStringLiteral("“../../x” wasn’t extracted: its name leads out of the folder it would "
                                   "be extracted to, so nothing of “%1” was kept.")
                        .arg(name));
            }
            EXPECT_EQ(entriesOf(destination), QStringList{});
            EXPECT_FALSE(QFile::exists(fixtures.folder.filePath(QStringLiteral("x"))));
            // The absolute name is looked for at the root of the real file system, where it would
            // land if it were taken as it stands.
            EXPECT_FALSE(QFile::exists(QStringLiteral("/slip-absolute")));
        }
    }
}

// A member's name longer than a file name may be: the failure keeps its reason and names the member by its
// start and end, so no word of the text runs on for hundreds of characters.
TEST(ArchiveExtractorTest, AMemberWithAFileNameTooLongFailsWithTheReason)
{
    ArchiveFixtures fixtures;
    // The name has 300 letters, and common Linux file systems allow 255 bytes for one file name.
    const QString zip =
        fixtures.pythonZip(QStringLiteral("long.zip"), QStringLiteral("    z.writestr('A' * 300, 'x')\n"));
    const QString tar =
        fixtures.pythonTar(QStringLiteral("long.tar"), QStringLiteral("    add(t, 'A' * 300, b'x')\n"));
    for (const auto& route : routes) {
        for (const auto& archive : {zip, tar}) {
            const QString name = QFileInfo(archive).fileName();
            SCOPED_TRACE(name.toStdString() + (route ? " in process" : " by bsdtar"));
            const QString destination = fixtures.folder.makeFolder(
                QStringLiteral("into-") + name + (route ? QStringLiteral("-in-process") : QString()));
            try {
                (void)ArchiveExtractor::extract(archive, destination, route);
                ADD_FAILURE() << "extracted";
            } catch (const ArchiveError& error) {
                const QString text = error.description();
                // The system's reason has to come last and complete, even though the name before
                // it is shortened.
                EXPECT_TRUE(text.endsWith(QStringLiteral("File name too long"))) << text.toStdString();
                // The shortened name begins with 50 letters and an ellipsis, so the member can
                // still be recognised.
                EXPECT_TRUE(text.contains(QString(50, u'A') + QChar(0x2026))) << text.toStdString();
                // The text is split at spaces and the longest piece measured. The extra 1 leaves
                // room for a character attached to the name, such as a colon.
                for (const QString& word : text.split(u' '))
                    EXPECT_LE(word.size(), ArchiveToolRunner::longestName + 1) << text.toStdString();
            }
            EXPECT_EQ(entriesOf(destination), QStringList{});
        }
    }
}

// A ZIP whose comment holds a false end record that lists nothing: libarchive takes that one and writes
// nothing, which must not pass for an archive that was empty.
TEST(ArchiveExtractorTest, AnExtractionThatWritesNothingOfAFullArchiveFails)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    // The script finds the real end record, writes the comment's length into its bytes 20 and 21,
    // and puts the false record in place of the comment after its 22 fixed bytes. The false one
    // has 22 bytes with all counts at zero, plus "xyz", so the length written is 25.
    const QString falseEnd =
        QStringLiteral("e = d.rfind(b'PK\\x05\\x06')\n"
                       "fake = b'PK\\x05\\x06' + struct.pack('<HHHHIIH', 0, 0, 0, 0, 0, 0, 0) + b'xyz'\n"
                       "struct.pack_into('<H', d, e + 20, len(fake))\n"
                       "d = d[:e + 22] + fake\n");
    const QString plain = fixtures.pythonZip(QStringLiteral("false-end.zip"),
                                             QStringLiteral("    z.writestr('a.txt', 'a')\n"
                                                            "    z.writestr('b.txt', 'b')\n"),
                                             falseEnd);
    const QString encrypted = fixtures.zip(QStringLiteral("secret-false-end.zip"), QStringLiteral("secret"));
    // The fixture's encrypted ZIP is already finished, so the same lines run in a script that
    // loads the file into d and writes it back.
    mustRun(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import struct, sys\nd = bytearray(open(sys.argv[1], 'rb').read())\n") +
                 falseEnd + QStringLiteral("open(sys.argv[1], 'wb').write(d)\n"),
             encrypted});
    // The false record lists no members, yet the encryption must still be found.
    EXPECT_TRUE(ArchiveExtractor::isEncrypted(encrypted));
    const QString destination = fixtures.folder.makeFolder(QStringLiteral("out"));
    // No password for the plain archive and one for the encrypted archive cover both routes.
    for (const auto& [archive, password] :
         {std::pair{plain, std::optional<QString>()}, std::pair{encrypted, std::optional(u"secret"_qs)}}) {
        const QString name = QFileInfo(archive).fileName();
        try {
            const QString placed = ArchiveExtractor::extract(archive, destination, password);
            // If the extraction wrongly succeeds, the message lists what it gave, which would show
            // an empty folder.
            ADD_FAILURE() << name.toStdString() << " gave " << entriesOf(placed).join(u' ').toStdString();
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.description(), QStringLiteral("Nothing could be extracted from “%1”, though it "
                                                          "isn’t empty: it may be damaged.")
                                               .arg(name));
        }
        EXPECT_EQ(entriesOf(destination), QStringList{});
    }

    // An archive that is empty gives its empty folder.
    const QString empty = fixtures.pythonZip(QStringLiteral("empty.zip"), QStringLiteral("    pass\n"));
    // A ZIP made without members is truly empty, and that is a success: the folder takes the
    // archive's name. This is the case the failure above must be kept apart from.
    EXPECT_EQ(ArchiveExtractor::extract(empty, destination, std::nullopt), destination + u"/empty"_qs);
    EXPECT_EQ(entriesOf(destination + u"/empty"_qs), QStringList{});
}

// 128 MiB of file system and archives of 160 MB of one letter: a ZIP declares its size in its directory and
// is refused before anything is written; a tar.gz and a .gz declare nothing and are stopped while they run.
// A sampler watches the free space all along: it never reaches the last few MiB.
TEST(ArchiveExtractorTest, AnArchiveThatWouldFillTheDiskStopsBeforeTheDiskIsFull)
{
    ArchiveFixtures fixtures;
    // Not zeros: those the tools would write as holes, which take no space.
    const QString bomb = fixtures.folder.makeFolder(QStringLiteral("bomb"));
    // The file of 160000000 bytes is larger than the 134217728 of the file system, so it can't fit
    // even on an empty disk.
    ASSERT_EQ(runShell(QStringLiteral("head -c 160000000 /dev/zero | tr '\\0' a > '%1/zeros.bin'").arg(bomb)),
              0);
    mustRun(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("../bomb.zip"), QStringLiteral("zeros.bin")}, bomb);
    mustRun(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"),
             QStringLiteral("../secret-bomb.zip"), QStringLiteral("zeros.bin")},
            bomb);
    // -a lets bsdtar choose the compression from the suffix of the name given.
    mustRun(QStringLiteral("bsdtar"),
            {QStringLiteral("-c"), QStringLiteral("-a"), QStringLiteral("-f"),
             QStringLiteral("../bomb.tar.gz"), QStringLiteral("zeros.bin")},
            bomb);
    ASSERT_EQ(runShell(QStringLiteral("cd '%1' && gzip -c zeros.bin > ../zeros.bin.gz").arg(bomb)), 0);
    // "declared" marks the archives whose size is known in advance and which must be refused
    // before writing. bomb.tar.gz appears twice, the second time with an empty password, to have
    // it stopped on the in-process route too.
    const struct {
        const char* archive;
        std::optional<QString> password;
        bool declared;
    } cases[] = {
        {"bomb.zip", std::nullopt, true},      {"secret-bomb.zip", QStringLiteral("pw"), true},
        {"bomb.tar.gz", std::nullopt, false},  {"bomb.tar.gz", QString(), false},
        {"zeros.bin.gz", std::nullopt, false},
    };
    const QString disk = fixtures.folder.makeFolder(QStringLiteral("disk"));
    // Counts the blocks open to ordinary users, which can be fewer than the free ones. A failed
    // call gives -1, which becomes the least value seen and fails the check on it.
    const auto freeBytes = [&] {
        struct statvfs status {};
        return ::statvfs(QFile::encodeName(disk).constData(), &status) == 0
                   ? qint64(status.f_bavail) * qint64(status.f_frsize)
                   : qint64(-1);
    };
    // The archives stay outside the mounted folder, so the space used there is the extraction's
    // alone. The call returns false if the mount was not possible.
    const bool mounted = onSmallTmpfs(disk, "size=128m", [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.archive);
            const qint64 before = freeBytes();
            std::atomic<bool> running{true};
            // Just the sampler writes this value once it runs, so loading, comparing and storing
            // it in separate steps loses nothing.
            std::atomic<qint64> least{before};
            std::thread sampler([&] {
                while (running) {
                    least = std::min(least.load(), freeBytes());
                    // The short pause makes it likely that a brief low is caught; a look at the
                    // free space after the extraction would miss it, as the clean-up has given it
                    // back by then.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
            try {
                (void)ArchiveExtractor::extract(fixtures.folder.filePath(QString::fromUtf8(c.archive)), disk,
                                                c.password);
                ADD_FAILURE() << "extracted";
            } catch (const ArchiveError& error) {
                EXPECT_TRUE(error.description().startsWith(
                    QStringLiteral("There isn’t enough space to extract “%1”: ").arg(c.archive)))
                    << error.description().toStdString();
            }
            running = false;
            // The lowest value is read after the join, when it can't change any more.
            sampler.join();
            // At least 4194304 bytes must have stayed free throughout, so other programs could
            // still write.
            EXPECT_GT(least, 4 * 1024 * 1024) << "the disk came within " << least << " bytes of full";
            if (c.declared) {
                // One MiB of difference is allowed for what the file system itself takes, for
                // instance for a folder; the 160 MB would go far beyond it.
                EXPECT_GE(least, before - 1024 * 1024) << "nothing was written";
            }
            // The empty disk is also what the next case starts from, with its full space back.
            EXPECT_EQ(entriesOf(disk), QStringList{});
        }
    });
    if (!mounted)
        GTEST_SKIP() << "this process may not mount a tmpfs in a namespace of its own";
}

TEST(ArchiveExtractorTest, ProgressComesFromTheLastInputLine)
{
    // The first text has two reports, and the later one counts: 2048 and not 100. The number with
    // twenty digits is larger than a qint64 can hold and gives no value instead of a wrong one.
    // Text without an "In:" line gives none either.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"In: 100 bytes, compression 9%;  Out: 1 files, 10 bytes\nIn: 2048 bytes, compression 50%\n", 2048},
        {"Current: a.txt (10 bytes)\n", std::nullopt},
        {"In: 99999999999999999999 bytes\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ArchiveExtractor::lastReportedInputBytes(QString::fromUtf8(text)), expected) << text;

    TemporaryFolder folder;
    folder.write(QStringLiteral("a/b/c.bin"), QByteArray(1000, 'c'));
    folder.write(QStringLiteral("a/d.bin"), QByteArray(24, 'd'));
    // Files are added up through the subfolders, 1000 + 24, and the folders themselves add
    // nothing. A folder that is missing counts as 0 and doesn't throw.
    EXPECT_EQ(ArchiveExtractor::folderContentSize(folder.filePath(QStringLiteral("a"))), 1024);
    EXPECT_EQ(ArchiveExtractor::folderContentSize(folder.filePath(QStringLiteral("missing"))), 0);
}

} // namespace Pallesk::Testing
