#include "FTPClient.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FTPBytePipe.h"
#include "TextTrimming.h"

#include <QUrl>

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Pallesk {

namespace {

constexpr const char* ftpProtocols = "ftp,ftps";
constexpr long transferBufferSize = 256 * 1024;
// How long a cut upload waits for the reply the server may have sent.
constexpr int replyWaitAfterCut = 2000;

CURL* handleOf(void* handle)
{
    return static_cast<CURL*>(handle);
}

} // namespace

QString FTPReply::message() const
{
    if (lines.isEmpty())
        return {};
    const auto& last = lines.last();
    qsizetype i = 0;
    while (i < last.size() && last[i].isDigit())
        ++i;
    if (i < last.size())
        ++i;
    return trimmingWhitespaces(last.mid(i), TrimmedWhitespace::spacesAndTabs);
}

std::optional<QString> FTPReply::lastLineWithCode(int replyCode) const
{
    const auto prefix = QString::number(replyCode) + QLatin1Char(' ');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(prefix))
            return *line;
    }
    return std::nullopt;
}

bool FTPReply::isServerFailure() const
{
    return !lines.isEmpty() && lines.last().contains(QLatin1String("OOPS:"));
}

FTPRequestFailure::FTPRequestFailure(int code, FTPReply reply, QString curlMessage)
    : m_code(code), m_reply(std::move(reply)), m_curlMessage(std::move(curlMessage))
{
    m_what =
        QStringLiteral("%1 (libcurl %2, reply %3)").arg(m_curlMessage).arg(m_code).arg(m_reply.code).toUtf8();
}

// What the callbacks of one request reach.
struct FTPConnection::RequestContext {
    FTPCancellation* cancellation = nullptr;
    FTPBytePipe* downloadPipe = nullptr;
    FTPBytePipe* uploadPipe = nullptr;
    const std::function<void(QByteArrayView)>* consumeBody = nullptr;
    std::exception_ptr consumeFailure;
    QStringList replyLines;
    bool movedData = false;
    // The set-up of a listing, download or upload: when the server last said anything, and what.
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
    bool greeted = false;       // a new control connection's 220 came
    bool loggedIn = false;      // its 230 came
    bool transferBegan = false; // the 150 or 125 before the data
    bool stalledInSetUp = false;
    // An upload's bytes taken from the pipe, and those of them the server's system has acknowledged.
    FTPControlSockets* sockets = nullptr;
    qint64 bytesTaken = 0;
    qint64 bytesAcknowledged = 0;
};

namespace {

size_t writeCallback(char* bytes, size_t size, size_t count, void* data)
{
    auto* context = static_cast<FTPConnection::RequestContext*>(data);
    const auto length = size * count;
    if (!bytes || !context)
        return 0;
    context->movedData = context->movedData || length > 0;
    if (context->consumeBody) {
        try {
            (*context->consumeBody)(QByteArrayView(bytes, qsizetype(length)));
            return length;
        } catch (...) {
            context->consumeFailure = std::current_exception();
            return 0;
        }
    }
    if (!context->downloadPipe)
        return length;
    try {
        return context->downloadPipe->write(QByteArray(bytes, qsizetype(length))) ? length : 0;
    } catch (...) {
        return 0;
    }
}

size_t headerCallback(char* bytes, size_t size, size_t count, void* data)
{
    auto* context = static_cast<FTPConnection::RequestContext*>(data);
    const auto length = size * count;
    if (!bytes || !context)
        return 0;
    auto line = QString::fromUtf8(bytes, qsizetype(length));
    while (!line.isEmpty() && (line.back() == QLatin1Char('\n') || line.back() == QLatin1Char('\r')))
        line.chop(1);
    while (!line.isEmpty() && (line.front() == QLatin1Char('\n') || line.front() == QLatin1Char('\r')))
        line.remove(0, 1);
    const auto code = QStringView(line).left(4);
    if (code == u"220 ")
        context->greeted = true;
    else if (code == u"230 ")
        context->loggedIn = true;
    else if (code == u"150 " || code == u"125 ")
        context->transferBegan = true;
    context->lastHeard = std::chrono::steady_clock::now();
    context->replyLines.append(line);
    return length;
}

size_t readCallback(char* buffer, size_t size, size_t count, void* data)
{
    auto* context = static_cast<FTPConnection::RequestContext*>(data);
    if (!buffer || !context || !context->uploadPipe)
        return CURL_READFUNC_ABORT;
    // libcurl asks for more only once it handed everything taken before to the connection: what the data
    // socket still holds unacknowledged is the most the server can lack of it.
    if (context->sockets) {
        if (const auto unacknowledged = context->sockets->unacknowledgedOnData())
            context->bytesAcknowledged =
                std::max(context->bytesAcknowledged, context->bytesTaken - *unacknowledged);
    }
    try {
        const size_t room = size * count;
        const auto bytes = context->uploadPipe->read(qsizetype(room));
        if (!bytes)
            return 0;
        context->movedData = true;
        context->bytesTaken += bytes->size();
        std::memcpy(buffer, bytes->constData(), size_t(bytes->size()));
        return size_t(bytes->size());
    } catch (...) {
        return CURL_READFUNC_ABORT;
    }
}

} // namespace

