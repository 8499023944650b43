/*
 * Pairs numbered SFTP requests with promises that are fulfilled when the replies come back from an
 * ssh child. send registers a promise in m_pending and queues the framed packet; writeLoop writes
 * the queue to the child, while readLoop cuts its output into packets that handlePacket matches by
 * id. The connection closes in fail, which keeps the first error and gives it to whoever still
 * waits. start finishes the version handshake before it hands the connection out, and the file
 * operations are thin layers over request. m_mutex guards the reply state and m_writeMutex the
 * queue; code that needs both takes m_mutex first.
 */
#include "SFTPConnection.h"

#include "CancellationToken.h"
#include "SFTPProtocolError.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// How much of ssh's error output is kept: its end says why it stopped.
constexpr qsizetype errorOutputLimit = 64 * 1024;

QByteArray requestPacket(SFTPPacketType type, quint32 id, const QByteArray& payload)
{
    QByteArray body;
    // The five extra bytes are one for the type and four for the id, so a 20-byte payload makes a
    // 25-byte body before framing.
    body.reserve(payload.size() + 5);
    body.append(char(type));
    SFTPWire::appendUInt32(body, id);
    body.append(payload);
    return SFTPWire::framePacket(body);
}

QByteArray pathPayload(const QString& path)
{
    QByteArray payload;
    SFTPWire::appendString(payload, path);
    return payload;
}

// The server's extension names after the version; a malformed list ends the list, not the connection.
QSet<QString> versionExtensions(const QByteArray& packet)
{
    QSet<QString> names;
    SFTPPacketReader reader(packet);
    try {
        (void)reader.readByte();
        (void)reader.readUInt32();
        while (reader.remaining() > 0) {
            // The name goes in before its data is read, so a list cut off inside the data still
            // keeps that name.
            names.insert(reader.readString());
            (void)reader.readData();
        }
    } catch (const SFTPProtocolError&) {
    }
    return names;
}

} // namespace

std::shared_ptr<SFTPConnection>
SFTPConnection::start(const QString& executable, const QStringList& arguments,
                      const std::optional<QHash<QString, QString>>& environment,
                      TerminationErrorFunction makeTerminationError)
{
    const auto token = CurrentCancellation::token();
    token.throwIfCancelled();
    std::shared_ptr<SFTPConnection> connection(new SFTPConnection);
    connection->m_makeTerminationError = std::move(makeTerminationError);
    connection->m_process = SSHChildProcess::start(executable, arguments, environment);
    auto version = std::make_shared<std::promise<quint32>>();
    auto versionFuture = version->get_future();
    // The process and the waiter must be set before the threads start: both loops use m_process
    // without a lock, and handlePacket drops a version packet that finds no waiter, which would
    // leave the get below blocked.
    connection->m_versionWaiter = version;
    // The threads hold a raw pointer. A shared one would keep the connection alive from its own
    // threads, and the destructor that stops them would not run.
    connection->m_writer = std::thread([raw = connection.get()] { raw->writeLoop(); });
    connection->m_reader = std::thread([raw = connection.get()] { raw->readLoop(); });
    connection->enqueue(SFTPWire::initPacket());

    // Cancelling wakes the get below indirectly: ssh ends, readLoop sees its output close, and
    // fail puts an error into the version promise.
    auto registration = token.onCancel([raw = connection.get()] { raw->terminate(); });
    std::exception_ptr failure;
    quint32 serverVersion = 0;
    try {
        serverVersion = versionFuture.get();
    } catch (...) {
        failure = std::current_exception();
    }
    registration.reset();
    // This comes before the failure, because a cancelled start usually fails too, with the
    // termination error that the cancelling itself caused.
    if (token.isCancelled())
        throw CancellationError();
    if (failure)
        std::rethrow_exception(failure);
    // A server that answers 2 is refused; one that answers 3 or more is accepted.
    if (serverVersion < 3) {
        connection->terminate();
        throw SFTPProtocolError::unsupportedVersion(serverVersion);
    }
    return connection;
}

SFTPConnection::~SFTPConnection()
{
    // The reader waits in poll without a timeout, so the child has to end before the join below
    // can return.
    terminate();
    {
        std::lock_guard lock(m_writeMutex);
        m_stopWriting = true;
    }
    m_writeReady.notify_all();
    // When launching the child threw, neither thread was started and there is nothing to join.
    if (m_reader.joinable())
        m_reader.join();
    if (m_writer.joinable())
        m_writer.join();
}

