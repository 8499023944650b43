#include "WebDAVUpload.h"

namespace Pallesk {

namespace {
constexpr qint64 maximumAnswerSize = 1024 * 1024;
}

WebDAVUpload::WebDAVUpload(WebDAVClientPtr client, const HttpRequest& request) : m_client(std::move(client))
{
    HttpRequest pushed = request;
    pushed.pushesBody = true;
    m_transfer = m_client->start(pushed);
}

bool WebDAVUpload::write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return true;
    const bool taken = m_transfer->write(bytes);
    if (taken)
        m_written += bytes.size();
    return taken;
}

HttpResponse WebDAVUpload::finish()
{
    m_transfer->finishBody();
    return response();
}

HttpResponse WebDAVUpload::response()
{
    HttpResponse response;
    static_cast<HttpResponseHead&>(response) = m_transfer->head();
    while (auto piece = m_transfer->next()) {
        if (response.body.size() < maximumAnswerSize)
            response.body.append(*piece);
    }
    return response;
}

void WebDAVUpload::cancel()
{
    m_transfer->cancel();
}

} // namespace Pallesk
