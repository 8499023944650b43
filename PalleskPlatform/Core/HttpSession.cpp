#include "HttpSession.h"

#include "CurlSetup.h"
#include "Defaults.h"
#include "HttpError.h"
#include "HttpTransferState.h"

#include <QJsonObject>

#include <array>
#include <mutex>

namespace Pallesk {

namespace {

constexpr long receiveBufferSize = 256 * 1024;
constexpr long maximumRedirections = 10;
// The folder of the system's certificate authorities, kept when a trusted file of the settings is added.
constexpr const char* systemAuthorities = "/etc/ssl/certs";

QString originOf(const QUrl& url)
{
    QString origin = url.scheme().toLower() + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower();
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

QByteArray authorityOf(const QUrl& url)
{
    QByteArray authority = url.host(QUrl::FullyEncoded).toUtf8();
    if (url.host().contains(QLatin1Char(':')))
        authority = '[' + authority + ']';
    if (url.port() != -1)
        authority += ':' + QByteArray::number(url.port());
    return authority;
}

bool hasHeader(const QList<HttpHeader>& headers, QByteArrayView name)
{
    for (const auto& header : headers) {
        if (header.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A body of a known size below 1 MiB goes without "Expect: 100-continue" (which libcurl adds to every PUT and
// POST body over 1 KiB): waiting for the server's 100 costs a round trip per small file, and what a refusal
// before the body saves is no more than the body. Not with a login to negotiate: there the 401 must come
// before the body, which a streamed body could not send again.
bool sendsSmallBody(const HttpTransfer::State& state)
{
    constexpr qint64 expectThreshold = 1024 * 1024;
    const auto& request = state.request;
    const auto size = request.body ? std::optional<qint64>(request.body->size()) : request.bodySize;
    return size && *size < expectThreshold && !request.credential && !hasHeader(request.headers, "Expect");
}

// A whole body below libcurl's limit for sending it in the same write as the request's head, where nothing
// may need it again on its own: small files then cost the server one read instead of two, and the client one
// write. Not with a login to negotiate or redirections to follow, which keep the body read as it is sent.
bool goesWithHead(const HttpTransfer::State& state)
{
    constexpr qint64 headWriteLimit = 64 * 1024;
    const auto& request = state.request;
    return request.body && request.body->size() < headWriteLimit && !request.credential &&
           !request.followsRedirects && !hasHeader(request.headers, "Expect");
}

} // namespace

// What the requests of one session share: connections, name lookups, TLS sessions, cookies and the multi
// handles no transfer uses now.
struct HttpSession::Shared {
    Shared()
    {
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        for (const auto data :
             {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_COOKIE})
            curl_share_setopt(share, CURLSHOPT_SHARE, data);
    }
    ~Shared() { curl_share_cleanup(share); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Shared*>(user)->mutexes.at(size_t(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Shared*>(user)->mutexes.at(size_t(data)).unlock();
    }

    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes;
    CurlMultiPool multis;
};

HttpSession::HttpSession() : HttpSession(Options()) {}

HttpSession::HttpSession(Options options) : m_options(std::move(options))
{
    CurlSetup::initialise();
    m_shared = std::make_shared<Shared>();
}

HttpSession::~HttpSession() = default;

std::unique_ptr<HttpTransfer> HttpSession::start(const HttpRequest& request)
{
    CurlSetup::initialise();
    const auto scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        request.url.host().isEmpty())
        throw HttpError(HttpError::Kind::invalidAddress, request.url.host());

    auto state = std::make_unique<HttpTransfer::State>();
    state->keepsSessionAlive = m_shared;
    state->request = request;
    state->host = request.url.host();

    // Tests send the requests of an origin elsewhere; the request still names its own host.
    QUrl target = request.url;
    auto& defaults = Defaults::standard();
    if (const auto overrides = defaults.dictionary(addressOverridesKey)) {
        const auto replacement = overrides->value(originOf(request.url)).toString();
        if (!replacement.isEmpty()) {
            const QUrl origin(replacement);
            target.setScheme(origin.scheme());
            target.setHost(origin.host());
            target.setPort(origin.port());
            if (!hasHeader(state->request.headers, "Host"))
                state->request.headers.prepend({"Host", authorityOf(request.url)});
        }
    }

    state->multiPool = &m_shared->multis;
    state->multi = m_shared->multis.take();
    state->easy = curl_easy_init();
    if (!state->multi || !state->easy)
        throw HttpError(HttpError::Kind::transferFailed, state->host);
    CURL* easy = state->easy;
    CurlSetup::applyCommonOptions(easy, "http,https", &state->cancellation);
    curl_easy_setopt(easy, CURLOPT_SHARE, m_shared->share);
    curl_easy_setopt(easy, CURLOPT_URL, target.toEncoded(QUrl::FullyEncoded).constData());
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followsRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maximumRedirections);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     long(std::chrono::milliseconds(m_options.connectTimeout).count()));
    // The idle time-out: less than a byte a second for that long. No total time-out.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max<qint64>(request.idleTimeout.count(), 1)));
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, receiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m_options.userAgent.constData());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HttpTransfer::State::headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, state.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, HttpTransfer::State::writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
    if (m_options.keepsCookies)
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // the cookie engine, in memory only
    if (const auto authority = defaults.string(trustedCertificateKey); authority && !authority->isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, authority->toLocal8Bit().constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, systemAuthorities);
    }
    if (request.credential) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, request.credential->user.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, request.credential->password.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM));
    }

