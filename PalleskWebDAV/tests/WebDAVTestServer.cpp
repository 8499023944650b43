/*
 * Hands tests two real WebDAV servers, apache2 from the registered test environment and rclone
 * started on demand, and opens provider connections to them on the loopback address. A connection
 * takes up to three steps: trust the server's CA when the address is https, parse address and user
 * into a destination, then connect with the password. An address that doesn't parse throws instead
 * of giving a null provider.
 */
#include "WebDAVTestServer.h"

#include "Defaults.h"
#include "HttpSession.h"

#include <QFile>

namespace Pallesk::Testing {

namespace {
const auto* environment = addTestServerEnvironment(QStringLiteral("apache2"));
} // namespace

TestServer& webDAVServer()
{
    return environment->server();
}

QString webDAVAddress(const TestServer& server, WebDAVRealm realm, const QString& path)
{
    // The path goes in after the port, so percent escapes in it, such as %20, aren't taken for
    // place markers. It needs no leading slash: a/b becomes /basic/a/b.
    switch (realm) {
    case WebDAVRealm::basicOverHttps:
        return QStringLiteral("https://127.0.0.1:%1/basic/%2").arg(server.port(1)).arg(path);
    case WebDAVRealm::digestOverHttp:
        return QStringLiteral("http://127.0.0.1:%1/digest/%2").arg(server.port(0)).arg(path);
    case WebDAVRealm::anonymous:
        break;
    }
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port(0)).arg(path);
}

void trustTestAuthority(const TestServer& server)
{
    // The setting holds one path, so the server trusted last replaces an earlier one.
    Defaults::standard().setString(HttpSession::trustedCertificateKey,
                                   server.filePath(QStringLiteral("tls/ca.pem")));
}

std::shared_ptr<WebDAVFileSystemProvider> connectWebDAV(const TestServer& server, WebDAVRealm realm,
                                                        const QString& path, const QString& password)
{
    if (realm == WebDAVRealm::basicOverHttps)
        trustTestAuthority(server);
    const auto user = realm == WebDAVRealm::anonymous
                          ? std::nullopt
                          : std::optional<QString>(QString::fromUtf8(passwordAccount.name));
    const auto destination = WebDAVDestination::parse(webDAVAddress(server, realm, path), user);
    if (!destination)
        throw std::runtime_error("unparsable test address");
    return WebDAVFileSystemProvider::connect(*destination, password);
}

TestServer& rcloneWebDAVServer()
{
    // Started once, by the first call, and shared by every later one.
    static const auto server = TestServer::start(QStringLiteral("rclone-webdav"));
    return *server;
}

std::shared_ptr<WebDAVFileSystemProvider> connectRcloneWebDAV()
{
    const auto& server = rcloneWebDAVServer();
    trustTestAuthority(server);
    const auto destination = WebDAVDestination::parse(
        QStringLiteral("https://127.0.0.1:%1/").arg(server.port()), QString::fromUtf8(passwordAccount.name));
    if (!destination)
        throw std::runtime_error("unparsable test address");
    return WebDAVFileSystemProvider::connect(*destination, QString::fromUtf8(passwordAccount.password));
}

std::optional<QByteArray> servedFile(const TestServer& server, const QString& path)
{
    // An empty file gives an empty array, not nullopt.
    QFile file(server.filePath(QStringLiteral("dav/") + path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace Pallesk::Testing
