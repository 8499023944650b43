// The connection against OpenSSH's own sftp-server started in place of ssh, and against small shell
// programs that misbehave the ways ssh and servers can.
#include "ProcessRunner.h"
#include "SFTPConnection.h"
#include "SFTPConnectionError.h"
#include "SFTPProtocolError.h"
#include "SSHDestination.h"

#include "TemporaryFolder.h"

#include <QElapsedTimer>
#include <QFile>

#include "ExpectThrown.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using Testing::expectThrown;
using Testing::TemporaryFolder;

namespace {

// The tests need OpenSSH's server at this absolute path. It is passed to start() as the program
// itself, and spliced after "exec" where a shell script has to run first.
const QString sftpServer = QStringLiteral("/usr/lib/openssh/sftp-server");

SFTPConnection::TerminationErrorFunction classifying()
{
    return [](const QString& errorOutput) {
        return std::make_exception_ptr(
            SFTPConnectionError::classify(errorOutput, SSHDestination{"127.0.0.1", {}, {}, {}}));
    };
}

// Runs the script as the single argument of sh -c, with its standard streams in the place of
// ssh's. Scripts that must stay alive end in "exec sleep 30": exec lets sleep take over the
// shell's own process, so terminating the child leaves no orphaned sleep behind.
std::shared_ptr<SFTPConnection> startShell(const QString& script)
{
    return SFTPConnection::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, std::nullopt,
                                 classifying());
}

// A server that reads each request (of known length) and answers it with canned bytes, in turn: VERSION 3
// first, then one reply per exchange.
class ScriptedServer {
public:
    // Requests are matched by order and byte count alone; their contents are thrown away. The
    // length must be exact: one too large leaves head waiting for bytes that never come, one too
    // small leaves bytes over that the next exchange then counts as its own.
    void answer(qsizetype requestLength, QByteArray reply) { m_exchanges.append({requestLength, reply}); }

    // Builds one shell script from the exchanges added so far; answers added later have no effect
    // on a running session. The replies go into files because they contain NUL bytes, which a
    // shell command line can't carry.
    [[nodiscard]] std::shared_ptr<SFTPConnection> start() const
    {
        QByteArray version(1, char(SFTPPacketType::version));
        SFTPWire::appendUInt32(version, 3);
        // VERSION is written before INIT is read, which works because the pipe buffers it. INIT is
        // 9 bytes: 4 of length, 1 of type and 4 of version.
        QString script = QStringLiteral("cat '%1'; head -c 9 >/dev/null;")
                             .arg(m_folder.write(QStringLiteral("version"), SFTPWire::framePacket(version)));
        for (qsizetype i = 0; i < m_exchanges.size(); ++i) {
            const QString reply = m_folder.write(QString::number(i), m_exchanges[i].second);
            script +=
                QStringLiteral(" head -c %1 >/dev/null; cat '%2';").arg(m_exchanges[i].first).arg(reply);
        }
        // The sleep holds the pipes open after the last reply. Without it the end of the stream
        // would close the connection, and a test could not check that it is still open.
        return startShell(script + QStringLiteral(" exec sleep 30"));
    }

    // A reply of the type to the request of the id, its payload after the id.
    static QByteArray reply(SFTPPacketType type, quint32 id, const QByteArray& payload)
    {
        // The id has to equal the one the connection gave its request, or the reply reaches
        // nobody. Ids start at 1 and go up by one per request, so the tests can write them down in
        // advance.
        QByteArray body(1, char(type));
        SFTPWire::appendUInt32(body, id);
        return SFTPWire::framePacket(body + payload);
    }

    // The length of a framed request whose payload is one string of that many bytes (OPENDIR of a path,
    // READDIR and CLOSE of a handle).
    static qsizetype requestLength(qsizetype stringLength) { return 4 + 1 + 4 + 4 + stringLength; }

private:
    // The script reads these files by path as the requests arrive, so they must exist until the
    // last exchange is over.
    TemporaryFolder m_folder;
    // Request length and framed reply, in the order of the exchanges. The index also serves as the
    // name of the reply's file.
    QList<std::pair<qsizetype, QByteArray>> m_exchanges;
};

// A NAME payload of files (no permissions) with their sizes.
QByteArray namePage(const QList<std::pair<QString, quint64>>& files)
{
    // An entry is a filename, a longname and attributes, which is why the name is appended twice.
    // With the size flag alone, 8 bytes of size follow the flags: {"a", 1} takes 5 + 5 + 4 + 8 =
    // 22 bytes.
    QByteArray payload;
    SFTPWire::appendUInt32(payload, quint32(files.size()));
    for (const auto& [name, size] : files) {
        SFTPWire::appendString(payload, name);
        SFTPWire::appendString(payload, name);
        SFTPWire::appendUInt32(payload, SFTPAttributeFlags::size);
        SFTPWire::appendUInt64(payload, size);
    }
    return payload;
}

