#pragma once

#include <QStringList>

#include <optional>
#include <vector>

namespace Pallesk {

// The control connection sockets of one libcurl handle, watched through its open and close callbacks. When
// libcurl gives a connection up in the middle of a request (an upload whose data connection the server cut),
// the control socket is kept open until the request has ended, so that the reply the server sent before it
// cut the data connection ("451 Failure writing to local file." on a full disk) can still be read: libcurl
// never reads it. Plain FTP only: a TLS control connection can't be read past libcurl.
class FTPControlSockets {
public:
    explicit FTPControlSockets(int controlPort) : m_controlPort(controlPort) {}
    ~FTPControlSockets();
    FTPControlSockets(const FTPControlSockets&) = delete;
    FTPControlSockets& operator=(const FTPControlSockets&) = delete;

    // Sets the callbacks on the handle; again after every reset of it.
    void install(void* curlHandle);
    void beginRequest() { m_inRequest = true; }
    // Ends the request and closes the sockets kept in it; with readReplies, first the complete reply lines
    // that arrive within waitMilliseconds on the last one closed.
    [[nodiscard]] QStringList endRequest(bool readReplies, int waitMilliseconds);

    // The bytes handed to the data connection (the latest one opened) that its peer has not acknowledged yet,
    // or nothing when there is none.
    [[nodiscard]] std::optional<qint64> unacknowledgedOnData() const;

    // From the callbacks.
    void opened(int socket, int port);
    // Whether the socket is kept (not to be closed now).
    [[nodiscard]] bool keepsOnClose(int socket);

private:
    int m_controlPort;
    std::vector<int> m_controlSockets;
    std::vector<int> m_kept;
    int m_dataSocket = -1;
    bool m_inRequest = false;
};

} // namespace Pallesk
