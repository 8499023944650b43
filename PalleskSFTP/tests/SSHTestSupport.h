#pragma once

#include "SFTPFileSystemProvider.h"
#include "SSHAskpassServer.h"
#include "SSHDestination.h"
#include "TestServer.h"

#include <QString>

#include <memory>

namespace Pallesk::Testing {

// The sshd of this test process, started once, with a private home (the program's known-hosts file lives
// there) and no agent.
TestServer& sshServer();

// The key account with the key that needs no passphrase.
[[nodiscard]] SSHDestination keyDestination();
// The password account, without a key.
[[nodiscard]] SSHDestination passwordDestination();
// Ends every session of the test sshd at once (SIGKILL to the listener's descendants), as a restart of the
// server does, and leaves its listener accepting new connections.
void dropServerSessions();
// Writes the server's host key into the program's own known-hosts file.
void trustTestServer();
// A provider connected as the key account (the host trusted first).
[[nodiscard]] std::shared_ptr<SFTPFileSystemProvider> connectAsKeyAccount();
// A fresh folder under the server's shared data folder, as a server path.
[[nodiscard]] QString makeServerFolder(FileSystemProvider& provider);
// rclone's SFTP server of this test process (TestSupport/servers/rclone-sftp.sh), a second implementation of
// the server side, started on first use.
TestServer& rcloneSFTPServer();
// A provider connected to it with its client key (its host trusted first).
[[nodiscard]] std::shared_ptr<SFTPFileSystemProvider> connectToRclone();
// A fresh folder in its served folder (the server's root, FOLDER/data on this computer), as a server path.
[[nodiscard]] QString makeRcloneFolder(FileSystemProvider& provider);
// A prompting whose answers come from the given function, through the test prompt program.
[[nodiscard]] SSHPrompting testPrompting(SSHAnswerFunction answer);
// The SHA-256 of a local file, as sha256sum prints it.
[[nodiscard]] QByteArray sha256sum(const QString& path);

} // namespace Pallesk::Testing