FTPConnection::FTPConnection(FTPDestination destination, std::optional<QString> password)
    : m_destination(std::move(destination)), m_password(std::move(password)),
      m_controlSockets(m_destination.effectivePort())
{
    CurlSetup::initialise();
    m_handle = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_handle || !m_multi) {
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
        curl_easy_cleanup(handleOf(m_handle));
        throw GenericError(QStringLiteral("The network library couldn’t make a connection."));
    }
}

FTPConnection::~FTPConnection()
{
    // The control connection lives in the multi handle's cache; the easy handle is never added now.
    curl_easy_cleanup(handleOf(m_handle));
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

QString FTPConnection::baseURL() const
{
    QString url = m_destination.security == FTPSecurity::implicitTLS ? QStringLiteral("ftps://")
                                                                     : QStringLiteral("ftp://");
    const auto& host = m_destination.host;
    url += host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
               ? QStringLiteral("[%1]").arg(host)
               : host;
    return url + QStringLiteral(":%1").arg(m_destination.effectivePort());
}

QString FTPConnection::url(const QString& path, bool isFolder) const
{
    const auto pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList encoded;
    for (const auto& piece : pieces)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(piece)));
    auto result = baseURL() + QStringLiteral("/%2F") + encoded.join(QLatin1Char('/'));
    if (pieces.isEmpty() || isFolder)
        result += QLatin1Char('/');
    return result;
}

void FTPConnection::applyTLSOptions()
{
    auto* handle = handleOf(m_handle);
    if (m_destination.security == FTPSecurity::none)
        return;
    // TLS 1.2 at most: a TLS 1.3 server sends session tickets on every data connection, which an upload never
    // reads, so closing it resets the connection under the server's last read (vsftpd then fails the STOR
    // with 426 "Failure reading network stream.").
    curl_easy_setopt(handle, CURLOPT_SSLVERSION,
                     long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    if (m_destination.security == FTPSecurity::explicitTLS) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(handle, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    }
    if (m_destination.trustedPublicKeySHA256) {
        // libcurl enforces the pin on every handshake, in place of the chain and host name checks.
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
        const auto pin = "sha256//" + m_destination.trustedPublicKeySHA256->toUtf8();
        curl_easy_setopt(handle, CURLOPT_PINNEDPUBLICKEY, pin.constData());
    }
}

void FTPConnection::applyCommonOptions(const QByteArray& url, RequestContext& context)
{
    auto* handle = handleOf(m_handle);
    curl_easy_reset(handle);
    CurlSetup::applyCommonOptions(handle, ftpProtocols, context.cancellation);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    const auto user = m_destination.username.value_or(QStringLiteral("anonymous")).toUtf8();
    const auto password = m_password.value_or(QString()).toUtf8();
    curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, m_timeouts.connectSeconds);
    curl_easy_setopt(handle, CURLOPT_FTP_RESPONSE_TIMEOUT, m_timeouts.replySeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, m_timeouts.stallSeconds);
    curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(handle, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    applyTLSOptions();
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &context);
    m_controlSockets.install(handle);
}

