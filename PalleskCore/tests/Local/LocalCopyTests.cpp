/*
 * Copies real files and trees with copyItem() and checks what arrives on disk, what is reported on
 * the way and what remains after a refusal or a cancellation. Two tests let cp -a copy the same
 * source and compare both results as text, through find listings and diff, and one of them adds
 * extended attributes and access lists. The fixture gives each test its own folder and provider,
 * so names such as tree and copy can be used again. The last test races a renaming thread against
 * a copying one while the test's own thread watches for a standstill.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "ExtendedAttributes.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "LocalTestSupport.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

using Kind = FileSystemProviderError::Kind;

// For commands where success is all that matters: the output is dropped and the exit code
// returned.
int shell(const QString& command)
{
    int exitCode = 0;
    (void)shellOutput(command, &exitCode);
    return exitCode;
}

// Changes into the folder first, so that listings show paths such as ./plain, and those of two
// copies can be compared as text.
QByteArray inFolder(const QString& folder, const QString& command)
{
    return shellOutput(QStringLiteral("cd %1 && %2").arg(shellQuote(folder), command));
}

// bind() creates the socket's file, which stays in the folder after the descriptor is closed.
void makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto bytes = LocalPath::toBytes(path);
    // Strictly less, so that at least one zero byte of the cleared address is left to end the
    // path.
    ASSERT_LT(size_t(bytes.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// GoogleTest builds a new object of this class for each test, hence also a new folder and
// provider.
class LocalCopy : public ::testing::Test {
protected:
    QString at(const QString& name) const { return folder.filePath(name); }
    bool exists(const QString& name) const
    {
        struct stat status {};
        // lstat does not follow links, so a broken link counts as existing too.
        return ::lstat(LocalPath::toBytes(at(name)).constData(), &status) == 0;
    }

    TemporaryFolder folder;
    LocalFileSystemProvider provider;
};

} // namespace

TEST_F(LocalCopy, TreeMatchesWhatCpArchiveMakes)
{
    if (!hasProgram(QStringLiteral("getfattr")) || !hasProgram(QStringLiteral("setfacl")))
        GTEST_SKIP() << "getfattr and setfacl (attr, acl) are needed";
    // Where the file system takes no user attributes, none are set, and the comparison further
    // down runs over two trees without them.
    const bool attributes = ExtendedAttributes::supportsUserAttributes(folder.path());
    const auto source = folder.makeFolder(QStringLiteral("source"));
    folder.write(QStringLiteral("source/plain"), "plain text\n");
    folder.write(QStringLiteral("source/.hidden"), randomBytes(70000, 1));
    folder.write(QStringLiteral("source/sub/deeper/script"), "#!/bin/sh\n");
    folder.write(QStringLiteral("source/sub/big"), randomBytes(9 * 1024 * 1024 + 17, 2));
    folder.makeFolder(QStringLiteral("source/empty"));
    folder.makeFolder(QStringLiteral("source/locked"));
    // The order matters: touch comes after the links are made, and its -h dates rel-link itself
    // and not plain. The default access list is put on sub after its contents exist, so they do
    // not inherit it; a copy that handed it down to them would differ in getfacl. The && chain
    // ends at the first failure, so exit code 0 means that each step worked.
    ASSERT_EQ(
        shell(QStringLiteral("cd %1 && chmod 0751 sub/deeper/script && chmod 0600 plain && chmod 0555 locked"
                             " && ln -s plain rel-link && ln -s /nonexistent/x broken-link"
                             " && ln -s sub dir-link && mkfifo pipe && chmod 0640 pipe"
                             " && touch -h -d '2001-02-03 04:05:06.123456789' plain rel-link sub"
                             " && setfacl -m u:nobody:rw plain && setfacl -d -m u:nobody:rx sub")
                  .arg(shellQuote(source))),
        0);
    makeSocket(folder.filePath(QStringLiteral("source/socket")));
    if (attributes) {
        ExtendedAttributes::set(at(QStringLiteral("source/plain")), QStringLiteral("user.colour"), "blue");
        ExtendedAttributes::set(at(QStringLiteral("source/sub")), QStringLiteral("user.folder"),
                                QByteArray(3000, 'f'));
        // An attribute with an empty value is still an attribute and must arrive in the copy.
        ExtendedAttributes::set(at(QStringLiteral("source/sub/big")), QStringLiteral("user.empty"), {});
    }

    provider.copyItem(source, at(QStringLiteral("ours")));
    ASSERT_EQ(
        shell(
            QStringLiteral("cp -a %1 %2").arg(shellQuote(source), shellQuote(at(QStringLiteral("theirs"))))),
        0);

    int differences = 0;
    // diff exits with 0 only if it finds no difference. The pipe and the socket have no contents
    // to compare, so they are passed over here; the find listing below covers their kind, mode and
    // owner.
    const auto diff = shellOutput(
        QStringLiteral("diff -r --no-dereference -x pipe -x socket %1 %2")
            .arg(shellQuote(at(QStringLiteral("ours"))), shellQuote(at(QStringLiteral("theirs")))),
        &differences);
    EXPECT_EQ(differences, 0) << diff.toStdString();
    // One line per item with path, kind, mode, size, link target, modification time with its
    // fraction, owner and group. find lists in the folder's own order, which can differ between
    // two copies, so the lines are sorted.
    const auto listing = QStringLiteral("find . -printf '%p %y %m %s %l %T@ %u %g\\n' | sort");
    const auto ours = inFolder(at(QStringLiteral("ours")), listing);
    // Two failed listings would be equal as well, so the text must not be empty.
    EXPECT_FALSE(ours.isEmpty());
    EXPECT_EQ(ours, inFolder(at(QStringLiteral("theirs")), listing));
    const auto attributesCommand = QStringLiteral("getfattr -h -R -d -m '^user\\.' . 2>&1");
    EXPECT_EQ(inFolder(at(QStringLiteral("ours")), attributesCommand),
              inFolder(at(QStringLiteral("theirs")), attributesCommand));
    const auto aclCommand = QStringLiteral("getfacl -R -P . 2>&1");
    const auto ourAcls = inFolder(at(QStringLiteral("ours")), aclCommand);
    // These two lines show that the lists were there to copy; without them, two trees that both
    // lack them would pass.
    EXPECT_TRUE(ourAcls.contains("user:nobody:rw-"));
    EXPECT_TRUE(ourAcls.contains("default:user:nobody:r-x"));
    EXPECT_EQ(ourAcls, inFolder(at(QStringLiteral("theirs")), aclCommand));
}

TEST_F(LocalCopy, ProgressCountsEachFileAtItsEndWithItsSize)
{
    // 10 bytes, then 24 MiB and 5 bytes, which takes several chunks, and then an empty file, which
    // must count as a file though it adds no bytes.
    const QList<QPair<QString, qint64>> files{{QStringLiteral("small"), 10},
                                              {QStringLiteral("large"), 3 * 8 * 1024 * 1024 + 5},
                                              {QStringLiteral("empty"), 0}};
    qint64 total = 0;
    for (const auto& [name, size] : files) {
        folder.write(QStringLiteral("tree/") + name, randomBytes(size, quint32(size)));
        total += size;
    }
    // A folder must not raise the file count: the last report is expected to say 3.
    folder.makeFolder(QStringLiteral("tree/folder-only"));

    QList<CopyProgress> reports;
    provider.copyItem(at(QStringLiteral("tree")), at(QStringLiteral("copy")),
                      [&](const CopyProgress& progress) { reports.append(progress); });

    ASSERT_FALSE(reports.isEmpty());
    // The name is taken from the report itself, because the order in which the files are copied is
    // left open.
    EXPECT_EQ(reports.last(), (CopyProgress{total, 3, reports.last().currentFileName}));
    qint64 finishedBytes = 0;
    qint64 finishedFiles = 0;
    for (const auto& report : reports) {
        ASSERT_TRUE(report.currentFileName.has_value());
        // Between two file ends the bytes may run ahead of finishedBytes as chunks come in, but
        // may never fall behind it.
        EXPECT_GE(report.copiedBytes, finishedBytes);
        if (report.copiedFiles == finishedFiles)
            continue;
        // A file's end: one more file, and its full size added.
        EXPECT_EQ(report.copiedFiles, finishedFiles + 1);
        const auto size = std::find_if(files.begin(), files.end(), [&](const auto& file) {
                              return file.first == *report.currentFileName;
                          })->second;
        // Holds whatever the order: if small ends first at 10, large must end at 10 + 25165829 =
        // 25165839.
        EXPECT_EQ(report.copiedBytes, finishedBytes + size) << report.currentFileName->toStdString();
        finishedBytes = report.copiedBytes;
        finishedFiles = report.copiedFiles;
    }
    // The large file reports its chunks on the way.
    EXPECT_GT(reports.size(), 3);
}

// Cancelled while several threads copy sibling folders as well as in one flat folder: nothing of the copy
// stays, once every thread has stopped.
TEST_F(LocalCopy, CancellingHalfwayLeavesNoDestination)
{
    // The first layout puts six files into one folder, the second puts each file into a folder of
    // its own.
    for (const auto* layout : {"tree/part%1", "tree/folder%1/part"}) {
        SCOPED_TRACE(layout);
        for (int i = 0; i < 6; ++i)
            folder.write(QString::fromLatin1(layout).arg(i), randomBytes(12 * 1024 * 1024, quint32(i)));
        CancellationToken token;
        bool cancelled = false;
        runOnThread([&] {
            CurrentCancellation::Scope scope(token);
            try {
                provider.copyItem(at(QStringLiteral("tree")), at(QStringLiteral("copy")),
                                  [&](const CopyProgress& progress) {
                                      // 20 MiB is more than one file of 12 MiB and far less than
                                      // the 72 MiB of the whole, so the cancel falls while the
                                      // copy is under way.
                                      if (progress.copiedBytes > 20 * 1024 * 1024)
                                          token.cancel();
                                  });
            } catch (const CancellationError&) {
                cancelled = true;
            }
        });
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(exists(QStringLiteral("copy")));
        // The clean-up may take away only the destination; the source must still be there.
        EXPECT_TRUE(exists(QString::fromLatin1(layout).arg(5)));
        // Both layouts use the name tree, so the first one's files must go before the second is
        // written.
        QDir(at(QStringLiteral("tree"))).removeRecursively();
    }
}

TEST_F(LocalCopy, AnExistingDestinationIsNamedAndLeftAlone)
{
    folder.write(QStringLiteral("source/file"), "new");
    folder.write(QStringLiteral("existing/keep"), "old");
    folder.write(QStringLiteral("existing-file"), "old");

    // Folder onto folder, file onto file and file onto folder: there is no merging, no overwriting
    // and no copying into the existing folder.
    for (const auto& [from, to] : {std::pair{QStringLiteral("source"), QStringLiteral("existing")},
                                   std::pair{QStringLiteral("source/file"), QStringLiteral("existing-file")},
                                   std::pair{QStringLiteral("source/file"), QStringLiteral("existing")}}) {
        // The names from the structured binding are captured with initialisers, since before C++20
        // a lambda cannot capture them directly.
        const auto error =
            providerErrorOf([&, &from = from, &to = to] { provider.copyItem(at(from), at(to)); });
        EXPECT_EQ(error, FileSystemProviderError::alreadyExists(at(to)));
    }
    EXPECT_EQ(fileContents(at(QStringLiteral("existing/keep"))), QByteArray("old"));
    EXPECT_EQ(fileContents(at(QStringLiteral("existing-file"))), QByteArray("old"));
    // Hidden items are listed too, so a leftover with a leading dot would show up.
    EXPECT_EQ(QDir(at(QStringLiteral("existing")))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("keep")});
}

TEST_F(LocalCopy, LinksAndPipesAreRecreatedNotFollowed)
{
    folder.write(QStringLiteral("target"), "content");
    ::symlink("target", LocalPath::toBytes(at(QStringLiteral("link"))).constData());
    ::mkfifo(LocalPath::toBytes(at(QStringLiteral("pipe"))).constData(), 0600);

    provider.copyItem(at(QStringLiteral("link")), at(QStringLiteral("link copy")));
    provider.copyItem(at(QStringLiteral("pipe")), at(QStringLiteral("pipe copy")));

    EXPECT_EQ(QFileInfo(at(QStringLiteral("link copy"))).symLinkTarget(), at(QStringLiteral("target")));
    // readlink adds no terminating zero. The cleared buffer and the one byte held back supply it
    // for the string comparison.
    char target[64] = {};
    EXPECT_EQ(::readlink(LocalPath::toBytes(at(QStringLiteral("link copy"))).constData(), target,
                         sizeof target - 1),
              6);
    // The stored text must stay the relative "target". symLinkTarget() above gives an absolute
    // path in either case and could not show a link that was rewritten.
    EXPECT_STREQ(target, "target");
    struct stat status {};
    ASSERT_EQ(::lstat(LocalPath::toBytes(at(QStringLiteral("pipe copy"))).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(LocalCopy, AFolderIsNotCopiedIntoItself)
{
    // The destination lies two levels inside the source, so a copy that went ahead would come upon
    // its own output while walking the tree.
    folder.write(QStringLiteral("tree/sub/file"), "x");
    const auto error = providerErrorOf(
        [&] { provider.copyItem(at(QStringLiteral("tree")), at(QStringLiteral("tree/sub/copy"))); });
    EXPECT_EQ(error.kind(), Kind::operationFailed);
    EXPECT_FALSE(exists(QStringLiteral("tree/sub/copy")));
}

TEST_F(LocalCopy, AMissingSourceOrDestinationFolderIsNotFound)
{
    folder.write(QStringLiteral("file"), "x");
    auto error = providerErrorOf(
        [&] { provider.copyItem(at(QStringLiteral("missing")), at(QStringLiteral("copy"))); });
    EXPECT_EQ(error, FileSystemProviderError::notFound(at(QStringLiteral("missing"))));
    error = providerErrorOf(
        [&] { provider.copyItem(at(QStringLiteral("file")), at(QStringLiteral("nowhere/copy"))); });
    // Only the kind is compared, which leaves open whether the error names the copy or the folder
    // missing above it.
    EXPECT_EQ(error.kind(), Kind::notFound);
}

} // namespace Pallesk::Testing

namespace Pallesk::Testing {

// A 1 GiB file with three data bytes, copied inside a folder, keeps its holes: the same data spans, the same
// size and bytes, and hardly any blocks.
TEST_F(LocalCopy, SparseFilesKeepTheirHoles)
{
    constexpr qint64 gibibyte = 1024 * 1024 * 1024;
    // Data at the start, in the middle and on the very last byte, with a hole between each pair.
    const QList<QPair<qint64, QByteArray>> data{{0, "a"}, {gibibyte / 2, "b"}, {gibibyte - 1, "c"}};
    folder.makeFolder(QStringLiteral("tree"));
    writeSparseFile(at(QStringLiteral("tree/sparse")), gibibyte, data);
    // This file ends in a hole: a copy that wrote just the data would stop after 4 bytes and miss
    // the size of 8 MiB.
    writeSparseFile(at(QStringLiteral("tree/trailing-hole")), 8 * 1024 * 1024, {{0, "head"}});
    const auto before = allocatedBytes(at(QStringLiteral("tree/sparse")));
    // Without holes in the source, the comparisons below would prove nothing about keeping them.
    ASSERT_LT(before, 1024 * 1024) << "the test folder's file system keeps no holes";

    QList<CopyProgress> reports;
    provider.copyItem(at(QStringLiteral("tree")), at(QStringLiteral("copy")),
                      [&](const CopyProgress& progress) { reports.append(progress); });

    for (const auto* name : {"sparse", "trailing-hole"}) {
        const auto original = at(QStringLiteral("tree/") + QLatin1String(name));
        const auto copy = at(QStringLiteral("copy/") + QLatin1String(name));
        EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(original).size()) << name;
        EXPECT_EQ(dataSpans(copy), dataSpans(original)) << name;
        EXPECT_LE(allocatedBytes(copy), allocatedBytes(original)) << name;
    }
    QFile copy(at(QStringLiteral("copy/sparse")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    for (const auto& [offset, bytes] : data) {
        copy.seek(offset);
        EXPECT_EQ(copy.read(bytes.size()), bytes);
    }
    ASSERT_FALSE(reports.isEmpty());
    // Progress counts holes at their full length: 1073741824 + 8388608 = 1082130432 bytes, though
    // hardly anything is stored.
    EXPECT_EQ(reports.last().copiedBytes, gibibyte + 8 * 1024 * 1024);
}

// Hard links inside the copied tree stay linked to each other, as cp -a keeps them, and their data counts
// once.
TEST_F(LocalCopy, HardLinksInsideTheTreeStayLinkedAndCountOnce)
{
    folder.write(QStringLiteral("tree/first"), randomBytes(5000, 3));
    folder.write(QStringLiteral("tree/alone"), randomBytes(700, 4));
    folder.write(QStringLiteral("outside"), "outside");
    folder.makeFolder(QStringLiteral("tree/sub"));
    // first gets two more names within the tree, while outside gets one name in the tree and keeps
    // its own beyond it.
    for (const auto& [target, name] :
         {std::pair{"tree/first", "tree/sub/second"}, std::pair{"tree/first", "tree/third"},
          std::pair{"outside", "tree/linked-outside"}})
        ASSERT_EQ(::link(LocalPath::toBytes(at(QLatin1String(target))).constData(),
                         LocalPath::toBytes(at(QLatin1String(name))).constData()),
                  0);

    QList<CopyProgress> reports;
    provider.copyItem(at(QStringLiteral("tree")), at(QStringLiteral("copy")),
                      [&](const CopyProgress& progress) { reports.append(progress); });

    const auto statusOf = [&](const char* name) {
        struct stat status {};
        // EXPECT and not ASSERT, because the lambda returns a value and a failed ASSERT returns
        // none.
        EXPECT_EQ(::lstat(LocalPath::toBytes(at(QLatin1String(name))).constData(), &status), 0) << name;
        return status;
    };
    const auto first = statusOf("copy/first");
    // The three names are first, sub/second and third. Equal inode numbers below show that they
    // are one file and not three equal ones.
    EXPECT_EQ(first.st_nlink, 3u);
    EXPECT_EQ(statusOf("copy/sub/second").st_ino, first.st_ino);
    EXPECT_EQ(statusOf("copy/third").st_ino, first.st_ino);
    EXPECT_EQ(statusOf("copy/alone").st_nlink, 1u);
    // A link whose other name lies outside the tree has nothing to be linked to.
    EXPECT_EQ(statusOf("copy/linked-outside").st_nlink, 1u);
    EXPECT_EQ(fileContents(at(QStringLiteral("copy/third"))), randomBytes(5000, 3));
    ASSERT_FALSE(reports.isEmpty());
    // The 5000 bytes count once for their three names, then come 700 for alone and 7 for the text
    // "outside", 5707 in all.
    EXPECT_EQ(reports.last().copiedBytes, 5000 + 700 + 7);
    // Names are counted here and not data, so each of the two further links is a file of its own.
    EXPECT_EQ(reports.last().copiedFiles, 5);
}

// Sibling folders are copied at once: the tree still comes out as cp -a makes it (folders get their modes
// and times once everything inside is done, hard links across folders stay one file), and the progress
// counts only grow, one file at a time, up to the whole.
TEST_F(LocalCopy, SiblingFoldersCopiedAtOnceMatchCpArchiveAndCountInOrder)
{
    qint64 total = 0;
    for (int f = 0; f < 12; ++f) {
        for (int i = 0; i < 5; ++i) {
            // Sizes run from 0 bytes in folder0 to 1104 in folder11, apart from one file of 18
            // MiB, which makes folder3 take far longer than its siblings.
            const auto size = qint64(f == 3 && i == 0 ? 18 * 1024 * 1024 : 100 * f + i);
            folder.write(QStringLiteral("tree/folder%1/deeper/file%2").arg(f).arg(i),
                         randomBytes(size, quint32(f * 10 + i)));
            total += size;
        }
        folder.write(QStringLiteral("tree/folder%1/top").arg(f), "top");
        total += 3;
    }
    // folder0/top ends up with 12 names across 12 folders, and total does not grow, as linked data
    // counts once. The links are made before the touch below, because adding a name to a folder
    // changes the folder's time.
    for (int f = 1; f < 12; ++f)
        ASSERT_EQ(::link(LocalPath::toBytes(at(QStringLiteral("tree/folder0/top"))).constData(),
                         LocalPath::toBytes(at(QStringLiteral("tree/folder%1/linked").arg(f))).constData()),
                  0);
    // Modes the umask would cut and set-ID bits, a folder whose new items take its group, and owners that
    // only root can give (elsewhere the chgrp fails and the tree keeps the user's own).
    ASSERT_EQ(shell(QStringLiteral("cd %1 && chmod 0555 folder2/deeper folder5 && chmod 0700 folder7"
                                   " && chmod 4755 folder1/deeper/file1 && chmod 0777 folder4/deeper/file2"
                                   " && chmod 2775 folder6 && { chgrp 65534 folder6 folder8/top 2>/dev/null;"
                                   " chown 65534 folder3/deeper/file4 2>/dev/null; true; }"
                                   " && touch -d '2002-03-04 05:06:07' folder*/deeper folder*")
                        .arg(shellQuote(at(QStringLiteral("tree"))))),
              0);

    QList<CopyProgress> reports;
    provider.copyItem(at(QStringLiteral("tree")), at(QStringLiteral("ours")),
                      [&](const CopyProgress& progress) { reports.append(progress); });
    ASSERT_EQ(
        shell(QStringLiteral("cp -a %1 %2")
                  .arg(shellQuote(at(QStringLiteral("tree"))), shellQuote(at(QStringLiteral("theirs"))))),
        0);

    // Besides mode, owner, group and time, %n prints the number of names, which shows whether
    // links across folders were kept.
    const auto listing = QStringLiteral("find . -printf '%p %y %m %s %n %u %g %T@\\n' | sort");
    const auto ours = inFolder(at(QStringLiteral("ours")), listing);
    // Mode 644, 3 bytes and 12 names. The space at the end keeps 12 from matching a longer number.
    EXPECT_TRUE(ours.contains("./folder0/top f 644 3 12 "));
    // Changing a file's owner can clear its set-ID bits, so this also depends on the mode being
    // set after the owner.
    EXPECT_TRUE(ours.contains("./folder1/deeper/file1 f 4755 "));
    EXPECT_EQ(ours, inFolder(at(QStringLiteral("theirs")), listing));
    EXPECT_EQ(
        shell(QStringLiteral("diff -r %1 %2")
                  .arg(shellQuote(at(QStringLiteral("ours"))), shellQuote(at(QStringLiteral("theirs"))))),
        0);

    ASSERT_FALSE(reports.isEmpty());
    // Though several threads copy, the reports must read as one sequence: neither count ever
    // falls, and no report adds more than one file.
    for (qsizetype i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].copiedBytes, reports[i - 1].copiedBytes) << i;
        EXPECT_GE(reports[i].copiedFiles, reports[i - 1].copiedFiles) << i;
        EXPECT_LE(reports[i].copiedFiles, reports[i - 1].copiedFiles + 1) << i;
    }
    EXPECT_EQ(reports.last().copiedBytes, total);
    // 60 files in the deeper folders, 12 named top and 11 links make 83; the links count as files
    // but add no bytes.
    EXPECT_EQ(reports.last().copiedFiles, 12 * 6 + 11);
}

