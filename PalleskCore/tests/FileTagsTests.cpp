/*
 * Checks how tags are decoded from a property list and how they are stored in an extended
 * attribute of a file. Decoding is tested on XML lists built in memory. The attribute tests work
 * on real files in a temporary folder and cross-check with plistutil, setfattr and getfattr, so
 * that a mistake made alike in our reading and writing would still show. Further tests cover the
 * colour a tag keeps when the list is replaced, the removal of all tags, symbolic links, failures
 * and the size limit.
 */
#include "Error.h"
#include "ExtendedAttributes.h"
#include "FileTags.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Testing::TemporaryFolder;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

FileTag tag(const char* name, FileTagColor color)
{
    return {s(name), color};
}

// An XML property list whose top-level array holds the given strings.
QByteArray xmlArray(const QStringList& strings)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    // Escaping keeps "&" and "<" in a tag from breaking the XML. The line break between name and
    // colour number is left as it is.
    for (const auto& string : strings)
        xml += "<string>" + string.toHtmlEscaped().toUtf8() + "</string>";
    return xml + "</array></plist>";
}

QByteArray xmlPlist(const char* body)
{
    // The body goes in unescaped, so that a test can build lists of any shape.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + body +
           "</plist>";
}

TEST(FileTagsDecodeTests, NamesAndColours)
{
    // An entry is a name, a line break and a colour number from 0 to 7. A number out of range or
    // with anything around it gives no colour but keeps the name. A plus sign or a leading zero is
    // accepted, so "+4" is blue and "07" is orange.
    const struct {
        const char* entry;
        FileTag expected;
    } cases[] = {
        {"Red\n6", tag("Red", FileTagColor::red)},
        {"Work", tag("Work", FileTagColor::none)},
        {"Work\n8", tag("Work", FileTagColor::none)},
        {"Work\n-1", tag("Work", FileTagColor::none)},
        {"Work\n 6", tag("Work", FileTagColor::none)},
        {"Work\n6\n", tag("Work", FileTagColor::none)},
        {"Work\n6 ", tag("Work", FileTagColor::none)},
        {"Work\n", tag("Work", FileTagColor::none)},
        {"Work\n+4", tag("Work", FileTagColor::blue)},
        {"Work\n07", tag("Work", FileTagColor::orange)},
        {"Work\n99999999999", tag("Work", FileTagColor::none)},
        {"\n2", tag("", FileTagColor::green)},
        {"", tag("", FileTagColor::none)},
        {"Zürich\n1", tag("Zürich", FileTagColor::gray)},
    };
    for (const auto& row : cases) {
        // The line break is shown as \n in the failure message, which keeps the message on one
        // line.
        EXPECT_EQ(FileTags::decode(xmlArray({s(row.entry)})), QList<FileTag>{row.expected})
            << QString::fromUtf8(row.entry).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString();
    }
}

TEST(FileTagsDecodeTests, KeepsStoredOrderAndDuplicates)
{
    EXPECT_EQ(FileTags::decode(xmlArray({s("Red\n6"), s("Work"), s("Red\n6")})),
              (QList<FileTag>{tag("Red", FileTagColor::red), tag("Work", FileTagColor::none),
                              tag("Red", FileTagColor::red)}));
}

TEST(FileTagsDecodeTests, AnythingButAnArrayOfStringsIsNoTags)
{
    // One entry that is not a string discards the whole list: the second case has a readable "Red"
    // and still gives no tags.
    const QByteArray cases[] = {
        xmlPlist("<dict><key>Red</key><string>6</string></dict>"),
        xmlPlist("<array><string>Red</string><integer>6</integer></array>"),
        xmlPlist("<array/>"),
        xmlPlist("<string>Red</string>"),
        QByteArray("bplist00 not really"),
        QByteArray("garbage"),
        QByteArray(),
    };
    for (const auto& attribute : cases)
        EXPECT_TRUE(FileTags::decode(attribute).isEmpty()) << attribute.toStdString();
}

