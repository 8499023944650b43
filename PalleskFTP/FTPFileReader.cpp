/*
 * Turns a download that pushes bytes into a stream the caller pulls from: a worker thread fills a
 * shared pipe, and the pipe carries the end or the error back to the reading side.
 */
#include "FTPFileReader.h"

#include "FTPBytePipe.h"
#include "FTPRequestErrors.h"

#include <pthread.h>

namespace Pallesk {

FTPFileReader::FTPFileReader(FTPClientPtr client, QString path) : m_pipe(std::make_shared<FTPBytePipe>())
{
    // The thread works on its own copies of the client, path, pipe and token, so it never touches
    // the reader's members.
    m_download = std::thread(
        [client = std::move(client), path = std::move(path), pipe = m_pipe, token = m_downloadToken] {
            pthread_setname_np(pthread_self(), "ftp-pipe");
            const CurrentCancellation::Scope scope(token);
            try {
                client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                    connection.download(path, *pipe, cancellation);
                });
                pipe->finishWriting();
            } catch (const FTPRequestFailure& failure) {
                // A transfer that broke off is recognised first, with the count of bytes already
                // piped; the general mapping is only the fallback.
                auto error = FTPRequestErrors::mapDownloadEndedEarly(failure, path, pipe->writtenByteCount());
                if (!error)
                    error = FTPRequestErrors::mapRequestFailure(failure, path, client->destination().host);
                pipe->finishWriting(error);
            } catch (...) {
                pipe->finishWriting(std::current_exception());
            }
        });
}

std::unique_ptr<FTPFileReader> FTPFileReader::open(FTPClientPtr client, const QString& path)
{
    std::unique_ptr<FTPFileReader> reader(new FTPFileReader(std::move(client), path));
    reader->m_first = reader->m_pipe->read();
    return reader;
}

FTPFileReader::~FTPFileReader()
{
    // Reading must stop before the join, or a thread waiting for room in the full pipe would never
    // finish.
    m_pipe->stopReading();
    m_downloadToken.cancel();
    if (m_download.joinable())
        m_download.join();
}

std::optional<QByteArray> FTPFileReader::next()
{
    // The outer optional means "not handed out yet"; for an empty file the inner one is null and
    // is returned as the end.
    if (m_first) {
        auto first = std::move(*m_first);
        m_first.reset();
        return first;
    }
    return m_pipe->read();
}

} // namespace Pallesk
