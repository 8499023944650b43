#pragma once

#include "TestServer.h"
#include "WebDAVFileSystemProvider.h"

namespace Pallesk::Testing {

// The apache2 of this test executable (one per test process) and connections to its realms.
TestServer& webDAVServer();

enum class WebDAVRealm {
    basicOverHttps, // /basic/ on the TLS port, the test CA trusted through the settings
    digestOverHttp, // /digest/ on the plain port
    anonymous,      // / on the plain port, no login
};

[[nodiscard]] QString webDAVAddress(const TestServer& server, WebDAVRealm realm, const QString& path = {});
[[nodiscard]] std::shared_ptr<WebDAVFileSystemProvider>
connectWebDAV(const TestServer& server, WebDAVRealm realm, const QString& path = {},
              const QString& password = QString::fromUtf8(passwordAccount.password));
// rclone's WebDAV server of this test process (TestSupport/servers/rclone-webdav.sh), a second implementation
// of the server side, started on first use, and a connection to it over https as palleskpw.
TestServer& rcloneWebDAVServer();
[[nodiscard]] std::shared_ptr<WebDAVFileSystemProvider> connectRcloneWebDAV();
// Trusts the server's test CA for https requests of this process.
void trustTestAuthority(const TestServer& server);

// The server's file at a path below its DAV folder, read directly; none when absent.
[[nodiscard]] std::optional<QByteArray> servedFile(const TestServer& server, const QString& path);

} // namespace Pallesk::Testing