// Tests on real attributes, written and read by the attr and plist tools as well as by us.
class FileTagsAttributeTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asked of the temporary folder itself, since support depends on the file system it lies
        // on. A skip here also keeps the test body from running.
        if (!ExtendedAttributes::supportsUserAttributes(m_folder.path()))
            GTEST_SKIP() << "the file system of " << m_folder.path().toStdString()
                         << " refuses user attributes";
        for (const char* tool : {"plistutil", "setfattr", "getfattr"}) {
            if (!Testing::hasProgram(s(tool)))
                GTEST_SKIP() << tool << " is not installed (packages libplist-utils and attr)";
        }
    }

    // Writes the strings as a binary plist made by plistutil into the file's attribute with setfattr.
    void writeWithTools(const QString& path, const QStringList& strings)
    {
        const auto xmlPath = m_folder.write(s("tools.xml"), xmlArray(strings));
        const auto binaryPath = m_folder.filePath(s("tools.bplist"));
        // Starts as a failure, so a run that leaves it untouched does not count as a success.
        int status = -1;
        Testing::runProgram(s("plistutil"), {s("-i"), xmlPath, s("-o"), binaryPath, s("-f"), s("bin")},
                            &status);
        // A failed assertion leaves only this helper. The calling test goes on, with the attribute
        // not written.
        ASSERT_EQ(status, 0);
        QFile binary(binaryPath);
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        // setfattr reads a value that starts with "0s" as base64. The binary list may contain zero
        // bytes, which could not be passed as a program argument.
        const auto value = QStringLiteral("0s") + QString::fromLatin1(binary.readAll().toBase64());
        Testing::runProgram(s("setfattr"), {s("-n"), FileTags::attributeName(), s("-v"), value, path},
                            &status);
        ASSERT_EQ(status, 0);
    }

    // The raw attribute as getfattr reads it.
    QByteArray attributeWithTools(const QString& path)
    {
        int status = -1;
        // --only-values prints the bare bytes without a name or encoding, so they can be compared
        // or saved as they are.
        const auto bytes = Testing::runProgram(
            s("getfattr"),
            {s("--only-values"), s("--absolute-names"), s("-n"), FileTags::attributeName(), path}, &status);
        // A failed read is answered like an empty attribute.
        return status == 0 ? bytes : QByteArray();
    }

    // The strings of the attribute as plistutil reads them.
    QStringList stringsWithTools(const QString& path)
    {
        // plistutil is given a file, so the attribute's bytes are saved to one first.
        const auto binaryPath = m_folder.write(s("read.bplist"), attributeWithTools(path));
        int status = -1;
        const auto xml =
            Testing::runProgram(s("plistutil"), {s("-i"), binaryPath, s("-f"), s("xml")}, &status);
        if (status != 0)
            return {s("<plistutil failed>")};
        // A marker in place of an empty list, so that a failed conversion shows up in the
        // comparison and cannot pass for a file without tags.
        QStringList strings;
        QXmlStreamReader reader(xml);
        // The loop also ends at an XML error, in which case the strings read up to there are
        // returned.
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("string"))
                strings.append(reader.readElementText());
        }
        return strings;
    }

    TemporaryFolder m_folder;
};

TEST_F(FileTagsAttributeTests, ReadsWhatOtherToolsWrote)
{
    const auto path = m_folder.write(s("report.txt"), "x");
    writeWithTools(path, {s("Red\n6"), s("Work"), s("Ünïcode\n4")});
    EXPECT_EQ(FileTags::tags(path),
              (QList<FileTag>{tag("Red", FileTagColor::red), tag("Work", FileTagColor::none),
                              tag("Ünïcode", FileTagColor::blue)}));
}

TEST_F(FileTagsAttributeTests, OtherToolsReadWhatWeWrote)
{
    const auto path = m_folder.write(s("notes.txt"), "x");
    FileTags::setTags(
        {s("Work"), s("Red"), s("Gray"), s("Green"), s("Purple"), s("Blue"), s("Yellow"), s("Orange")}, path);
    EXPECT_TRUE(attributeWithTools(path).startsWith("bplist00")) << "a binary property list";
    // The file had no tags before, so the colours come from the names: "Red" gets 6 and "Gray"
    // gets 1, while "Work" is no colour name and is written with an explicit 0.
    EXPECT_EQ(stringsWithTools(path),
              (QStringList{s("Work\n0"), s("Red\n6"), s("Gray\n1"), s("Green\n2"), s("Purple\n3"),
                           s("Blue\n4"), s("Yellow\n5"), s("Orange\n7")}));
    EXPECT_EQ(FileTags::tags(path).first(), tag("Work", FileTagColor::none));
}

TEST_F(FileTagsAttributeTests, KeepsTheColourATagAlreadyHas)
{
    const auto path = m_folder.write(s("kept.txt"), "x");
    writeWithTools(path, {s("Work\n4"), s("Red\n2"), s("Old\n5")});
    // A stored colour wins over the one a name would suggest: "Red" was stored with 2 and stays
    // green. Names are matched with their case, so "red" is a new tag without a colour, and "Old"
    // goes because it is not in the new list.
    FileTags::setTags({s("Red"), s("New"), s("Work"), s("red")}, path);
    EXPECT_EQ(FileTags::tags(path),
              (QList<FileTag>{tag("Red", FileTagColor::green), tag("New", FileTagColor::none),
                              tag("Work", FileTagColor::blue), tag("red", FileTagColor::none)}));
}

