/*
 * Checks the SFTP wire format against packets written out in hex, with no process or server
 * involved. Requests are built by appending fields to a byte array that framePacket() then
 * prefixes with its length. In the other direction the framer cuts a stream of arbitrary chunks
 * into packets without that prefix, and decodePacket() turns one such packet into an id and a
 * response. Bad input surfaces as SFTPProtocolError, which decodeFailure() turns into a value so
 * that good and bad packets fit one table.
 */
#include "SFTPPackets.h"
#include "SFTPProtocolError.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// Bytes from a hex text; spaces are ignored.
QByteArray hex(const char* text)
{
    // Qt's fromHex() skips characters that aren't hex digits, so a typing error in a packet
    // shortens it silently instead of failing.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// No value means that the packet decoded. Exceptions of other types pass through and fail the
// test.
std::optional<SFTPProtocolError::Kind> decodeFailure(const QByteArray& packet)
{
    try {
        (void)decodePacket(packet);
    } catch (const SFTPProtocolError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(SFTPPackets, RequestsAreEncodedBigEndianAndFramed)
{
    // INIT has no request id: the length 5 covers the type and the version 3.
    EXPECT_EQ(SFTPWire::initPacket(), hex("00000005 01 00000003"));

    // The body adds up to 1 type + 4 id + 5 handle + 8 offset + 4 length = 22 = 0x16, the length
    // in front. 261,120 is 0x0003FC00.
    QByteArray body;
    body.append(char(SFTPPacketType::read));
    SFTPWire::appendUInt32(body, 7);
    SFTPWire::appendString(body, QStringLiteral("h"));
    SFTPWire::appendUInt64(body, 0x0102030405060708ull);
    SFTPWire::appendUInt32(body, 261120);
    EXPECT_EQ(SFTPWire::framePacket(body), hex("00000016 05 00000007 00000001 68 0102030405060708 0003FC00"));
}

TEST(SFTPPackets, MalformedAndUnexpectedPacketsAreRefused)
{
    using Kind = SFTPProtocolError::Kind;
    // The bytes start at the type, without a length prefix: 65 is STATUS, 66 HANDLE, 68 NAME, 69
    // ATTRS and C9 an extended reply.
    const struct {
        const char* name;
        const char* bytes;
        std::optional<Kind> failure;
    } cases[] = {
        {"empty packet", "", Kind::malformedPacket},
        {"type only", "65", Kind::malformedPacket},
        {"short id", "65 000001", Kind::malformedPacket},
        {"status without message", "65 00000001 00000002", Kind::malformedPacket},
        {"status without language tag", "65 00000001 00000002 00000001 78", std::nullopt},
        {"string longer than the packet", "65 00000001 00000002 00000009 78", Kind::malformedPacket},
        {"string length near 2^32", "66 00000001 FFFFFFFF 00", Kind::malformedPacket},
        {"name count beyond the entries", "68 00000001 00000002 00000001 61 00000000 00000000",
         Kind::malformedPacket},
        {"name count near 2^32", "68 00000001 FFFFFFFF", Kind::malformedPacket},
        {"attrs cut inside the size", "69 00000001 00000001 00000000", Kind::malformedPacket},
        {"attrs extension pair cut", "69 00000001 80000000 00000001 00000001 61", Kind::malformedPacket},
        {"version without version", "02 0000", Kind::malformedPacket},
        {"request type from the server", "03 00000001", Kind::unexpectedResponse},
        {"unknown type before any id", "63", Kind::unexpectedResponse},
        {"fstat is not in the set", "08 00000001", Kind::unexpectedResponse},
        {"extended reply with nothing after the id", "C9 00000001", std::nullopt},
        {"trailing bytes are ignored", "66 00000001 00000001 41 DEADBEEF", std::nullopt},
    };
    // The type is judged before the id is read, so a bare 63 is unexpected while a bare 65 is
    // malformed. Lengths and counts near 2^32 must be held against the bytes that are left,
    // without overflowing or reserving memory for them.
    for (const auto& testCase : cases)
        EXPECT_EQ(decodeFailure(hex(testCase.bytes)), testCase.failure) << testCase.name;
}

TEST(SFTPPackets, RepliesDecodeToTheirRecords)
{
    // 0x2A is id 42. A code outside the standard ones survives in rawCode() while code() stays
    // empty, so an unusual server's number isn't lost.
    const auto status = decodePacket(hex("65 0000002A 00000009 00000002 6869 00000002 656E"));
    EXPECT_EQ(status.id, 42u);
    ASSERT_TRUE(status.response.status);
    EXPECT_EQ(status.response.status->rawCode(), 9u);
    EXPECT_FALSE(status.response.status->code()) << "9 is no standard code";
    EXPECT_EQ(status.response.status->message(), QStringLiteral("hi"));

    EXPECT_EQ(decodePacket(hex("67 00000001 00000000")).response.bytes, QByteArray());
    EXPECT_EQ(decodePacket(hex("C9 00000001 0102")).response.bytes, hex("0102"));
    // VERSION has no id, and bytes after the number don't make it fail.
    EXPECT_EQ(decodePacket(hex("02 00000006 AABB")).version, 6u);
    // A NAME without entries is valid at this level; refusing it is left to callers that need an
    // entry, such as realPath().
    EXPECT_TRUE(decodePacket(hex("68 00000001 00000000")).response.names.isEmpty());
}

TEST(SFTPPackets, AttributesFollowTheirFlags)
{
    // flags 0xF: size, uid and gid, permissions, access time (dropped) and modification time.
    SFTPPacketReader all(hex("0000000F 0000000000001000 000003E8 00000064 000041ED 11111111 22222222"));
    // The fields follow in the order of the flag bits: 0x1000 = 4096, 0x3E8 = 1000, 0x64 = 100 and
    // 0x41ED = 040755.
    const auto attributes = all.readAttributes();
    EXPECT_EQ(attributes, (SFTPAttributes{4096, 1000, 100, 040755, 0x22222222}));
    EXPECT_TRUE(attributes.isDirectory());
    // The access time is dropped but still has to be read past, or the modification time and what
    // follows would be taken from the wrong place.
    EXPECT_EQ(all.remaining(), 0);

    SFTPPacketReader none(hex("00000000"));
    EXPECT_EQ(none.readAttributes(), SFTPAttributes{});

    // An unknown flag bit consumes nothing; the extension pairs are consumed and the next entry decodes.
    const auto names = decodePacket(hex("68 00000001 00000002"
                                        " 00000001 61 00000000 80000010 00000001 00000001 74 00000002 6464"
                                        " 00000001 62 00000001 6C 00000004 0000A1FF"));
    // The first entry's flags combine the unknown bit 0x10 with 0x80000000, which brings one pair,
    // "t" and "dd". Reading too much or too little there would garble the second entry, whose mode
    // 0xA1FF is 0120777, a symbolic link.
    ASSERT_EQ(names.response.names.size(), 2);
    EXPECT_EQ(names.response.names[0].filename, QStringLiteral("a"));
    EXPECT_EQ(names.response.names[0].attributes, SFTPAttributes{});
    EXPECT_EQ(names.response.names[1].filename, QStringLiteral("b"));
    EXPECT_EQ(names.response.names[1].longname, QStringLiteral("l"));
    EXPECT_TRUE(names.response.names[1].attributes.isSymbolicLink());
}

TEST(SFTPPackets, NamesKeepTheirBytesAndTextsAreRepaired)
{
    // FF never occurs in UTF-8. The filename must survive because it goes back in later paths,
    // whereas the longname is text for reading and gets a replacement character.
    const auto packet = decodePacket(hex("68 00000001 00000001 00000002 61FF 00000002 62FF 00000000"));
    ASSERT_EQ(packet.response.names.size(), 1);
    QByteArray sent;
    SFTPWire::appendString(sent, packet.response.names[0].filename);
    EXPECT_EQ(sent, hex("00000002 61FF")) << "a listed name goes back to the server byte for byte";
    EXPECT_EQ(packet.response.names[0].longname, QStringLiteral("b\uFFFD"));
}

TEST(SFTPPackets, TheFramerWaitsForWholePacketsAndRefusesOversizedOnes)
{
    SFTPPacketFramer framer;
    // The packets take 4 + 6 and 4 + 13 bytes. The cut at 7 gives the framer the first length and
    // three of its six bytes.
    const QByteArray two = hex("00000006 66 00000001 00") + hex("0000000D 65 00000002 00000000 00000000");
    framer.append(two.left(7));
    EXPECT_FALSE(framer.nextPacket()) << "a reply split across two chunks waits for the second";
    framer.append(two.mid(7));
    EXPECT_EQ(framer.nextPacket(), hex("66 00000001 00"));
    EXPECT_EQ(framer.nextPacket(), hex("65 00000002 00000000 00000000"));
    EXPECT_FALSE(framer.nextPacket());

    SFTPPacketFramer exact;
    exact.append(hex("00040000"));
    EXPECT_FALSE(exact.nextPacket()) << "262,144 bytes is the limit itself";
    SFTPPacketFramer over;
    over.append(hex("00040001"));
    try {
        (void)over.nextPacket();
        FAIL() << "a declared length over the limit must fail";
    } catch (const SFTPProtocolError& error) {
        EXPECT_EQ(error.kind(), SFTPProtocolError::Kind::malformedPacket);
    }
}

TEST(SFTPPackets, TheFramerDeliversManyRepliesInOrder)
{
    SFTPPacketFramer framer;
    QByteArray stream;
    for (quint32 id = 1; id <= 500; ++id) {
        QByteArray body;
        body.append(char(SFTPPacketType::data));
        SFTPWire::appendUInt32(body, id);
        // Contents of 0 to 6 bytes make packets of 13 to 19 bytes, so the 333-byte chunks below
        // cut them at varying places.
        SFTPWire::appendLengthPrefixed(body, QByteArray(int(id % 7), 'x'));
        stream += SFTPWire::framePacket(body);
    }
    quint32 expected = 1;
    for (qsizetype at = 0; at < stream.size(); at += 333) {
        framer.append(stream.mid(at, 333));
        // One chunk completes about twenty packets, so the framer is drained until it has no whole
        // one left before more is appended.
        while (auto packet = framer.nextPacket()) {
            const auto decoded = decodePacket(*packet);
            EXPECT_EQ(decoded.id, expected);
            EXPECT_EQ(decoded.response.bytes.size(), qsizetype(expected % 7));
            ++expected;
        }
    }
    // The loop compares nothing for packets that never arrive. This count shows that the last of
    // the 500 came out too.
    EXPECT_EQ(expected, 501u);
    EXPECT_EQ(framer.bufferedBytes(), 0);
}