    const QByteArray method = request.method.toUpper();
    const bool streams = request.bodySource || request.pushesBody;
    if (!request.body && !streams && (method == "PUT" || method == "POST"))
        state->request.body = QByteArray(); // sent as an empty body, with its length of 0
    state->bodyGoesWithHead = goesWithHead(*state);
    if (state->bodyGoesWithHead) {
        // libcurl's form for a body it holds: sent in the write of the head when it is this small.
        const QByteArray& body = *state->request.body;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        // No type of libcurl's own for a form: the request's, or none, as for any other body.
        if (!hasHeader(request.headers, "Content-Type"))
            state->headerList = curl_slist_append(state->headerList, "Content-Type:");
    } else if (state->request.body || streams) {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, HttpTransfer::State::readCallback);
        curl_easy_setopt(easy, CURLOPT_READDATA, state.get());
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, HttpTransfer::State::seekCallback);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, state.get());
        const auto size =
            state->request.body ? std::optional<qint64>(state->request.body->size()) : request.bodySize;
        if (size)
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(*size));
        if (method != "PUT")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    for (const auto& header : state->request.headers) {
        // libcurl's form of a header without a value is "Name;".
        const QByteArray line =
            header.value.isEmpty() ? header.name + ';' : header.name + ": " + header.value;
        state->headerList = curl_slist_append(state->headerList, line.constData());
    }
    if (sendsSmallBody(*state))
        state->headerList = curl_slist_append(state->headerList, "Expect:"); // libcurl's form to send none
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state->headerList);

    curl_multi_add_handle(state->multi, easy);
    return std::unique_ptr<HttpTransfer>(new HttpTransfer(std::move(state)));
}

HttpResponse HttpSession::send(const HttpRequest& request, qint64 maximumBodySize)
{
    Q_ASSERT_X(!request.pushesBody, "HttpSession::send", "a pushed body needs start() and write()");
    auto transfer = start(request);
    HttpResponse response;
    static_cast<HttpResponseHead&>(response) = transfer->head();
    while (auto piece = transfer->next()) {
        if (response.body.size() + piece->size() > maximumBodySize)
            throw HttpError(HttpError::Kind::answerTooLarge, request.url.host());
        response.body.append(*piece);
    }
    return response;
}

} // namespace Pallesk
