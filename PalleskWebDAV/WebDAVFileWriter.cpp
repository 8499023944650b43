#include "WebDAVFileWriter.h"

#include "CancellationToken.h"
#include "WebDAVError.h"
#include "WebDAVMultistatusParser.h"

#include <QMimeDatabase>

#include <thread>

namespace Pallesk {

namespace {
constexpr int deleteAttempts = 5;
constexpr std::chrono::milliseconds deletePause{300};
// A healthy server answers a DELETE at once; one that stopped must not hold the failed upload for minutes.
constexpr std::chrono::seconds deleteIdleTimeout{5};
} // namespace

WebDAVFileWriter::WebDAVFileWriter(WebDAVClientPtr client, QString path, std::optional<qint64> expectedSize)
    : m_client(std::move(client)), m_path(std::move(path)), m_expectedSize(expectedSize)
{}

WebDAVFileWriter::~WebDAVFileWriter()
{
    if (!m_ended)
        cancel();
}

QString WebDAVFileWriter::contentTypeOf(const QString& path)
{
    static const QMimeDatabase database;
    const auto type =
        database.mimeTypeForFile(path.section(QLatin1Char('/'), -1), QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

bool WebDAVFileWriter::pathExists()
{
    auto request =
        m_client->makeRequest("PROPFIND", m_client->url(m_path, false),
                              {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}});
    request.body = propfindBody("<d:resourcetype/>");
    // Anything but a plain "not there" counts as existing, so that cancelling never deletes what was there.
    return m_client->statusOf(request) != 404;
}

WebDAVUpload& WebDAVFileWriter::startUpload()
{
    if (m_upload)
        return *m_upload;
    m_existedBefore = pathExists();
    QList<HttpHeader> headers{{"Content-Type", contentTypeOf(m_path).toUtf8()}};
    auto request = m_client->makeRequest("PUT", m_client->url(m_path, false), headers);
    request.bodySize = m_expectedSize;
    m_upload = std::make_unique<WebDAVUpload>(m_client, request);
    return *m_upload;
}

void WebDAVFileWriter::throwUploadFailure()
{
    const auto response = m_upload->response();
    m_client->throwForStatus(response.statusCode, m_path);
    throw WebDAVError::uploadIncomplete();
}

void WebDAVFileWriter::write(const QByteArray& chunk)
{
    if (!startUpload().write(chunk))
        throwUploadFailure();
}

void WebDAVFileWriter::finish()
{
    auto& upload = startUpload();
    const auto response = upload.finish();
    m_client->throwForStatus(response.statusCode, m_path);
    if (upload.bytesSent() != upload.bytesWritten())
        throw WebDAVError::uploadIncomplete();
    m_ended = true;
}

void WebDAVFileWriter::cancel() noexcept
{
    m_ended = true;
    if (!m_upload)
        return;
    m_upload->cancel();
    m_upload.reset();
    if (!m_existedBefore)
        deletePartialFile();
}

void WebDAVFileWriter::deletePartialFile() noexcept
{
    // Runs also when the job that wrote was cancelled: the clean-up must not be cancelled with it.
    CurrentCancellation::Scope uncancelled{CancellationToken()};
    // A server still busy with the aborted PUT may answer with the file first: ask again until it is gone.
    // A server that does not answer at all is not asked again.
    for (int attempt = 0; attempt < deleteAttempts; ++attempt) {
        try {
            auto request = m_client->makeRequest("DELETE", m_client->url(m_path, false));
            request.idleTimeout = std::min(request.idleTimeout, deleteIdleTimeout);
            if (m_client->statusOf(request) == 404)
                return;
        } catch (...) {
            return;
        }
        std::this_thread::sleep_for(deletePause);
    }
}

} // namespace Pallesk