// A file swapped for a FIFO between the look-up and the open must neither block the copy in open() (where
// cancellation cannot reach it) nor be copied as something it is not. The swap races the copies, each of
// which lists the source and then opens it; a copy that makes no progress for 20 s (a loaded machine's
// copies take milliseconds) is taken to wait, is woken by a writer and fails the test.
TEST_F(LocalCopy, AFileSwappedForAPipeNeverBlocksTheCopy)
{
    folder.write(QStringLiteral("swapping"), "regular contents");
    folder.makeFolder(QStringLiteral("copies"));
    ASSERT_EQ(::mkfifo(LocalPath::toBytes(at(QStringLiteral("pipe"))).constData(), 0600), 0);
    const auto swapping = LocalPath::toBytes(at(QStringLiteral("swapping")));
    const auto pipe = LocalPath::toBytes(at(QStringLiteral("pipe")));
    // Keeps both the swapper and the watching loop running until the copier clears it.
    std::atomic<bool> copying{true};
    std::thread swapper([&] {
        // The exchange swaps both names in one step, so neither is ever missing and a copy cannot
        // fail merely because its source is gone.
        while (copying.load())
            (void)::renameat2(AT_FDCWD, swapping.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE);
    });
    std::atomic<int> finished{0};
    std::atomic<bool> blocked{false};
    // A plain int is enough, as the copier alone uses it until the test reads it after the join.
    int refused = 0;
    std::thread copier([&] {
        // Until the swap has fallen between the look-up and the open a few times.
        for (int i = 0; i < 20000 && refused < 3 && !blocked.load(); ++i) {
            // Each try needs a new name, because an existing destination is refused.
            const auto copy = at(QStringLiteral("copies/%1").arg(i));
            try {
                provider.copyItem(at(QStringLiteral("swapping")), copy);
                // If the swap came before the look-up, the source was a pipe all along and is
                // rightly recreated as one, so contents are compared only where a regular file
                // came out.
                if (QFileInfo(copy).isFile()) {
                    EXPECT_EQ(fileContents(copy), QByteArray("regular contents"));
                }
            } catch (const FileSystemProviderError& error) {
                EXPECT_EQ(error.kind(), Kind::operationFailed);
                // A refused copy must leave nothing behind under its name.
                EXPECT_FALSE(exists(QStringLiteral("copies/%1").arg(i)));
                ++refused;
            }
            // Reached after a refusal as well as after a copy, so the watching loop takes both for
            // progress.
            ++finished;
        }
        // Must come last in this thread: without it the swapper and the loop below would run on,
        // and the test would not end.
        copying = false;
    });
    auto lastProgressAt = std::chrono::steady_clock::now();
    for (int lastSeen = 0; copying.load();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        if (finished.load() != lastSeen) {
            lastSeen = finished.load();
            lastProgressAt = now;
        } else if (now - lastProgressAt > std::chrono::seconds(20)) {
            // A copy waits in open() for a writer of the pipe: give it one.
            blocked = true;
            // Starts a new wait of 20 seconds, so that a copy still stuck gets a writer again.
            lastProgressAt = now;
            // The swapping goes on, so the pipe may be under either name and both are tried.
            // Opening the regular file without truncating it leaves its contents alone. With
            // O_NONBLOCK, a pipe that nobody reads refuses the open instead of blocking this
            // thread, hence the check before closing.
            for (const auto& name : {swapping, pipe}) {
                const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
            }
        }
    }
    // Both threads use this function's local variables, so they must have ended before it returns
    // and before refused is read.
    copier.join();
    swapper.join();
    EXPECT_FALSE(blocked.load()) << "a copy waited in open() on a pipe";
    // The copier stops at three refusals or after 20000 tries. Fewer than three means that the
    // race was hardly met, so the absence of blocking would say little.
    EXPECT_EQ(refused, 3) << "the swap fell between the look-up and the open too rarely";
}

} // namespace Pallesk::Testing