// libcurl 7.88's own loop (curl_easy_perform) can wait a whole second before it opens a passive data
// connection: when the passive reply arrives at once, the data connection is set up without a timer to run
// it, and the loop sleeps its default second (seen on loopback, once for every few dozen files of a folder).
// The request runs on the connection's own multi handle instead, polled with a wait that starts at a
// millisecond and grows while nothing happens, up to a quarter of a second: a forgotten timer costs a
// millisecond, and a quiet server no busy loop. libcurl's own timers still wake the poll earlier.
int FTPConnection::runTransfer(RequestContext& context)
{
    auto* multi = static_cast<CURLM*>(m_multi);
    auto* handle = handleOf(m_handle);
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    constexpr int shortestWait = 1;
    constexpr int longestWait = 250;
    int wait = shortestWait;
    int running = 1;
    CURLcode result = CURLE_OK;
    for (;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        int events = 0;
        if (curl_multi_poll(multi, nullptr, 0, wait, &events) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        wait = events > 0 ? shortestWait : std::min(wait * 2, longestWait);
        if (isStalledInSetUp(context)) {
            context.stalledInSetUp = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, handle);
    return result;
}

// A listing, download or upload whose logged-in session goes silent before the data flows (vsftpd, out of
// passive ports, leaves an EPSV unanswered) is given up after the connect time, not the reply time: it is a
// data connection that can't be had now, and the client sends the request again.
bool FTPConnection::isStalledInSetUp(const RequestContext& context) const
{
    const bool usesData = context.consumeBody || context.downloadPipe || context.uploadPipe;
    if (!usesData || context.movedData || context.transferBegan)
        return false;
    // A new control connection is logging in: that has libcurl's own time-outs.
    if (context.greeted ? !context.loggedIn : m_requestsMade == 0)
        return false;
    return std::chrono::steady_clock::now() - context.lastHeard >=
           std::chrono::seconds(m_timeouts.connectSeconds);
}

void FTPConnection::perform(RequestContext& context)
{
    auto* handle = handleOf(m_handle);
    m_controlSockets.beginRequest();
    context.lastHeard = std::chrono::steady_clock::now();
    const auto result = CURLcode(runTransfer(context));
    ++m_requestsMade;
    m_lastRequest.stalledInSetUp = context.stalledInSetUp;
    m_lastRequest.usesDataConnection = context.consumeBody || context.downloadPipe || context.uploadPipe;
    m_lastRequest.movedData = context.movedData;
    m_lastRequest.bytesTaken = context.bytesTaken;
    m_lastRequest.bytesAcknowledged = context.bytesAcknowledged;
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    // An upload the server cut (its disk full) fails in sending; the server's reason is on the control
    // connection, which libcurl closed unread. So is the end of a download that brought fewer bytes than the
    // server announced: the server's final reply when it ended the transfer there itself (its file shrank
    // while it was sent), nothing when the connection broke.
    const bool plain = m_destination.security == FTPSecurity::none;
    const bool cutWhileSending =
        (result == CURLE_SEND_ERROR || result == CURLE_RECV_ERROR) && context.uploadPipe && plain;
    const bool endedEarly = result == CURLE_PARTIAL_FILE && context.downloadPipe && plain;
    const auto lines = m_controlSockets.endRequest(cutWhileSending || endedEarly, replyWaitAfterCut);
    if (!lines.isEmpty()) {
        context.replyLines += lines;
        code = lines.last().left(3).toLong();
    }
    if (result != CURLE_OK)
        throw FTPRequestFailure(int(result), FTPReply{code, context.replyLines},
                                QString::fromUtf8(curl_easy_strerror(result)));
}

FTPReply FTPConnection::performCommands(const QStringList& commands, FTPCancellation& cancellation)
{
    RequestContext context;
    context.cancellation = &cancellation;
    applyCommonOptions((baseURL() + QLatin1Char('/')).toUtf8(), context);
    auto* handle = handleOf(m_handle);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_slist* list = nullptr;
    for (const auto& command : commands)
        list = curl_slist_append(list, command.toUtf8().constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, curl_slist_free_all);
    if (list)
        curl_easy_setopt(handle, CURLOPT_QUOTE, list);
    perform(context);
    // The list is freed below: libcurl must not keep pointing at it.
    curl_easy_setopt(handle, CURLOPT_QUOTE, nullptr);
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return FTPReply{code, context.replyLines};
}

void FTPConnection::performListing(const QString& path, const QString& command,
                                   const std::function<void(QByteArrayView)>& consume,
                                   FTPCancellation& cancellation)
{
    RequestContext context;
    context.cancellation = &cancellation;
    context.consumeBody = &consume;
    applyCommonOptions(url(path, true).toUtf8(), context);
    const auto request = command.toUtf8();
    curl_easy_setopt(handleOf(m_handle), CURLOPT_CUSTOMREQUEST, request.constData());
    try {
        perform(context);
    } catch (const FTPRequestFailure&) {
        if (context.consumeFailure)
            std::rethrow_exception(context.consumeFailure);
        throw;
    }
}

void FTPConnection::download(const QString& path, FTPBytePipe& pipe, FTPCancellation& cancellation)
{
    RequestContext context;
    context.cancellation = &cancellation;
    context.downloadPipe = &pipe;
    applyCommonOptions(url(path, false).toUtf8(), context);
    // Larger pieces than libcurl's 16 KiB: fewer hand-overs through the pipe, the same bound on memory.
    curl_easy_setopt(handleOf(m_handle), CURLOPT_BUFFERSIZE, transferBufferSize);
    perform(context);
}

void FTPConnection::upload(const QString& path, std::optional<qint64> sizeInBytes, FTPBytePipe& pipe,
                           FTPCancellation& cancellation, const QStringList& commandsAfterwards)
{
    RequestContext context;
    context.cancellation = &cancellation;
    context.uploadPipe = &pipe;
    context.sockets = &m_controlSockets;
    applyCommonOptions(url(path, false).toUtf8(), context);
    auto* handle = handleOf(m_handle);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(handle, CURLOPT_READDATA, &context);
    // With a size, libcurl ends the upload once that many bytes went, even when more come (a file that grew):
    // the commands afterwards (a rename onto the user's name) must follow only the pipe's own end.
    if (sizeInBytes && commandsAfterwards.isEmpty())
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(*sizeInBytes));
    curl_slist* list = nullptr;
    for (const auto& command : commandsAfterwards)
        list = curl_slist_append(list, command.toUtf8().constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, curl_slist_free_all);
    if (list)
        curl_easy_setopt(handle, CURLOPT_POSTQUOTE, list);
    try {
        perform(context);
    } catch (...) {
        curl_easy_setopt(handle, CURLOPT_POSTQUOTE, nullptr);
        throw;
    }
    // The list is freed below: libcurl must not keep pointing at it.
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, nullptr);
}