// send calls this with m_mutex held, which keeps the queue in the order of the ids. Code holding
// m_writeMutex must therefore not take m_mutex, or the two could deadlock.
void SFTPConnection::enqueue(QByteArray packet)
{
    {
        std::lock_guard lock(m_writeMutex);
        m_writeQueue.push_back(std::move(packet));
    }
    m_writeReady.notify_one();
}

void SFTPConnection::writeLoop()
{
    const int fd = m_process->inputFd();
    for (;;) {
        QByteArray packet;
        {
            std::unique_lock lock(m_writeMutex);
            m_writeReady.wait(lock, [&] { return m_stopWriting || !m_writeQueue.empty(); });
            // Stopping wins over queued packets: what has not been written by then is dropped.
            if (m_stopWriting)
                return;
            // The packet leaves the queue under the lock but is written without it, so a write
            // that blocks on a full pipe does not hold up enqueue.
            packet = std::move(m_writeQueue.front());
            m_writeQueue.pop_front();
        }
        qsizetype written = 0;
        // A pipe may take only part of a packet: if 600 of 1000 bytes go through, the next turn
        // writes the remaining 400.
        while (written < packet.size()) {
            const auto count = ::write(fd, packet.constData() + written, size_t(packet.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break; // ssh has gone; the end of its output reports why
            written += count;
        }
    }
}

void SFTPConnection::readLoop()
{
    QByteArray errorOutput;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    bool outputOpen = true;
    bool errorOpen = true;
    while (outputOpen) {
        // poll ignores a negative descriptor, so an error pipe that has ended stops waking the
        // loop while the output is still read.
        pollfd fds[2] = {{m_process->outputFd(), POLLIN, 0},
                         {errorOpen ? m_process->errorFd() : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event leads to a read, a hang-up included, because the read's result tells data
        // (above 0) from the end (0).
        if (fds[1].revents) {
            const auto count = ::read(m_process->errorFd(), buffer.data(), size_t(buffer.size()));
            if (count > 0)
                appendBounded(errorOutput, buffer.constData(), count, errorOutputLimit);
            else if (count == 0 || errno != EINTR)
                errorOpen = false;
        }
        if (fds[0].revents) {
            const auto count = ::read(m_process->outputFd(), buffer.data(), size_t(buffer.size()));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                outputOpen = false;
                break;
            }
            if (isClosed())
                continue; // after a protocol failure, output is drained until ssh ends
            try {
                // fromRawData copies nothing, and the next read overwrites the buffer, so bytes
                // the framer keeps beyond this turn must be its own copy.
                m_framer.append(QByteArray::fromRawData(buffer.constData(), count));
                // One read can bring several packets or just part of one, so packets are taken
                // until no complete one is left.
                while (auto packet = m_framer.nextPacket())
                    handlePacket(*packet);
            } catch (...) {
                // fail keeps the first error, so callers see the protocol error and not the ssh
                // exit that terminate brings about.
                fail(std::current_exception());
                m_process->terminate();
            }
        }
    }
    // ssh closed its output: take the rest of its error output, reap it, and close with its reason.
    while (errorOpen) {
        const auto count = ::read(m_process->errorFd(), buffer.data(), size_t(buffer.size()));
        if (count > 0)
            appendBounded(errorOutput, buffer.constData(), count, errorOutputLimit);
        else if (count == 0 || errno != EINTR)
            errorOpen = false;
    }
    // Waiting comes after the draining: a child blocked on a full error pipe could not exit.
    m_process->wait();
    {
        // A request sent between here and fail is queued but not written. It is in m_pending by
        // then, so fail still answers it.
        std::lock_guard lock(m_writeMutex);
        m_stopWriting = true;
    }
    m_writeReady.notify_all();
    if (!isClosed()) {
        const QString text = QString::fromUtf8(errorOutput);
        // The error function runs on the reader thread, so it must not wait for a reply on this
        // connection: nobody would be reading it.
        fail(m_makeTerminationError ? m_makeTerminationError(text)
                                    : std::make_exception_ptr(GenericError(text)));
    }
}

void SFTPConnection::handlePacket(const QByteArray& packet)
{
    const SFTPReceivedPacket received = decodePacket(packet);
    std::shared_ptr<std::promise<SFTPResponse>> waiter;
    {
        std::lock_guard lock(m_mutex);
        if (received.type == SFTPPacketType::version) {
            // Taking the waiter out makes a second version packet harmless, as a promise can be
            // set only once. The extensions are stored before the promise is set, so they are
            // there when start returns.
            if (auto version = std::exchange(m_versionWaiter, nullptr)) {
                m_extensions = versionExtensions(packet);
                version->set_value(received.version);
            }
            return;
        }
        const auto found = m_pending.find(received.id);
        // A reply with an unknown id, or a second one for the same id, is ignored.
        if (found == m_pending.end())
            return;
        waiter = found->second;
        m_pending.erase(found);
    }
    // The promise is fulfilled after the lock is released, so a woken caller can send again
    // without running into it.
    waiter->set_value(received.response);
}

void SFTPConnection::fail(std::exception_ptr error)
{
    std::shared_ptr<std::promise<quint32>> version;
    std::map<quint32, std::shared_ptr<std::promise<SFTPResponse>>> pending;
    {
        std::lock_guard lock(m_mutex);
        if (m_closedError)
            return;
        // The error is stored and m_pending emptied under one lock, the same one send holds while
        // it checks and registers. A request is thus either failed below or refused by send, and
        // none is left waiting.
        m_closedError = error;
        version = std::exchange(m_versionWaiter, nullptr);
        pending.swap(m_pending);
    }
    if (version)
        version->set_exception(error);
    for (auto& [id, waiter] : pending)
        waiter->set_exception(error);
}

SFTPConnection::PendingResponse SFTPConnection::send(SFTPPacketType type, const QByteArray& payload)
{
    auto waiter = std::make_shared<std::promise<SFTPResponse>>();
    PendingResponse future = waiter->get_future().share();
    std::lock_guard lock(m_mutex);
    if (m_closedError)
        std::rethrow_exception(m_closedError);
    const quint32 id = m_nextRequestID++;
    m_pending.emplace(id, waiter);
    // Entered before it is written, so its reply can never come first.
    enqueue(requestPacket(type, id, payload));
    return future;
}

SFTPResponse SFTPConnection::request(SFTPPacketType type, const QByteArray& payload)
{
    return send(type, payload).get();
}

bool SFTPConnection::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_closedError);
}

bool SFTPConnection::hasExtension(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return m_extensions.contains(name);
}

void SFTPConnection::terminate()
{
    // m_process is empty when launching the child threw and the destructor calls this.
    if (m_process)
        m_process->terminate();
}

// Only a failing status throws; a reply of another kind, such as a handle, passes.
void SFTPConnection::throwUnlessOk(const SFTPResponse& response)
{
    if (response.kind == SFTPResponse::Kind::status && !response.status->is(SFTPStatusCode::ok))
        throw *response.status;
}

void SFTPConnection::throwUnexpected(const SFTPResponse& response)
{
    // A READ answered with permissionDenied throws that status, while one answered with a handle,
    // or with ok, ends at the throw below.
    if (response.kind == SFTPResponse::Kind::status && !response.status->is(SFTPStatusCode::ok))
        throw *response.status;
    throw SFTPProtocolError::unexpectedResponse();
}

QString SFTPConnection::realPath(const QString& path)
{
    const auto response = request(SFTPPacketType::realpath, pathPayload(path));
    // Only the first name counts. An empty list of names is treated as an unexpected response,
    // because there is no path to return.
    if (response.kind == SFTPResponse::Kind::name && !response.names.isEmpty())
        return response.names.first().filename;
    if (response.kind == SFTPResponse::Kind::name)
        throw SFTPProtocolError::unexpectedResponse();
    throwUnexpected(response);
}

QString SFTPConnection::readLink(const QString& path)
{
    const auto response = request(SFTPPacketType::readlink, pathPayload(path));
    if (response.kind == SFTPResponse::Kind::name && !response.names.isEmpty())
        return response.names.first().filename;
    if (response.kind == SFTPResponse::Kind::name)
        throw SFTPProtocolError::unexpectedResponse();
    throwUnexpected(response);
}

std::optional<QByteArray> SFTPConnection::read(const QByteArray& handle, quint64 offset, quint32 length)
{
    QByteArray payload;
    SFTPWire::appendLengthPrefixed(payload, handle);
    SFTPWire::appendUInt64(payload, offset);
    SFTPWire::appendUInt32(payload, length);
    const auto response = request(SFTPPacketType::read, payload);
    // An empty data reply comes back as an empty array, not as the end of the file; only the eof
    // status gives nothing.
    if (response.kind == SFTPResponse::Kind::data)
        return response.bytes;
    if (response.kind == SFTPResponse::Kind::status && response.status->is(SFTPStatusCode::eof))
        return std::nullopt;
    throwUnexpected(response);
}

std::optional<quint64> SFTPConnection::statvfs(const QString& path)
{
    QByteArray payload;
    SFTPWire::appendString(payload, QString::fromLatin1(SFTPWire::statvfsExtension));
    SFTPWire::appendString(payload, path);
    const auto response = request(SFTPPacketType::extended, payload);
    // Any other reply gives nothing, a status such as permissionDenied included; a closed
    // connection still throws from request.
    if (response.kind != SFTPResponse::Kind::extendedReply)
        return std::nullopt;
    SFTPPacketReader reader(response.bytes);
    (void)reader.readUInt64();
    // The fields have a fixed order, so the unused ones are read to get past them. The available
    // count is in fragments: 4096 bytes times 1,000,000 fragments gives 4,096,000,000 bytes.
    const quint64 fragmentSize = reader.readUInt64();
    (void)reader.readUInt64();
    (void)reader.readUInt64();
    const quint64 available = reader.readUInt64();
    return fragmentSize * available;
}

void SFTPConnection::readDirectory(const QString& path, qint64 mostEntries, const EntrySink& take)
{
    const auto opened = request(SFTPPacketType::opendir, pathPayload(path));
    if (opened.kind != SFTPResponse::Kind::handle)
        throwUnexpected(opened);
    QByteArray handlePayload;
    SFTPWire::appendLengthPrefixed(handlePayload, opened.bytes);

    std::exception_ptr failure;
    try {
        qint64 handedOn = 0;
        // Every entry read, "." and ".." too, and an empty page as one: a server that answers with those
        // alone for ever stops at the bound as well (a folder's own two are over it).
        qint64 read = 0;
        for (;;) {
            checkCancelled();
            auto batch = request(SFTPPacketType::readdir, handlePayload);
            if (batch.kind == SFTPResponse::Kind::name) {
                // With mostEntries at 1000, 1002 empty pages are accepted and the 1003rd ends the
                // listing.
                if (batch.names.isEmpty() && ++read > mostEntries + 2)
                    throw ListingProgress::tooManyItems(path, mostEntries);
                for (auto& entry : batch.names) {
                    ++read;
                    if (entry.filename == QStringLiteral(".") || entry.filename == QStringLiteral("..")) {
                        if (read > mostEntries + 2)
                            throw ListingProgress::tooManyItems(path, mostEntries);
                        continue;
                    }
                    // Checked before the entry is handed on: with a limit of 1000 the sink gets
                    // 1000 entries, and the 1001st throws.
                    if (++handedOn > mostEntries)
                        throw ListingProgress::tooManyItems(path, mostEntries);
                    take(std::move(entry));
                }
                continue;
            }
            if (batch.kind == SFTPResponse::Kind::status && batch.status->is(SFTPStatusCode::eof))
                break;
            throwUnexpected(batch);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // request does not look at cancellation, so a cancelled job still closes its handle. An
        // error from the close is dropped in favour of the one that ended the reading.
        try {
            (void)request(SFTPPacketType::close, handlePayload);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    throwUnlessOk(request(SFTPPacketType::close, handlePayload));
}

QList<SFTPNameEntry> SFTPConnection::listDirectory(const QString& path, qint64 mostEntries)
{
    QList<SFTPNameEntry> entries;
    // Each name once, however often the pages name it (within one page or across them): its first entry
    // wins. The names share their text with the entries.
    QSet<QString> names;
    readDirectory(path, mostEntries, [&](SFTPNameEntry&& entry) {
        // The set's size grows only for a new name. Pages naming a, b and a again give two entries
        // here, though all three count towards mostEntries.
        const qsizetype before = names.size();
        names.insert(entry.filename);
        if (names.size() != before)
            entries.append(std::move(entry));
    });
    return entries;
}

} // namespace Pallesk
