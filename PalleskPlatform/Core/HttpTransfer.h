#pragma once

#include "HttpResponse.h"
#include "PullStream.h"

#include <memory>

namespace Pallesk {

class HttpSession;

// One request under way, driven on the thread that calls it (no thread of its own): head() waits for the
// answer's status and headers, next() hands out the body in pieces as they arrive (a pull stream), so no body
// is ever held whole; a request that pushes its body gets it through write() and finishBody(). A reader that
// falls behind holds the transfer (at most about 1 MiB waits in memory). Every blocking call gives up with
// CancellationError when the calling job is cancelled or cancel() is called, at once; failures are HttpError.
class HttpTransfer final : public PullStream<QByteArray> {
public:
    ~HttpTransfer() override;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // The answer's status and headers. For a pushed body, call it after finishBody() (or after write() said
    // the server answered early).
    const HttpResponseHead& head();

    // The next piece of the body; nullopt after its end.
    std::optional<QByteArray> next() override;

    // Pushed bodies: hands bytes to the request and waits until they are taken. Answers false when the
    // request ended before taking them all, because the server answered early (see head()).
    bool write(const QByteArray& bytes);
    // Pushed bodies: the body is complete.
    void finishBody();

    // The body bytes that went out in the request that gave the answer (the count starts again when the
    // request is sent once more after a login challenge); less than was written when the server answered
    // early.
    [[nodiscard]] qint64 bodyBytesSent() const;

    // Ends the transfer at once; callable from any thread while another one waits in this transfer.
    void cancel();

    // The insides (HttpTransferState.h), made by HttpSession.
    struct State;

private:
    friend class HttpSession;
    explicit HttpTransfer(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace Pallesk