void FTPConnection::appendNothing(const QString& path, FTPCancellation& cancellation)
{
    append(path, {}, cancellation);
}

void FTPConnection::append(const QString& path, const QByteArray& bytes, FTPCancellation& cancellation)
{
    FTPBytePipe source;
    if (!bytes.isEmpty())
        (void)source.write(bytes);
    source.finishWriting();
    RequestContext context;
    context.cancellation = &cancellation;
    context.uploadPipe = &source;
    applyCommonOptions(url(path, false).toUtf8(), context);
    auto* handle = handleOf(m_handle);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_APPEND, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(handle, CURLOPT_READDATA, &context);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
    perform(context);
}

std::optional<QString> FTPConnection::fetchCertificate()
{
    FTPCancellation cancellation;
    RequestContext context;
    context.cancellation = &cancellation;
    applyCommonOptions((baseURL() + QLatin1Char('/')).toUtf8(), context);
    auto* handle = handleOf(m_handle);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(handle, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
    // The login may well fail; the handshake has delivered the certificate by then.
    (void)curl_easy_perform(handle);
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CERTINFO, &info) != CURLE_OK || !info || info->num_of_certs < 1)
        return std::nullopt;
    for (auto* entry = info->certinfo[0]; entry; entry = entry->next) {
        const QByteArray text(entry->data);
        if (text.startsWith("Cert:"))
            return QString::fromUtf8(text.mid(5));
    }
    return std::nullopt;
}

std::optional<QString> FTPConnection::entryPath() const
{
    char* path = nullptr;
    if (curl_easy_getinfo(handleOf(m_handle), CURLINFO_FTP_ENTRY_PATH, &path) != CURLE_OK || !path)
        return std::nullopt;
    return QString::fromUtf8(path);
}

QString FTPClient::commandText(ListingCommand command)
{
    switch (command) {
    case ListingCommand::mlsd:
        return QStringLiteral("MLSD");
    case ListingCommand::listAll:
        return QStringLiteral("LIST -a");
    case ListingCommand::list:
        return QStringLiteral("LIST");
    }
    return {};
}

FTPClient::FTPClient(FTPDestination destination, std::optional<QString> password)
    : m_destination(std::move(destination)), m_password(std::move(password))
{}

FTPClient::~FTPClient() = default;

std::unique_ptr<FTPConnection> FTPClient::takeConnection()
{
    {
        std::unique_lock lock(m_poolMutex);
        if (!hasRoom())
            waitForRoom(lock, [this] { return hasRoom(); });
        ++m_busyConnections;
        if (!m_idleConnections.empty()) {
            auto connection = std::move(m_idleConnections.back());
            m_idleConnections.pop_back();
            return connection;
        }
    }
    try {
        return std::make_unique<FTPConnection>(m_destination, m_password);
    } catch (...) {
        std::lock_guard lock(m_poolMutex);
        --m_busyConnections;
        throw;
    }
}

