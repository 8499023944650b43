#pragma once

#include "HttpResponse.h"
#include "HttpTransfer.h"
#include "WebDAVClient.h"

#include <memory>

namespace Pallesk {

// One PUT whose body is pushed while it is sent, driven on the writer's thread: write() waits until the
// connection took the bytes (at most about 1 MiB waits in memory), so memory stays flat whatever the size.
// A Digest or NTLM login is settled before the body moves (the HTTP client sends the body only once).
class WebDAVUpload {
public:
    WebDAVUpload(WebDAVClientPtr client, const HttpRequest& request);

    // False when the server answered before taking every byte (see response()).
    bool write(const QByteArray& bytes);
    // Ends the body and waits for the whole answer.
    [[nodiscard]] HttpResponse finish();
    // The answer of a server that stopped taking the body.
    [[nodiscard]] HttpResponse response();
    // Body bytes handed to write() so far, and those the server took in the answered request.
    [[nodiscard]] qint64 bytesWritten() const { return m_written; }
    [[nodiscard]] qint64 bytesSent() const { return m_transfer->bodyBytesSent(); }
    void cancel();

private:
    WebDAVClientPtr m_client;
    std::unique_ptr<HttpTransfer> m_transfer;
    qint64 m_written = 0;
};

} // namespace Pallesk
