#pragma once

#include "ListingProgress.h"
#include "SFTPPackets.h"
#include "SSHChildProcess.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Pallesk {

// One SFTP version 3 session over the standard input and output of an ssh child. Any number of requests may
// be outstanding; each reply goes to the request with its id, in whatever order the server answers. When
// ssh ends or the server breaks the protocol the connection closes for good: every waiting and every later
// request fails with one error (for an ended ssh, makeTerminationError of the tail of its error output).
//
// Threads: one reader drains ssh's output and error output together (the error output into a bounded
// buffer, so a chatty ssh can never stall), one writer sends packets in order, so a full pipe never blocks
// a caller or the reader. Callers on any thread block only on their own reply.
class SFTPConnection {
public:
    using TerminationErrorFunction = std::function<std::exception_ptr(const QString& errorOutput)>;
    using PendingResponse = std::shared_future<SFTPResponse>;

    // Launches the child and performs the version handshake. Throws the launch error, the error that closed
    // the connection during the handshake, SFTPProtocolError::unsupportedVersion, or CancellationError when
    // the current job is cancelled (ssh is then terminated).
    [[nodiscard]] static std::shared_ptr<SFTPConnection>
    start(const QString& executable, const QStringList& arguments,
          const std::optional<QHash<QString, QString>>& environment,
          TerminationErrorFunction makeTerminationError);
    ~SFTPConnection();
    SFTPConnection(const SFTPConnection&) = delete;
    SFTPConnection& operator=(const SFTPConnection&) = delete;

    // Sends one request (the payload follows the id) and answers its reply, whatever its kind.
    SFTPResponse request(SFTPPacketType type, const QByteArray& payload);
    // Sends one request and answers at once; the reply (or the closing error) arrives in the future.
    PendingResponse send(SFTPPacketType type, const QByteArray& payload);

    QString realPath(const QString& path);
    QString readLink(const QString& path);
    using EntrySink = std::function<void(SFTPNameEntry&& entry)>;
    // OPENDIR, READDIR until the end, CLOSE: hands on each entry but "." and ".." in the server's order as
    // its page arrives (a name the pages repeat is handed on again), so that no listing is held here. Past
    // mostEntries entries it ends with ListingProgress::tooManyItems for the path: a server whose READDIR
    // never ends stops there. Checks the current job's cancellation before every READDIR; whatever ends the
    // reading early (the sink's exceptions included), the handle is closed.
    void readDirectory(const QString& path, qint64 mostEntries, const EntrySink& take);
    // The entries of readDirectory, each name once (its first entry).
    QList<SFTPNameEntry> listDirectory(const QString& path, qint64 mostEntries = ListingProgress::mostItems);
    // The bytes read (possibly fewer than asked), or nothing at the end of the file.
    std::optional<QByteArray> read(const QByteArray& handle, quint64 offset, quint32 length);
    // Bytes available to the user on the path's file system; nothing when the server lacks the extension.
    std::optional<quint64> statvfs(const QString& path);
    // Whether the server announced an extension (by name) in its VERSION.
    [[nodiscard]] bool hasExtension(const QString& name) const;

    // Ends ssh when it is still running; the connection then closes with ssh's termination error.
    void terminate();
    [[nodiscard]] bool isClosed() const;

    // The reply rules shared by the operations: the reply's SFTPStatus, thrown unless it is ok.
    static void throwUnlessOk(const SFTPResponse& response);
    // The status of a reply that should have carried something else: thrown (ok is an unexpected response).
    [[noreturn]] static void throwUnexpected(const SFTPResponse& response);

private:
    SFTPConnection() = default;
    void readLoop();
    void writeLoop();
    void handlePacket(const QByteArray& packet);
    void fail(std::exception_ptr error);
    void enqueue(QByteArray packet);

    std::unique_ptr<SSHChildProcess> m_process;
    TerminationErrorFunction m_makeTerminationError;

    mutable std::mutex m_mutex;
    quint32 m_nextRequestID = 1;
    std::map<quint32, std::shared_ptr<std::promise<SFTPResponse>>> m_pending;
    std::shared_ptr<std::promise<quint32>> m_versionWaiter;
    QSet<QString> m_extensions;
    std::exception_ptr m_closedError;

    std::mutex m_writeMutex;
    std::condition_variable m_writeReady;
    std::deque<QByteArray> m_writeQueue;
    bool m_stopWriting = false;

    SFTPPacketFramer m_framer;
    std::thread m_reader;
    std::thread m_writer;
};

} // namespace Pallesk