bool FTPClient::hasRoom() const
{
    // An idle connection holds its place at the server already; data connections are what a busy one takes.
    const bool underConnectionLimit =
        !m_connectionLimit || m_busyConnections < *m_connectionLimit || !m_idleConnections.empty();
    return underConnectionLimit && (!m_dataLimit || m_busyConnections < *m_dataLimit);
}

void FTPClient::returnConnection(std::unique_ptr<FTPConnection> connection)
{
    std::unique_lock lock(m_poolMutex);
    --m_busyConnections;
    if (connection && int(m_idleConnections.size()) < maximumIdleConnections) {
        m_idleConnections.push_back(std::move(connection));
        connection = nullptr;
    }
    lock.unlock();
    m_poolChanged.notify_all();
    connection.reset();
}

void FTPClient::waitForRoom(std::unique_lock<std::mutex>& lock, const std::function<bool()>& roomMade)
{
    const auto token = CurrentCancellation::token();
    const auto registration = token.onCancel([this] {
        // Taking the lock orders the wake-up after the waiter's check.
        {
            std::lock_guard wake(m_poolMutex);
        }
        m_poolChanged.notify_all();
    });
    const auto stall = std::chrono::seconds(timeouts().stallSeconds);
    m_poolChanged.wait_for(lock, stall, [&] { return roomMade() || token.isCancelled(); });
}

bool FTPClient::makeRoomAfterRefusal()
{
    std::unique_ptr<FTPConnection> closed;
    std::unique_lock lock(m_poolMutex);
    if (!m_idleConnections.empty()) {
        // An idle connection holds a place at the server too: it goes, and the request takes its place.
        closed = std::move(m_idleConnections.front());
        m_idleConnections.erase(m_idleConnections.begin());
        return true;
    }
    if (m_busyConnections == 0)
        return false;
    m_connectionLimit = std::min(m_connectionLimit.value_or(m_busyConnections), m_busyConnections);
    const int limit = m_busyConnections;
    waitForRoom(lock, [&] { return !m_idleConnections.empty() || m_busyConnections < limit; });
    return true;
}

void FTPClient::lowerAfterRefusedData(int attempt)
{
    {
        std::lock_guard lock(m_poolMutex);
        const int lowered = std::max(minimumDataLimit, m_busyConnections);
        m_dataLimitCeiling = std::max(m_dataLimitCeiling, m_busyConnections + 1);
        m_dataLimit = std::min(m_dataLimit.value_or(lowered), lowered);
        m_dataSuccesses = 0;
    }
    // The first try again goes at once (the server picks another port); later ones after a pause that grows,
    // so that data connections the server is still closing go first. A cancelled job stops waiting at once
    // (the request then ends as cancelled).
    if (attempt < 2)
        return;
    const auto pause = std::chrono::milliseconds(std::min(1000, 25 << std::min(attempt - 2, 6)));
    const auto token = CurrentCancellation::token();
    std::unique_lock lock(m_poolMutex);
    const auto registration = token.onCancel([this] {
        {
            std::lock_guard wake(m_poolMutex);
        }
        m_poolChanged.notify_all();
    });
    m_poolChanged.wait_for(lock, pause, [&] { return token.isCancelled(); });
}

void FTPClient::noteDataSuccess()
{
    bool raised = false;
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_dataLimit || ++m_dataSuccesses < dataSuccessesToRaise)
            return;
        m_dataSuccesses = 0;
        *m_dataLimit += 1;
        if (*m_dataLimit >= m_dataLimitCeiling)
            m_dataLimit.reset();
        raised = true;
    }
    if (raised)
        m_poolChanged.notify_all();
}

std::optional<int> FTPClient::dataConnectionLimit() const
{
    std::lock_guard lock(m_poolMutex);
    return m_dataLimit;
}

bool FTPClient::isRefusedForTooManyConnections(const FTPRequestFailure& failure)
{
    const auto& reply = failure.reply();
    if (reply.code != 421 && reply.code != 530)
        return false;
    // Only the greeting and the login took place: nothing of the request itself was sent or done.
    for (const auto& line : reply.lines) {
        const auto code = line.left(3);
        if (code != u"220" && code != u"331" && code != u"421" && code != u"530")
            return false;
    }
    const auto message = reply.message().toLower();
    return message.contains(QStringLiteral("too many")) || message.contains(QStringLiteral("maximum number"));
}

