#pragma once

// The insides of an HttpTransfer, shared by HttpTransfer.cpp (driving) and HttpSession.cpp (set-up).

#include "CurlMultiPool.h"
#include "CurlSetup.h"
#include "HttpTransfer.h"

#include <curl/curl.h>

#include <exception>

namespace Pallesk {

struct HttpTransfer::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    std::shared_ptr<const void> keepsSessionAlive;
    HttpRequest request;
    QString host;
    // The multi handle comes from the session's pool and goes back to it.
    CurlMultiPool* multiPool = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    CurlSetup::CancellationFlag cancellation;

    // The answer; answerStarted once its status line came (an interim 1xx one does not count).
    bool answerStarted = false;
    QList<HttpHeader> headerBlock;
    HttpResponseHead head;
    bool headIsFinal = false;
    bool sawBody = false;
    QByteArray received;
    bool receivePaused = false;

    // The body going out: a small whole one in the write of the request's head (libcurl counts what it
    // sent), any other through readCallback.
    bool bodyGoesWithHead = false;
    qint64 bodyOffset = 0;
    qint64 bytesTaken = 0;
    QByteArray pushed;
    qsizetype pushedOffset = 0;
    bool pushFinished = false;
    bool sendPaused = false;
    std::exception_ptr sourceError;

    bool done = false;
    bool cancelled = false;
    CURLcode result = CURLE_OK;

    static size_t headerCallback(char* data, size_t size, size_t count, void* user);
    static size_t writeCallback(char* data, size_t size, size_t count, void* user);
    static size_t readCallback(char* buffer, size_t size, size_t count, void* user);
    static int seekCallback(void* user, curl_off_t offset, int origin);
};

} // namespace Pallesk