TEST_F(FileTagsAttributeTests, AnEmptyListRemovesTheTags)
{
    const auto path = m_folder.write(s("cleared.txt"), "x");
    FileTags::setTags({s("Red")}, path);
    FileTags::setTags({}, path);
    EXPECT_TRUE(FileTags::tags(path).isEmpty());
    // The attribute itself has to be gone; a stored empty list would also read as no tags.
    EXPECT_FALSE(ExtendedAttributes::names(path).contains(FileTags::attributeName()));
    // Clearing a file that has no tags must not throw, although there is no attribute left to
    // remove.
    FileTags::setTags({}, path);
}

TEST_F(FileTagsAttributeTests, LinksHaveNoTags)
{
    const auto target = m_folder.write(s("target.txt"), "x");
    FileTags::setTags({s("Red")}, target);
    const auto link = m_folder.filePath(s("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(FileTags::tags(link).isEmpty()) << "the link's own tags, not its target's";
    try {
        // The call has to act on the link and fail. Following it would silently change the tags of
        // the target, which the last check rules out.
        FileTags::setTags({s("Blue")}, link);
        FAIL() << "tagging a link must fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(),
                  s("The tags of “link” couldn’t be changed. Symbolic links can’t have tags on "
                    "this system."));
    }
    EXPECT_EQ(FileTags::tags(target), QList<FileTag>{tag("Red", FileTagColor::red)})
        << "the target is untouched";
}

TEST_F(FileTagsAttributeTests, FailuresAreClear)
{
    try {
        FileTags::setTags({s("Red")}, m_folder.filePath(s("missing")));
        FAIL() << "tagging a missing file must fail";
    } catch (const Error& error) {
        // Only the beginning is compared, because the reason after it is not fixed here.
        EXPECT_TRUE(error.description().startsWith(s("The tags of “missing” couldn’t be changed. ")));
    }
    const auto path = m_folder.write(s("split.txt"), "x");
    // The line break separates the name from the colour number, so a name that contains one could
    // not be read back. The list is refused and nothing is written.
    EXPECT_THROW(FileTags::setTags({s("two\nlines")}, path), Error);
    EXPECT_TRUE(FileTags::tags(path).isEmpty());
}

TEST_F(FileTagsAttributeTests, XmlListsReadToo)
{
    const auto path = m_folder.write(s("xml.txt"), "x");
    // set() answers 0 on success. The list is stored as XML to show that reading accepts this form
    // too, although setTags() writes the binary one.
    ASSERT_EQ(ExtendedAttributes::set(path, FileTags::attributeName(), xmlArray({s("Small\n6")})), 0);
    EXPECT_EQ(FileTags::tags(path), QList<FileTag>{tag("Small", FileTagColor::red)});
}

QByteArray oversizedList()
{
    // Each entry takes at least 31 bytes, 14 for the text and 17 for its element, so the list
    // comes to 248,000 bytes or more.
    QStringList many;
    for (int i = 0; i < 8000; ++i)
        many.append(QStringLiteral("Tag number %1\n6").arg(i));
    return xmlArray(many);
}

TEST(FileTagsDecodeTests, OversizedAttributesAreNotParsed)
{
    const auto big = oversizedList();
    // The list is well formed, so its size is the only reason for the empty answer; this makes
    // sure it really is over the bound.
    ASSERT_GT(big.size(), 64 * 1024);
    EXPECT_TRUE(FileTags::decode(big).isEmpty());
}

// Linux keeps no value over 64 KiB, the bound of the tag list, so an oversized list is refused before it
// is written, and a read stops at its bound whether the value fits the first small read or its size is
// asked first.
TEST_F(FileTagsAttributeTests, OversizedAttributesAreNeitherWrittenNorRead)
{
    const auto path = m_folder.write(s("big.txt"), "x");
    // The names alone have at least 12 characters each, 96,000 in all, so even the compact binary
    // form is over the bound.
    QStringList many;
    for (int i = 0; i < 8000; ++i)
        many.append(QStringLiteral("Tag number %1").arg(i));
    try {
        FileTags::setTags(many, path);
        FAIL() << "a list over the bound must be refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(),
                  s("The tags of “big.txt” couldn’t be changed. There are too many tags."));
    }
    EXPECT_TRUE(FileTags::tags(path).isEmpty());

    for (const int size : {500, 3000}) {
        SCOPED_TRACE(size);
        const QByteArray value(size, 'v');
        ASSERT_EQ(ExtendedAttributes::set(path, s("user.test"), value), 0);
        // One byte too few gives no value at all, not a shortened one, while a bound equal to the
        // size is enough.
        EXPECT_FALSE(ExtendedAttributes::get(path, s("user.test"), size - 1).has_value());
        EXPECT_EQ(ExtendedAttributes::get(path, s("user.test"), size), value);
    }
}

} // namespace
} // namespace Pallesk
