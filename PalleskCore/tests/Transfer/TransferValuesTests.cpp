/*
 * Checks the small value types of a transfer: progress fractions, error texts, and the hidden
 * names that files carry while they arrive. Progress is tested by setting fields and reading the
 * derived fraction, errors by comparing complete or partial sentences. Hidden names are tested
 * both ways: make() builds one from a user's name, and withShownNames() turns those found in a
 * message back.
 */
#include "LocalPath.h"
#include "TransferError.h"
#include "TransferHiddenName.h"
#include "TransferProgress.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(TransferProgress, FractionFollowsBytesThenItems)
{
    struct Case {
        qint64 totalItems, completedItems, totalBytes, completedBytes;
        double expected;
    };
    // Bytes decide once a byte total is known: 50 of 200 gives 0.25. Without one, 1 of 4 items
    // gives the same. 150 of 100 bytes would be 1.5 and is held at 1.0, and zero totals give 0
    // instead of a division by zero.
    const Case cases[] = {
        {0, 0, 0, 0, 0.0},     // nothing to do
        {4, 1, 0, 0, 0.25},    // no pre-count: by items
        {4, 1, 200, 50, 0.25}, // by bytes
        {4, 4, 100, 150, 1.0}, // a file that grew is capped
        {2, 0, 1000, 999, 0.999},
    };
    for (const auto& c : cases) {
        TransferProgress progress;
        progress.totalItems = c.totalItems;
        progress.completedItems = c.completedItems;
        progress.totalBytes = c.totalBytes;
        progress.completedBytes = c.completedBytes;
        EXPECT_DOUBLE_EQ(progress.fractionCompleted(), c.expected) << c.totalItems << "/" << c.totalBytes;
    }
}

TEST(TransferProgress, ArrivingFractionNeedsPathAndSize)
{
    TransferProgress progress;
    progress.arrivingItemCompletedBytes = 30;
    progress.arrivingItemTotalBytes = 60;
    // The sizes alone would give 30 / 60, but without a path no item is arriving, so there is no
    // fraction.
    EXPECT_FALSE(progress.arrivingItemFraction());
    progress.arrivingItemPath = QStringLiteral("/d/a");
    EXPECT_DOUBLE_EQ(*progress.arrivingItemFraction(), 0.5);
    progress.arrivingItemCompletedBytes = 90;
    // 90 of 60 bytes would be 1.5; the fraction stops at 1.0.
    EXPECT_DOUBLE_EQ(*progress.arrivingItemFraction(), 1.0);
    progress.arrivingItemTotalBytes = 0;
    // A total of zero gives no value at all, unlike fractionCompleted(), which answers 0.0 when
    // there is nothing to do.
    EXPECT_FALSE(progress.arrivingItemFraction());
}

TEST(TransferError, Texts)
{
    EXPECT_EQ(TransferError::destinationInsideSource(QStringLiteral("Photos")).description(),
              QStringLiteral("“Photos” can’t be copied or moved into itself."));
    const auto keptAside = TransferError::replacementKeptAside(
        QStringLiteral("a.txt"), QStringLiteral(".a.txt.pallesk-1234ABCD"), QStringLiteral("/d"),
        QStringLiteral("The disk is full."));
    // The cause comes first and unchanged, then where the new file can be found: both the hidden
    // name and its folder.
    EXPECT_EQ(keptAside.description(),
              QStringLiteral("The disk is full. The new “a.txt” is kept under the hidden name "
                             "“.a.txt.pallesk-1234ABCD” in “/d”."));
    // A single item is named; from two on, the text starts with their count.
    EXPECT_TRUE(TransferError::itemsKeptAtSource({QStringLiteral("link")})
                    .description()
                    .contains(QStringLiteral("“link”")));
    EXPECT_TRUE(TransferError::itemsKeptAtSource({QStringLiteral("a"), QStringLiteral("b")})
                    .description()
                    .startsWith(QStringLiteral("2 symbolic links")));
}