QByteArray statusPayload(SFTPStatusCode code)
{
    // The two empty strings are the message and the language tag. The message can't be left out,
    // since the decoder refuses a STATUS that ends after its code.
    QByteArray payload;
    SFTPWire::appendUInt32(payload, quint32(code));
    SFTPWire::appendString(payload, {});
    SFTPWire::appendString(payload, {});
    return payload;
}

} // namespace

TEST(SFTPConnection, TalksToOpenSSHsServer)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("dir/a"), "alpha");
    folder.write(QStringLiteral("dir/.hidden"));
    // The link's target is the relative text "a", so readLink() below must return it as stored and
    // not resolved against the folder.
    QFile::link(QStringLiteral("a"), folder.filePath(QStringLiteral("dir/link")));
    const auto connection = SFTPConnection::start(sftpServer, {}, std::nullopt, classifying());
    EXPECT_TRUE(connection->hasExtension(QString::fromLatin1(SFTPWire::posixRenameExtension)));
    EXPECT_EQ(connection->realPath(folder.path() + QStringLiteral("/dir/../dir")),
              folder.filePath(QStringLiteral("dir")));
    EXPECT_EQ(connection->readLink(folder.filePath(QStringLiteral("dir/link"))), QStringLiteral("a"));

    QStringList names;
    for (const auto& entry : connection->listDirectory(folder.filePath(QStringLiteral("dir"))))
        names.append(entry.filename);
    // A server lists in whatever order the file system gives. The exact comparison after sorting
    // also shows that "." and ".." are left out while hidden files stay.
    names.sort();
    EXPECT_EQ(names, (QStringList{".hidden", "a", "link"}));
    EXPECT_GT(connection->statvfs(folder.path()).value_or(0), 0u);

    const auto missing =
        expectThrown<SFTPStatus>([&] { (void)connection->listDirectory(folder.filePath("none")); });
    EXPECT_TRUE(missing.is(SFTPStatusCode::noSuchFile));
    EXPECT_FALSE(connection->isClosed()) << "failure statuses leave the connection open";

    // Many requests in flight at once each get their own reply.
    QList<SFTPConnection::PendingResponse> pending;
    // REALPATH and LSTAT both take one path string, so a single payload serves for both.
    // Alternating them makes a reply handed to a neighbouring request show up by its kind.
    QByteArray payload;
    SFTPWire::appendString(payload, folder.filePath(QStringLiteral("dir/a")));
    for (int i = 0; i < 200; ++i)
        pending.append(connection->send(i % 2 ? SFTPPacketType::lstat : SFTPPacketType::realpath, payload));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(pending[i].get().kind, i % 2 ? SFTPResponse::Kind::attributes : SFTPResponse::Kind::name);
}

TEST(SFTPConnection, AnSshThatEndsIsClassifiedFromItsErrorOutput)
{
    // The shell ends before it sends VERSION, so the error comes out of start() itself and no
    // connection is ever returned.
    const auto error = expectThrown<SFTPConnectionError>([] {
        (void)startShell(
            QStringLiteral("echo 'ann@127.0.0.1: Permission denied (publickey,password).' >&2; exit 255"));
    });
    EXPECT_EQ(error.kind(), SFTPConnectionError::Kind::authenticationFailed);
    EXPECT_EQ(error.host(), QStringLiteral("127.0.0.1"));

    // A program that can't be started has no error output to classify. The launch error with its
    // errno comes through unchanged instead.
    const auto launch = expectThrown<ProcessLaunchError>([] {
        (void)SFTPConnection::start(QStringLiteral("/nonexistent/ssh"), {}, std::nullopt, classifying());
    });
    EXPECT_EQ(launch.errorNumber(), ENOENT);
}

