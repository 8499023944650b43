/*
 * Checks how ChecksumCommand turns file checksums into clipboard text, decides whether the
 * clipboard holds a checksum worth comparing, and words its messages. The first test hashes real
 * files in a temporary folder and lets the system's sha256sum judge the result, so the list format
 * is measured against a reader that shares no code with it. The other two compare return values
 * directly. No fixture is shared, so the tests don't depend on each other's order.
 */
#include "ChecksumCommand.h"

#include "LocalFileSystemProvider.h"
#include "TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;
using Algorithm = FileChecksum::Algorithm;

namespace {

TEST(ChecksumCommandTest, ClipboardTextOfThreeFilesPassesSha256sumCheck)
{
    if (!Testing::hasProgram("sha256sum"))
        GTEST_SKIP() << "sha256sum is not installed";
    TemporaryFolder folder;
    LocalFileSystemProvider provider;
    QList<ChecksumCommand::Result> results;
    // sha256sum reads a doubled backslash as one only on a line that itself starts with a
    // backslash, so escaping the name without marking the line, or the reverse, fails the check.
    for (const char* name : {"one.txt", "two words.bin", "back\\slash"}) {
        const QString path = folder.write(name, QByteArray("contents of ") + name);
        results.append({name, FileChecksum::checksum(Algorithm::sha256, path, provider)});
    }
    QFile list(folder.filePath("SHA256SUMS"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(ChecksumCommand::clipboardText(results).toUtf8());
    // Closing flushes the buffered text, which the separate sha256sum process could otherwise
    // miss.
    list.close();
    // The list holds bare names, hence the cd. Without --strict, a malformed line would only give
    // a warning as long as other lines can be checked.
    const int status =
        Testing::runShell(QStringLiteral("cd '%1' && sha256sum --strict -c SHA256SUMS").arg(folder.path()));
    EXPECT_EQ(status, 0);

    // A damaged file is caught.
    folder.write("one.txt", "changed");
    EXPECT_NE(
        Testing::runShell(QStringLiteral("cd '%1' && sha256sum --status -c SHA256SUMS").arg(folder.path())),
        0);
}

TEST(ChecksumCommandTest, ComparesOnlyOneFileWithAChecksumOfTheChosenAlgorithm)
{
    const QString md5 = "D41D8CD98F00B204E9800998ECF8427E";
    // An expected nullopt means that nothing is compared. The 64 digits are the length of a
    // SHA-256 sum where MD5 has 32, while 31 digits and a “g” have the right length, so only a
    // look at the characters can refuse them.
    const struct {
        const char* label;
        std::optional<QString> clipboard;
        qsizetype files;
        Algorithm algorithm;
        std::optional<QString> expected;
    } cases[] = {
        {"upper case with blanks", "   " + md5 + "\n", 1, Algorithm::md5, md5.toLower()},
        {"other algorithm's length", QString(64, 'a'), 1, Algorithm::md5, std::nullopt},
        {"two files", md5, 2, Algorithm::md5, std::nullopt},
        {"not hexadecimal", QString(31, 'a') + "g", 1, Algorithm::md5, std::nullopt},
        {"empty clipboard", std::nullopt, 1, Algorithm::sha1, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        EXPECT_EQ(ChecksumCommand::comparisonChecksum(testCase.clipboard, testCase.files, testCase.algorithm),
                  testCase.expected);
    }

    TemporaryFolder folder;
    LocalFileSystemProvider provider;
    const QString empty = folder.write("empty");
    const auto fileSum = FileChecksum::checksum(Algorithm::md5, empty, provider);
    // The accepted text comes back trimmed and in lower case, so it can be compared with the
    // output of checksum() as it is.
    EXPECT_EQ(ChecksumCommand::comparisonChecksum("  " + md5 + " \n", 1, Algorithm::md5), fileSum);
}

TEST(ChecksumCommandTest, Texts)
{
    EXPECT_EQ(ChecksumCommand::workingText(Algorithm::md5, "a.txt", 1),
              "Making the MD5 checksum of “a.txt”…");
    EXPECT_EQ(ChecksumCommand::workingText(Algorithm::sha1, "a.txt", 2), "Making SHA-1 checksums… “a.txt”");
    // Units are decimal: 1000 bytes are 1 KB and 2000000 are 2 MB. Without a known total, the “of”
    // part is left out.
    EXPECT_EQ(ChecksumCommand::progressText("Working", 1000, std::nullopt), "Working 1 KB · Esc to stop");
    EXPECT_EQ(ChecksumCommand::progressText("Working", 1000, 2000000), "Working 1 KB of 2 MB · Esc to stop");
    EXPECT_EQ(ChecksumCommand::copiedText(Algorithm::md5, {{"a", "x"}}), "Copied the MD5 of “a”");
    EXPECT_EQ(ChecksumCommand::copiedText(Algorithm::sha256, {{"a", "x"}, {"b", "y"}, {"c", "z"}}),
              "Copied the 3 SHA-256 checksums");
    // A single result gives the bare checksum, without the file name that the lines of a longer
    // list carry.
    EXPECT_EQ(ChecksumCommand::clipboardText({{"a", "x"}}), "x");
    EXPECT_EQ(ChecksumCommand::matchText("a", Algorithm::md5),
              "“a” matches the MD5 checksum on the clipboard");
    const auto mismatch = ChecksumCommand::mismatch("a", Algorithm::md5, "c", "k");
    EXPECT_EQ(mismatch.message, "“a” doesn’t match the MD5 checksum on the clipboard.");
    EXPECT_EQ(mismatch.informativeText,
              "The file may be damaged, incomplete or a different version.\n\nFile:\nc\n\nClipboard:\nk");
    EXPECT_EQ(ChecksumCommand::failureText("a", "No such file."), "Couldn’t read “a”: No such file.");
}

} // namespace
