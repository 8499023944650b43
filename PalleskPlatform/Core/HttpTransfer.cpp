/*
 * Runs one libcurl transfer on the calling thread and hands out its answer in pieces. head(),
 * next() and write() each give drive() a condition; it runs the multi handle until that holds or
 * the transfer ends, while libcurl's callbacks fill and drain the buffers in State. A callback
 * pauses its direction when its buffer is full or empty, and next(), write() or finishBody() lifts
 * the pause. The buffers have no lock, so one thread at a time may use a transfer, except for
 * cancel(). A pushed body goes through write(), then finishBody(), before the answer is read to
 * its end.
 */
#include "HttpTransfer.h"

#include "CancellationToken.h"
#include "HttpError.h"
#include "HttpTransferState.h"

#include <cstring>
#include <functional>

namespace Pallesk {

namespace {

// A reader that falls behind pauses the transfer once this much waits for it.
constexpr qsizetype receivedLimit = 1024 * 1024;

// Sorts libcurl's codes into the kinds of HttpError. Only the send, receive and empty-answer codes
// can be retryable: a reset before the status line is, the same reset after "HTTP/1.1 200" isn't,
// and a time-out never is.
HttpError failureOf(CURLcode code, const QString& host, bool answerStarted)
{
    using Kind = HttpError::Kind;
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError(Kind::invalidAddress, host, code);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return HttpError(Kind::connectionFailed, host, code);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError(Kind::timedOut, host, code);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpError(Kind::secureConnectionFailed, host, code);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // Reset or closed by the server before the answer began: the server may not have taken the request.
        return HttpError(Kind::transferFailed, host, code, !answerStarted);
    default:
        return HttpError(Kind::transferFailed, host, code);
    }
}

} // namespace

HttpTransfer::State::~State()
{
    // The easy handle leaves the multi handle before either is released, so the pool gets back a
    // handle without a transfer. The header list goes last because libcurl uses it without copying
    // it.
    if (multi && easy)
        curl_multi_remove_handle(multi, easy);
    if (easy)
        curl_easy_cleanup(easy);
    if (multiPool)
        multiPool->giveBack(multi);
    else if (multi)
        curl_multi_cleanup(multi);
    if (headerList)
        curl_slist_free_all(headerList);
}

size_t HttpTransfer::State::headerCallback(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<State*>(user);
    const size_t length = size * count;
    QByteArray line(data, qsizetype(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // An interim answer (100 Continue) is no part of the answer itself.
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2 || !words[1].startsWith('1'))
            state->answerStarted = true;
        // Every answer starts a new block: interim answers, refused logins and followed redirections.
        state->headerBlock.clear();
    } else if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
        // A folded line continues the value before it: "a: b" followed by a line with a tab and
        // "c" gives "b c".
        if (!state->headerBlock.isEmpty())
            state->headerBlock.last().value += ' ' + line.trimmed();
    } else if (const auto colon = line.indexOf(':'); colon > 0) {
        state->headerBlock.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return length;
}

