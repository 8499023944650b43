#pragma once

#include "Eventually.h"
#include "FTPDestination.h"
#include "FTPFileSystemProvider.h"
#include "TestServer.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

namespace Pallesk::Testing {

// vsftpd's plain port also takes explicit TLS; its implicit TLS port is the second one. Pure-FTPd's one port
// is the same as vsftpd's first.
[[nodiscard]] FTPDestination vsftpdDestination(const TestServer& server, FTPSecurity security);
// The same destination with the pin of the certificate the server presents now.
[[nodiscard]] FTPDestination pinnedDestination(const TestServer& server, FTPSecurity security);
[[nodiscard]] QString testPassword();
[[nodiscard]] std::shared_ptr<FTPFileSystemProvider> connectTo(const FTPDestination& destination);

// sh -c COMMAND; its standard output, failing the test when it fails.
[[nodiscard]] QByteArray shell(const QString& command);
// The pin of a PEM certificate by curl's documented pipeline (openssl x509 -pubkey | pkey -outform der |
// dgst -sha256 -binary | base64).
[[nodiscard]] QString opensslPin(const QString& pemFile);
// "AB:CD:..." as openssl x509 -fingerprint -sha256 prints it.
[[nodiscard]] QString opensslFingerprint(const QString& pemFile);
// Kills the server and every session process it forked (vsftpd's sessions leave its process group); its
// folder stays until the server object goes.
void killServer(TestServer& server);
// The same for a process and every process below it.
void killProcessFamily(pid_t root);
// Sends the signal to the server and every process below it (SIGSTOP: a server that stops answering, new
// connections included; SIGCONT: it goes on).
void signalServer(TestServer& server, int signal);
// Kills the connected sessions only, as a dropped connection would end them: the server takes new ones.
void killSessions(TestServer& server);
// Sends the signal to the connected sessions (SIGSTOP: a server that stops answering).
void stopSessions(TestServer& server, int signal);
// Runs vsftpd again on the folder, config and ports of a server that was killed (its plain listener only),
// until the handle goes.
using RestartedServer = std::unique_ptr<QProcess, void (*)(QProcess*)>;
[[nodiscard]] RestartedServer restartServer(const TestServer& server);

// Whether diff -r finds the two local trees the same.
[[nodiscard]] bool treesAreEqual(const QString& one, const QString& other);
// A file of the given size with a pattern that shows misplaced bytes.
[[nodiscard]] QByteArray patternBytes(qsizetype size, int seed = 0);
[[nodiscard]] QByteArray localFileContents(const QString& path);
void writeLocalFile(const QString& path, const QByteArray& contents);

} // namespace Pallesk::Testing
