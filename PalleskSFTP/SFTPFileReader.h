#pragma once

#include "SFTPConnection.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace Pallesk {

// Reads one open file in order with a window of READs in flight ahead of its caller. The window starts at
// one READ and doubles with every full reply up to its size, so a small file costs a READ and the one that
// finds its end, not a whole window of replies. Each chunk is one DATA reply as received; a short reply
// restarts the window right after it, so nothing is skipped or delivered twice. The handle is closed at the
// end, at the first failure, or when the reader is dropped; the CLOSE is sent without waiting for its reply
// (the server handles the connection's requests in order, so whatever is sent later comes after it).
class SFTPFileReader {
public:
    SFTPFileReader(std::shared_ptr<SFTPConnection> connection, QByteArray handle, QString path,
                   quint32 readLength, int window);
    ~SFTPFileReader();
    SFTPFileReader(const SFTPFileReader&) = delete;
    SFTPFileReader& operator=(const SFTPFileReader&) = delete;

    // The next chunk; nothing at the end of the file. Failures are thrown as the provider reports them.
    std::optional<QByteArray> nextChunk();

private:
    struct InFlight {
        quint64 offset;
        SFTPConnection::PendingResponse response;
    };
    void fillWindow();
    void close();

    std::shared_ptr<SFTPConnection> m_connection;
    QByteArray m_handle;
    QString m_path;
    quint32 m_readLength;
    int m_window;
    int m_currentWindow = 1;
    std::deque<InFlight> m_inFlight;
    quint64 m_nextOffset = 0;
    bool m_finished = false;
};

} // namespace Pallesk