size_t HttpTransfer::State::writeCallback(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<State*>(user);
    // The limit is tested before the piece is added, so the buffer may pass it by one piece. A
    // refused piece must not be stored: libcurl delivers it again after the pause.
    if (state->received.size() >= receivedLimit) {
        state->receivePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    state->sawBody = true;
    const size_t bytes = size * count;
    state->received.append(data, qsizetype(bytes));
    return bytes;
}

size_t HttpTransfer::State::readCallback(char* buffer, size_t size, size_t count, void* user)
{
    auto* state = static_cast<State*>(user);
    const size_t capacity = size * count;
    const qint64 room = qint64(capacity);
    qint64 taken = 0;
    if (state->request.body) {
        const auto& body = *state->request.body;
        // A body of 100000 bytes read with room for 65536 gives 65536, then 34464, then 0, which
        // tells libcurl that the body is over.
        taken = std::min<qint64>(room, body.size() - state->bodyOffset);
        std::memcpy(buffer, body.constData() + state->bodyOffset, size_t(taken));
        state->bodyOffset += taken;
    } else if (state->request.bodySource) {
        try {
            taken = state->request.bodySource->read(buffer, room);
        } catch (...) {
            // An exception must not pass through libcurl's C code, so it is kept here and drive()
            // throws it again.
            state->sourceError = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
    } else if (state->pushedOffset < state->pushed.size()) {
        taken = std::min<qint64>(room, state->pushed.size() - state->pushedOffset);
        std::memcpy(buffer, state->pushed.constData() + state->pushedOffset, size_t(taken));
        state->pushedOffset += qsizetype(taken);
    } else if (!state->pushFinished) {
        // Answering 0 here would end the body early; the pause holds it open until write() or
        // finishBody().
        state->sendPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    state->bytesTaken += taken;
    return size_t(taken);
}

int HttpTransfer::State::seekCallback(void* user, curl_off_t offset, int origin)
{
    // libcurl rewinds a body it must send again (an authentication exchange): only to its start.
    auto* state = static_cast<State*>(user);
    if (offset != 0 || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    if (state->request.body) {
        state->bodyOffset = 0;
    } else if (state->request.bodySource) {
        if (!state->request.bodySource->rewind())
            return CURL_SEEKFUNC_CANTSEEK;
    } else if (state->bytesTaken > 0) {
        // Pushed pieces aren't kept after write(), so such a body can only start again while
        // nothing of it was taken.
        return CURL_SEEKFUNC_CANTSEEK;
    }
    state->bytesTaken = 0;
    return CURL_SEEKFUNC_OK;
}

namespace {

void updatePause(HttpTransfer::State& state)
{
    // Each call sets both directions, so both flags go in, or resuming one would resume the other.
    // Callers clear their flag first, because libcurl may run a callback inside this call that
    // sets it again.
    curl_easy_pause(state.easy,
                    (state.receivePaused ? CURLPAUSE_RECV : 0) | (state.sendPaused ? CURLPAUSE_SEND : 0));
}

void finishHead(HttpTransfer::State& state)
{
    // The head is copied once, at the first body byte or at the end, so the reference head()
    // returns doesn't change under its caller.
    if (state.headIsFinal)
        return;
    state.headIsFinal = true;
    long status = 0;
    curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    state.head.statusCode = int(status);
    state.head.headers = state.headerBlock;
    char* effective = nullptr;
    curl_easy_getinfo(state.easy, CURLINFO_EFFECTIVE_URL, &effective);
    state.head.url = effective ? QUrl::fromEncoded(effective) : state.request.url;
}

[[noreturn]] void abortAndThrowCancellation(HttpTransfer::State& state)
{
    if (!state.done)
        curl_multi_remove_handle(state.multi, state.easy);
    state.done = true;
    // Makes each later drive() throw at once instead of touching the removed handle.
    state.cancelled = true;
    throw CancellationError();
}

// Runs the transfer on this thread until ready() holds or it ends; throws its failure.
void drive(HttpTransfer::State& state, const std::function<bool()>& ready)
{
    if (state.cancelled)
        throw CancellationError();
    auto registration = CurrentCancellation::token().onCancel([&state] {
        state.cancellation.isSet.store(true);
        curl_multi_wakeup(state.multi);
    });
    while (!state.done && !ready()) {
        if (state.cancellation.isSet.load())
            abortAndThrowCancellation(state);
        int running = 0;
        curl_multi_perform(state.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(state.multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == state.easy) {
                state.done = true;
                state.result = message->data.result;
            }
        }
        // Tested again before the poll, which could otherwise wait up to a second although the
        // caller's data is there.
        if (state.done || ready())
            break;
        curl_multi_poll(state.multi, nullptr, 0, 1000, nullptr);
    }
    registration.reset();
    // A cancellation that comes after the transfer ended by itself doesn't discard its result.
    if (state.cancellation.isSet.load() && (!state.done || state.result == CURLE_ABORTED_BY_CALLBACK))
        abortAndThrowCancellation(state);
    if (state.sawBody || state.done)
        finishHead(state);
    if (state.done && state.result != CURLE_OK) {
        // The body source's own exception says more than libcurl's code, which only tells that a
        // callback aborted.
        if (state.sourceError)
            std::rethrow_exception(state.sourceError);
        throw failureOf(state.result, state.host, state.answerStarted);
    }
}

} // namespace

HttpTransfer::HttpTransfer(std::unique_ptr<State> state) : m_state(std::move(state)) {}

HttpTransfer::~HttpTransfer() = default;

const HttpResponseHead& HttpTransfer::head()
{
    auto& state = *m_state;
    // An answer without a body never sets sawBody; the drive then runs to the end of the transfer.
    drive(state, [&state] { return state.sawBody; });
    return state.head;
}

std::optional<QByteArray> HttpTransfer::next()
{
    auto& state = *m_state;
    if (state.received.isEmpty() && !state.done) {
        if (state.receivePaused) {
            state.receivePaused = false;
            updatePause(state);
        }
        drive(state, [&state] { return !state.received.isEmpty(); });
    } else if (state.done) {
        // The failure goes before bytes still waiting in the buffer, so those aren't handed out.
        drive(state, [] { return true; }); // throws a failure that ended the transfer
    }
    if (state.received.isEmpty())
        return std::nullopt;
    return std::exchange(state.received, QByteArray());
}

bool HttpTransfer::write(const QByteArray& bytes)
{
    auto& state = *m_state;
    // The bytes are in place before the pause is lifted, since libcurl may ask for them at once.
    state.pushed = bytes;
    state.pushedOffset = 0;
    if (state.sendPaused) {
        state.sendPaused = false;
        updatePause(state);
    }
    drive(state, [&state] { return state.pushedOffset >= state.pushed.size(); });
    // False means that the transfer ended without a failure before taking all the bytes, as when
    // the server answers early.
    const bool taken = state.pushedOffset >= state.pushed.size();
    state.pushed.clear();
    state.pushedOffset = 0;
    return taken;
}

void HttpTransfer::finishBody()
{
    auto& state = *m_state;
    // This doesn't drive the transfer: readCallback() sees the flag when the buffer is empty and
    // answers 0, so head() or next() must follow.
    state.pushFinished = true;
    if (state.sendPaused && !state.done) {
        state.sendPaused = false;
        updatePause(state);
    }
}

qint64 HttpTransfer::bodyBytesSent() const
{
    // libcurl's own upload count holds the chunk framing of a body of unknown size: count the body itself.
    if (m_state->bodyGoesWithHead) {
        // A body sent with the head never passes through readCallback(), so bytesTaken would stay
        // 0.
        curl_off_t sent = 0;
        curl_easy_getinfo(m_state->easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        return qint64(sent);
    }
    return m_state->bytesTaken;
}

void HttpTransfer::cancel()
{
    // Only sets the flag and wakes the poll, which libcurl allows from another thread; the
    // CancellationError is thrown on the thread that drives.
    m_state->cancellation.isSet.store(true);
    curl_multi_wakeup(m_state->multi);
}

} // namespace Pallesk
