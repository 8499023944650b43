#pragma once

#include "Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The SFTP version 3 wire format: packet types, the records the replies carry, the encoders that build
// requests and the reader that decodes replies.

enum class SFTPPacketType : quint8 {
    init = 1,
    version = 2,
    open = 3,
    close = 4,
    read = 5,
    write = 6,
    lstat = 7,
    opendir = 11,
    readdir = 12,
    remove = 13,
    mkdir = 14,
    rmdir = 15,
    realpath = 16,
    stat = 17,
    rename = 18,
    readlink = 19,
    status = 101,
    handle = 102,
    data = 103,
    name = 104,
    attrs = 105,
    extended = 200,
    extendedReply = 201,
};

// The packet type of a received type byte; nothing for a byte we do not know.
[[nodiscard]] std::optional<SFTPPacketType> sftpPacketType(quint8 byte);

namespace SFTPOpenFlags {
inline constexpr quint32 read = 0x01;
inline constexpr quint32 write = 0x02;
inline constexpr quint32 append = 0x04;
inline constexpr quint32 create = 0x08;
inline constexpr quint32 truncate = 0x10;
inline constexpr quint32 exclusive = 0x20;
} // namespace SFTPOpenFlags

namespace SFTPAttributeFlags {
inline constexpr quint32 size = 0x1;
inline constexpr quint32 userAndGroup = 0x2;
inline constexpr quint32 permissions = 0x4;
inline constexpr quint32 accessAndModificationTime = 0x8;
inline constexpr quint32 extended = 0x80000000u;
} // namespace SFTPAttributeFlags

enum class SFTPStatusCode : quint32 {
    ok = 0,
    eof = 1,
    noSuchFile = 2,
    permissionDenied = 3,
    failure = 4,
    badMessage = 5,
    noConnection = 6,
    connectionLost = 7,
    opUnsupported = 8,
};

// The payload of a STATUS reply. Operations throw it unchanged; the provider turns it into its own errors.
class SFTPStatus : public Error {
public:
    SFTPStatus(quint32 rawCode, QString message) : m_rawCode(rawCode), m_message(std::move(message)) {}

    [[nodiscard]] quint32 rawCode() const { return m_rawCode; }
    // Nothing for a code outside the standard's table.
    [[nodiscard]] std::optional<SFTPStatusCode> code() const;
    [[nodiscard]] bool is(SFTPStatusCode code) const { return m_rawCode == quint32(code); }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] QString description() const override { return m_message; }

    friend bool operator==(const SFTPStatus& a, const SFTPStatus& b)
    {
        return a.m_rawCode == b.m_rawCode && a.m_message == b.m_message;
    }

private:
    quint32 m_rawCode;
    QString m_message;
};

struct SFTPAttributes {
    std::optional<quint64> sizeInBytes;
    std::optional<quint32> userID;
    std::optional<quint32> groupID;
    std::optional<quint32> permissions;
    std::optional<quint32> modifiedAtSeconds;

    [[nodiscard]] bool isDirectory() const { return permissions && (*permissions & 0xF000) == 0x4000; }
    [[nodiscard]] bool isSymbolicLink() const { return permissions && (*permissions & 0xF000) == 0xA000; }

    friend bool operator==(const SFTPAttributes&, const SFTPAttributes&) = default;
};

struct SFTPNameEntry {
    // The name as the server sent it, bytes that are not UTF-8 kept losslessly (LocalPath's form).
    QString filename;
    QString longname;
    SFTPAttributes attributes;
};

// One decoded reply. Which fields are set depends on the kind.
struct SFTPResponse {
    enum class Kind { status, handle, data, name, attributes, extendedReply };

    Kind kind = Kind::status;
    std::optional<SFTPStatus> status;
    QByteArray bytes; // handle, data or extended reply
    QList<SFTPNameEntry> names;
    SFTPAttributes attributes;
};

namespace SFTPWire {

void appendUInt32(QByteArray& buffer, quint32 value);
void appendUInt64(QByteArray& buffer, quint64 value);
void appendLengthPrefixed(QByteArray& buffer, const QByteArray& bytes);
// Paths and names go out as bytes: LocalPath's lossless form, so a name listed with bytes that are not
// UTF-8 reaches the server unchanged.
void appendString(QByteArray& buffer, const QString& text);
// The empty attribute record (flags 0).
void appendEmptyAttributes(QByteArray& buffer);
// The body's length as uint32, then the body.
[[nodiscard]] QByteArray framePacket(const QByteArray& body);

// The INIT packet, framed.
[[nodiscard]] QByteArray initPacket();

// The name of OpenSSH's statvfs extension request.
inline constexpr const char* statvfsExtension = "statvfs@openssh.com";
// The name of OpenSSH's rename that replaces an existing target.
inline constexpr const char* posixRenameExtension = "posix-rename@openssh.com";

} // namespace SFTPWire

// A cursor over one received packet (its length prefix removed). Every read past the end throws
// SFTPProtocolError::malformedPacket.
class SFTPPacketReader {
public:
    explicit SFTPPacketReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    QByteArray readBytes(qsizetype count);
    quint8 readByte();
    quint32 readUInt32();
    quint64 readUInt64();
    QByteArray readData();
    // Text as UTF-8 with invalid sequences replaced.
    QString readString();
    // A name: valid UTF-8 as it is, other bytes kept losslessly.
    QString readName();
    QByteArray readRemaining();
    SFTPAttributes readAttributes();

    // The payload after the id of a reply of the given type.
    SFTPResponse decodeResponse(SFTPPacketType type);

    [[nodiscard]] qsizetype remaining() const { return m_bytes.size() - m_offset; }

private:
    QByteArray m_bytes;
    qsizetype m_offset = 0;
};

// A whole received packet: its type, the id (absent for VERSION), and either the version or the reply.
struct SFTPReceivedPacket {
    SFTPPacketType type = SFTPPacketType::status;
    quint32 id = 0;
    quint32 version = 0;
    SFTPResponse response;
};

// Cuts ssh's output into packets. The buffer is consumed by an offset and compacted only once most of it
// has been read, so a long run of replies costs no repeated moves of the bytes behind them.
class SFTPPacketFramer {
public:
    // The largest packet body accepted, OpenSSH's own limit; a longer declared length is malformedPacket and
    // nothing of it is buffered.
    static constexpr quint32 maximumPacketLength = 262144;

    void append(const QByteArray& bytes);
    // The next whole packet (length prefix removed), or nothing until more bytes arrive.
    std::optional<QByteArray> nextPacket();
    [[nodiscard]] qsizetype bufferedBytes() const { return m_buffer.size() - m_offset; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
};

// Decodes one packet (length prefix removed) in the protocol's order: type byte (unknown ones are
// unexpectedResponse before any id is read), then the version or the id and the reply.
[[nodiscard]] SFTPReceivedPacket decodePacket(const QByteArray& packet);

} // namespace Pallesk