// The shell reaches exec after the whole pipeline has finished, so the server can't start until
// somebody has drained the error output. A connection that read standard output alone would hang
// in start().
TEST(SFTPConnection, ALoudErrorOutputNeverStallsTheSession)
{
    // 1 MiB on standard error before the server answers: more than any pipe holds.
    const auto connection =
        startShell(QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' x >&2; exec ") + sftpServer);
    EXPECT_EQ(connection->realPath(QStringLiteral("/")), QStringLiteral("/"));
    connection->terminate();
    const auto closed = expectThrown<SFTPConnectionError>([&] { (void)connection->realPath("/"); });
    EXPECT_EQ(closed.kind(), SFTPConnectionError::Kind::connectionFailed)
        << "the tail of the output is the reason";
}

TEST(SFTPConnection, ProtocolFaultsCloseTheConnection)
{
    // VERSION 2.
    const auto old = expectThrown<SFTPProtocolError>([] {
        (void)startShell(
            QStringLiteral("printf '\\000\\000\\000\\005\\002\\000\\000\\000\\002'; exec sleep 30"));
    });
    // The octal bytes are a length of 5, type 2 (VERSION) and the version number 2.
    EXPECT_EQ(old, SFTPProtocolError::unsupportedVersion(2));

    // VERSION 6 is accepted; then a packet of type 99 closes the connection and ends the "ssh".
    QElapsedTimer timer;
    // Started before the children that sleep for 30 seconds, so the bound at the end covers both
    // of them.
    timer.start();
    auto connection =
        startShell(QStringLiteral("printf '\\000\\000\\000\\005\\002\\000\\000\\000\\006';"
                                  " head -c 9 >/dev/null;"
                                  " printf '\\000\\000\\000\\005\\143\\000\\000\\000\\001'; exec sleep 30"));
    // Octal 143 is 99, a type the client doesn't know. The packet is otherwise well formed: length
    // 5, then the type and the four bytes of id 1.
    const auto unexpected = expectThrown<SFTPProtocolError>([&] { (void)connection->realPath("."); });
    EXPECT_EQ(unexpected, SFTPProtocolError::unexpectedResponse());
    EXPECT_EQ(expectThrown<SFTPProtocolError>([&] { (void)connection->realPath("."); }), unexpected)
        << "later requests fail at once with the same error";
    EXPECT_TRUE(connection->isClosed());

    // A declared length over the limit is refused without waiting for its bytes.
    auto oversized =
        startShell(QStringLiteral("printf '\\000\\000\\000\\005\\002\\000\\000\\000\\003';"
                                  " head -c 9 >/dev/null; printf '\\000\\004\\000\\001'; exec sleep 30"));
    // The four bytes declare 0x00040001 = 262,145, one over the limit of 262,144. Nothing follows
    // them, so a reader that waited for the body would sit there until the sleep ended.
    EXPECT_EQ(expectThrown<SFTPProtocolError>([&] { (void)oversized->realPath("."); }),
              SFTPProtocolError::malformedPacket());
    connection.reset();
    oversized.reset();
    EXPECT_LT(timer.elapsed(), 20000) << "the misbehaving children were terminated, not waited for";
}

TEST(SFTPConnection, AnEmptyNameReplyToRealPathIsUnexpected)
{
    // VERSION 3, then a NAME with no entries for request 1.
    const auto connection = startShell(QStringLiteral(
        "printf '\\000\\000\\000\\005\\002\\000\\000\\000\\003'; head -c 9 >/dev/null; head -c 10 >/dev/null;"
        " printf '\\000\\000\\000\\011\\150\\000\\000\\000\\001\\000\\000\\000\\000'; exec sleep 30"));
    // Octal 150 is 104 (NAME), and the length 9 covers type, id and a count of 0. The packet
    // decodes without error, so it is realPath() that must insist on an entry before it takes the
    // first.
    EXPECT_EQ(expectThrown<SFTPProtocolError>([&] { (void)connection->realPath("."); }),
              SFTPProtocolError::unexpectedResponse());
}

TEST(SFTPConnection, AListingNamesEachNameOnceItsFirstEntryWinning)
{
    // OpenSSH's server never repeats a name: this one repeats a within its first page and b across pages.
    const QString folder = QStringLiteral("/srv");
    const QByteArray handle("h");
    QByteArray handlePayload;
    SFTPWire::appendLengthPrefixed(handlePayload, handle);
    // READDIR and CLOSE both carry just the handle, so they are equally long: 4 + 1 + 4 + 4 + 1 =
    // 14 bytes.
    const qsizetype handleRequest = ScriptedServer::requestLength(handle.size());
    ScriptedServer server;
    server.answer(ScriptedServer::requestLength(folder.size()),
                  ScriptedServer::reply(SFTPPacketType::handle, 1, handlePayload));
    server.answer(handleRequest, ScriptedServer::reply(SFTPPacketType::name, 2,
                                                       namePage({{".", 0}, {"a", 1}, {"b", 2}, {"a", 9}})));
    server.answer(handleRequest,
                  ScriptedServer::reply(SFTPPacketType::name, 3, namePage({{"..", 0}, {"b", 8}, {"c", 3}})));
    // The EOF status ends the listing as a normal result, not as an error. The CLOSE that follows
    // is request 5 and needs its own reply.
    server.answer(handleRequest,
                  ScriptedServer::reply(SFTPPacketType::status, 4, statusPayload(SFTPStatusCode::eof)));
    server.answer(handleRequest,
                  ScriptedServer::reply(SFTPPacketType::status, 5, statusPayload(SFTPStatusCode::ok)));
    const auto connection = server.start();

    // The sizes tell the entries of one name apart: a=9 or b=8 in the result would mean that a
    // later entry had replaced the first.
    QStringList listed;
    for (const auto& entry : connection->listDirectory(folder))
        listed.append(
            QStringLiteral("%1=%2").arg(entry.filename).arg(entry.attributes.sizeInBytes.value_or(0)));
    EXPECT_EQ(listed.join(u' ').toStdString(), "a=1 b=2 c=3");
    EXPECT_FALSE(connection->isClosed());
}
