/*
 * Covers the conversion between path bytes and QString, and the texts made from a path for
 * display. Linux file names are plain bytes that need not be UTF-8, so fromBytes() has to keep
 * undecodable bytes in a form that toBytes() can turn back exactly. The display functions go one
 * way only: they replace characters, and their result can't serve as a path.
 */
#include "LocalPath.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(LocalPath, RoundTripsEveryByteSequence)
{
    const QByteArray cases[] = {
        QByteArray("/plain/ascii"),
        QByteArray("/caf\xc3\xa9/\xe2\x82\xac/\xf0\x9f\x98\x80"), // valid 2-, 3- and 4-byte sequences
        QByteArray("/bad\xff\xfe/name"),                          // bytes that never start UTF-8
        QByteArray("/overlong\xc0\xaf"),                          // overlong "/"
        QByteArray("/surrogate\xed\xa0\x80"),                     // an encoded surrogate
        QByteArray("/truncated\xe2\x82"),                         // a sequence cut short
        QByteArray("/too-large\xf4\x90\x80\x80"),                 // past U+10FFFF
        QByteArray("\x80\x81\x82"),
    };
    for (const auto& bytes : cases) {
        const auto text = LocalPath::fromBytes(bytes);
        // A failing case is printed as hex, since its bytes may not be printable text.
        EXPECT_EQ(LocalPath::toBytes(text), bytes) << bytes.toHex().toStdString();
    }
}

TEST(LocalPath, ValidUtf8DecodesAsItIs)
{
    const QString name = QStringLiteral("/Users/me/Résumé €.txt");
    EXPECT_EQ(LocalPath::fromBytes(name.toUtf8()), name);
    EXPECT_EQ(LocalPath::toBytes(name), name.toUtf8());
    EXPECT_FALSE(LocalPath::hasEscapedBytes(name));
}

TEST(LocalPath, EscapedBytesShowAsReplacementCharacter)
{
    // The literal is split because "b" is a hex digit: written in one piece, "\xffb" would be read
    // as a single escape.
    const auto text = LocalPath::fromBytes(QByteArray("a\xff"
                                                      "b"));
    EXPECT_EQ(text.size(), 3);
    // The byte 0xFF becomes the lone low surrogate 0xDCFF. Valid UTF-8 never decodes to a lone
    // surrogate, so an escaped byte can't be confused with a real character.
    EXPECT_EQ(text[1].unicode(), 0xDCFF);
    EXPECT_TRUE(LocalPath::hasEscapedBytes(text));
    EXPECT_EQ(LocalPath::displayText(text), QStringLiteral("a\uFFFDb"));
    // The emoji is stored as the pair D83D DE00. Its low surrogate belongs to a pair, so it must
    // not be taken for an escaped byte.
    EXPECT_EQ(LocalPath::displayText(QStringLiteral("ok \U0001F600")), QStringLiteral("ok \U0001F600"));
}

TEST(LocalPath, VisibleTextMarksControlAndBidirectionalFormattingCharacters)
{
    struct Case {
        QString text;
        QString shown;
    };
    // C0 controls show as the picture at U+2400 plus their code, so a line feed (0x0A) gives
    // U+240A; DEL has its own picture, U+2421. The C1 control and the escaped byte give U+FFFD,
    // while bidirectional controls are spelled out as their code in brackets. A Hebrew letter is
    // ordinary text and stays.
    const Case cases[] = {
        {QStringLiteral("line\nfeed"), QStringLiteral("line\u240Afeed")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\u2409here")},
        {QStringLiteral("del\x7f"), QStringLiteral("del\u2421")},
        {QStringLiteral("c1\u0085"), QStringLiteral("c1\uFFFD")},
        {QStringLiteral("bidi-\u202Etxt.exe"), QStringLiteral("bidi-\u27E8U+202E\u27E9txt.exe")},
        {QStringLiteral("\u2067isolate\u2069\u200F"),
         QStringLiteral("\u27E8U+2067\u27E9isolate\u27E8U+2069\u27E9\u27E8U+200F\u27E9")},
        {LocalPath::fromBytes("caf\xe9"), QStringLiteral("caf\uFFFD")},
        {QStringLiteral("ok \u00e9 \U0001F600 \u05D0"), QStringLiteral("ok \u00e9 \U0001F600 \u05D0")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalPath::visibleText(c.text), c.shown) << c.text.toStdString();
}

TEST(LocalPath, HomeAbbreviatedWritesTheHomeFolderAsTilde)
{
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    // Home matches only at a component boundary: "/home/user2" starts with "/home/u" but is
    // another folder, so it is left alone.
    const Case cases[] = {
        {"/home/u", "/home/u", "~"},
        {"/home/u/Documents/a b", "/home/u", "~/Documents/a b"},
        {"/home/user2", "/home/u", "/home/user2"},
        {"/home", "/home/u", "/home"},
        {"/srv/x", "/home/u", "/srv/x"},
        // With home at the root only the root itself is home.
        {"/", "/", "~"},
        {"/etc", "/", "/etc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalPath::homeAbbreviated(c.path, c.home), c.shown) << c.path << " in " << c.home;
}