// Both sizes as the byte formatter shows them; where they would read alike, in bytes.
TEST(TransferError, AReadThatEndedEarlyNamesTheItemAndBothSizes)
{
    // Units are decimal, so 300000 reads as 300 KB and 1048576 rounds to 1 MB. 999999 and 1000000
    // would both read as 1 MB, so that case switches to grouped byte counts. Zero received bytes
    // has its own wording, "none of its".
    const struct {
        qint64 received;
        qint64 expected;
        const char* text;
    } cases[] = {
        {300000, 1048576, "“report.pdf” couldn’t be copied whole: only 300 KB of its 1 MB arrived."},
        {0, 1048576, "“report.pdf” couldn’t be copied whole: none of its 1 MB arrived."},
        {999999, 1000000,
         "“report.pdf” couldn’t be copied whole: only 999,999 of its 1,000,000 bytes arrived."},
        {1, 2, "“report.pdf” couldn’t be copied whole: only 1 byte of its 2 bytes arrived."},
    };
    for (const auto& c : cases) {
        const auto error =
            TransferError::readEndedEarly(QStringLiteral("report.pdf"), c.received, c.expected);
        EXPECT_EQ(error.description(), QString::fromUtf8(c.text));
        EXPECT_EQ(error.recoverySuggestion(),
                  QStringLiteral("The file may have changed while it was copied. Copy it again."));
    }
    // A download to open the file is no copy.
    const auto opening = TransferError::openEndedEarly(QStringLiteral("app.log"), 300000, 1048576);
    EXPECT_EQ(opening.description(),
              QStringLiteral("“app.log” couldn’t be opened whole: only 300 KB of its 1 MB arrived."));
    EXPECT_EQ(opening.recoverySuggestion(),
              QStringLiteral("The file may have changed while it was downloaded. Open it again."));
    // Same name and sizes, yet the two errors must not compare equal, since their texts and advice
    // differ.
    EXPECT_NE(opening, TransferError::readEndedEarly(QStringLiteral("app.log"), 300000, 1048576));
}

TEST(TransferHiddenName, ServerMessagesShowTheUsersNames)
{
    // Restoring a name drops the leading full stop and the tag, and leaves the text around it
    // alone. Names may contain spaces, stand in straight or curly quotes, or occur more than once
    // in a path.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"open /srv/data/up/.report 1.txt.pallesk-0A1B2C3D: permission denied",
         "open /srv/data/up/report 1.txt: permission denied"},
        {".a.pallesk-0A1B2C3D/.b.pallesk-FFFFFFFF", "a/b"},
        {"can't write '.x.pallesk-12345678'", "can't write 'x'"},
        {"“.x.pallesk-12345678” is busy", "“x” is busy"},
        // Not a name of ours: a lower-case tag, a short one, no leading full stop.
        {"/d/.x.pallesk-0a1b2c3d /d/.x.pallesk-0A1B /d/x.pallesk-0A1B2C3D",
         "/d/.x.pallesk-0a1b2c3d /d/.x.pallesk-0A1B /d/x.pallesk-0A1B2C3D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferHiddenName::withShownNames(QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.shown))
            << c.message;
}

TEST(TransferHiddenName, FormAndLength)
{
    EXPECT_EQ(TransferHiddenName::make(QStringLiteral("report.pdf"), QStringLiteral("0A1B2C3D")),
              QStringLiteral(".report.pdf.pallesk-0A1B2C3D"));
    const auto random = TransferHiddenName::make(QStringLiteral("x"));
    // Without a given tag, make() picks eight upper-case hexadecimal digits, the form that
    // withShownNames() recognises.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.x\\.pallesk-[0-9A-F]{8}$")).match(random).hasMatch())
        << random.toStdString();

    struct Case {
        const char* what;
        QString name;
    };
    // Each name fills 255 bytes, the usual Linux limit for one file name: 127 * 2 + 1 for the
    // two-byte case and 63 * 4 + 3 for the four-byte one. Adding anything therefore forces make()
    // to shorten the name.
    const Case cases[] = {
        {"255 ASCII bytes", QString(255, QLatin1Char('a'))},
        {"two-byte characters", QString(127, QChar(0x00E9)) + QLatin1Char('b')},
        {"four-byte characters",
         QString::fromUcs4(std::u32string(63, U'\U0001F600').c_str()) + QStringLiteral("abc")},
        {"escaped bytes", LocalPath::fromBytes(QByteArray(255, char(0xff)))},
    };
    for (const auto& c : cases) {
        ASSERT_LE(LocalPath::toBytes(c.name).size(), 255) << c.what;
        const auto hidden = TransferHiddenName::make(c.name, QStringLiteral("0A1B2C3D"));
        const auto bytes = LocalPath::toBytes(hidden);
        EXPECT_LE(bytes.size(), 255) << c.what;
        // The full stop and the tag take 1 + 17 = 18 bytes, leaving 237 for the name. Four-byte
        // characters fit 59 times, which is 236 bytes and 254 in total. Dropping whole characters
        // of up to four bytes wastes at most 3, hence 252.
        EXPECT_GE(bytes.size(), 252) << c.what; // shortened by whole characters only
        EXPECT_TRUE(hidden.endsWith(QStringLiteral(".pallesk-0A1B2C3D"))) << c.what;
        EXPECT_EQ(LocalPath::fromBytes(bytes), hidden) << c.what; // no character was cut in half
        // Skips the full stop and leaves out the 18 added characters; what remains must be the
        // beginning of the user's name.
        EXPECT_TRUE(c.name.startsWith(hidden.mid(1, hidden.size() - 18))) << c.what;
    }
}