bool FTPClient::isRefusedDataConnection(const FTPRequestFailure& failure, bool stalled)
{
    const auto& reply = failure.reply();
    if (failure.code() == CURLE_ABORTED_BY_CALLBACK || failure.code() == CURLE_WRITE_ERROR)
        return false;
    if (stalled)
        return true;
    const auto hasLine = [&](const char* code) {
        return std::any_of(reply.lines.begin(), reply.lines.end(),
                           [&](const QString& line) { return line.startsWith(QLatin1String(code)); });
    };
    // The login went through (in this request, or in an earlier one on a connection kept open): what failed
    // belongs to the request, not to the connection's set-up.
    if (hasLine("220") && !hasLine("230"))
        return false;
    const bool passiveNamed = hasLine("227") || hasLine("229");
    if (reply.isServerFailure() || reply.code == 425)
        return true;
    if (reply.code == 421)
        return passiveNamed;
    if (failure.code() == CURLE_COULDNT_CONNECT)
        return passiveNamed;
    // The session ended while the data connection was being set up (over TLS, vsftpd's "OOPS" can't be read
    // and it leaves the EPSV unanswered), or the data connection's TLS session ended in its handshake.
    const bool transferBegan = hasLine("150") || hasLine("125");
    switch (failure.code()) {
    case CURLE_SSL_CONNECT_ERROR:
        return true;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
        return !transferBegan;
    default:
        return false;
    }
}

std::optional<int> FTPClient::connectionLimit() const
{
    std::lock_guard lock(m_poolMutex);
    return m_connectionLimit;
}

int FTPClient::idleConnectionCount() const
{
    std::lock_guard lock(m_poolMutex);
    return int(m_idleConnections.size());
}

std::optional<FTPClient::ListingCommand> FTPClient::listingCommand() const
{
    std::lock_guard lock(m_listingMutex);
    return m_listingCommand;
}

void FTPClient::setListingCommand(ListingCommand command)
{
    std::lock_guard lock(m_listingMutex);
    m_listingCommand = command;
}

void FTPClient::setTimeouts(const FTPTimeouts& timeouts)
{
    std::lock_guard lock(m_listingMutex);
    m_timeouts = timeouts;
}

FTPTimeouts FTPClient::timeouts() const
{
    std::lock_guard lock(m_listingMutex);
    return m_timeouts;
}

void FTPClient::run(const std::function<void(FTPConnection&, FTPCancellation&)>& body)
{
    int dataRefusals = 0;
    for (;;) {
        auto connection = takeConnection();
        connection->setTimeouts(timeouts());
        FTPCancellation cancellation;
        std::exception_ptr error;
        bool refused = false;
        bool dataRefused = false;
        {
            const auto registration =
                CurrentCancellation::token().onCancel([&cancellation] { cancellation.isSet.store(true); });
            // Blocking libcurl work runs on a thread of its own, never on the shared pool, so callbacks that
            // wait on a pipe cannot starve it.
            std::thread request([&] {
                pthread_setname_np(pthread_self(), "ftp-req");
                try {
                    body(*connection, cancellation);
                } catch (const FTPRequestFailure& failure) {
                    refused = isRefusedForTooManyConnections(failure);
                    dataRefused =
                        !refused &&
                        isRefusedDataConnection(failure, connection->lastRequest().stalledInSetUp) &&
                        connection->lastRequest().usesDataConnection && !connection->lastRequest().movedData;
                    error = std::current_exception();
                } catch (...) {
                    error = std::current_exception();
                }
            });
            request.join();
        }
        const bool usedData = connection->lastRequest().usesDataConnection;
        // A refused connection holds no place at the server and is not kept; nor is one whose data connection
        // failed (vsftpd ends such a session).
        if (refused || dataRefused)
            connection.reset();
        returnConnection(std::move(connection));
        if (cancellation.isSet.load())
            throw CancellationError();
        if (refused && makeRoomAfterRefusal())
            continue;
        if (!error && usedData)
            noteDataSuccess();
        if (dataRefused && ++dataRefusals < dataConnectionAttempts) {
            lowerAfterRefusedData(dataRefusals);
            if (CurrentCancellation::token().isCancelled())
                throw CancellationError();
            continue;
        }
        if (error)
            std::rethrow_exception(error);
        return;
    }
}

} // namespace Pallesk
