#pragma once

#include "FileWriter.h"
#include "WebDAVClient.h"
#include "WebDAVUpload.h"

#include <optional>

namespace Pallesk {

// A file written to a WebDAV server as one streamed PUT, started by the first write (or by finish for an
// empty file). finish() succeeds only when the server took exactly the bytes written and answered 2xx.
// cancel() (or destruction without finish) stops the PUT; a file that did not exist before is then
// deleted again, while one being replaced is left to the server, which keeps the old body until a new one
// is whole. Every request gives up after the client's idle time; the clean-up DELETE after at most 5 s, and
// it is not repeated once the server failed to answer, so an upload to a server that stopped ends soon
// after the idle time.
class WebDAVFileWriter final : public FileWriter {
public:
    WebDAVFileWriter(WebDAVClientPtr client, QString path, std::optional<qint64> expectedSize);
    ~WebDAVFileWriter() override;

    void write(const QByteArray& chunk) override;
    void finish() override;
    void cancel() noexcept override;

    // The MIME type of the path's extension, else "application/octet-stream".
    [[nodiscard]] static QString contentTypeOf(const QString& path);

private:
    WebDAVUpload& startUpload();
    [[noreturn]] void throwUploadFailure();
    bool pathExists();
    void deletePartialFile() noexcept;

    WebDAVClientPtr m_client;
    QString m_path;
    std::optional<qint64> m_expectedSize;
    std::unique_ptr<WebDAVUpload> m_upload;
    bool m_existedBefore = true;
    bool m_ended = false;
};

} // namespace Pallesk
