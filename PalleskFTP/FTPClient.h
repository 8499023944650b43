#pragma once

#include "CurlSetup.h"
#include "FTPControlSockets.h"
#include "FTPDestination.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Pallesk {

class FTPBytePipe;

// The request's cancellation: set from any thread, seen by libcurl's next progress call.
using FTPCancellation = CurlSetup::CancellationFlag;

// The server's answer to one request: the last reply code (0 when none came) and every reply line.
struct FTPReply {
    long code = 0;
    QStringList lines;

    // The last line without its code and the separator after it, trimmed of spaces and tabs.
    [[nodiscard]] QString message() const;
    // The last line that begins with the code and a space ("213 1234" for 213), or nothing.
    [[nodiscard]] std::optional<QString> lastLineWithCode(int replyCode) const;
    // Whether the server gave up on the session with an error of its own (vsftpd's "500 OOPS: ...").
    [[nodiscard]] bool isServerFailure() const;
};

// One failed libcurl transfer.
class FTPRequestFailure : public std::exception {
public:
    FTPRequestFailure(int code, FTPReply reply, QString curlMessage);
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] const FTPReply& reply() const { return m_reply; }
    [[nodiscard]] const QString& curlMessage() const { return m_curlMessage; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    FTPReply m_reply;
    QString m_curlMessage;
    QByteArray m_what;
};

// How long requests wait: for a connection, for a reply, and while a transfer moves under 1 byte a second.
// Each ends the request with libcurl's time-out code.
struct FTPTimeouts {
    long connectSeconds = 20;
    long replySeconds = 60;
    long stallSeconds = 120;
};

// One libcurl easy handle (and the control connection it keeps open), used by one request at a time. Each
// request resets the handle first, so nothing of an earlier request survives but the logged-in connection.
class FTPConnection {
public:
    FTPConnection(FTPDestination destination, std::optional<QString> password);
    ~FTPConnection();
    FTPConnection(const FTPConnection&) = delete;
    FTPConnection& operator=(const FTPConnection&) = delete;

    // Logs in and sends the commands in order; libcurl stops at the first one the server refuses.
    FTPReply performCommands(const QStringList& commands, FTPCancellation& cancellation);
    // The listing command ("MLSD", "LIST -a", "LIST") for the folder, its bytes handed to consume as they
    // arrive (on the request's thread). What consume throws ends the request and passes on.
    void performListing(const QString& path, const QString& command,
                        const std::function<void(QByteArrayView)>& consume, FTPCancellation& cancellation);
    // The whole file, into the pipe's blocking write.
    void download(const QString& path, FTPBytePipe& pipe, FTPCancellation& cancellation);
    // Stores the file with the bytes read from the pipe until its end, then sends the commands afterwards
    // (when the file was stored) on the same connection; a refused one fails the request with
    // CURLE_QUOTE_ERROR after the 226 of the stored file. The size is announced only without commands
    // afterwards (libcurl would end the upload at it).
    void upload(const QString& path, std::optional<qint64> sizeInBytes, FTPBytePipe& pipe,
                FTPCancellation& cancellation, const QStringList& commandsAfterwards = {});
    // Appends no bytes to the file (APPE): makes it empty where it is missing and never truncates it.
    void appendNothing(const QString& path, FTPCancellation& cancellation);
    // Appends the bytes to the file (APPE), which it makes where it is missing.
    void append(const QString& path, const QByteArray& bytes, FTPCancellation& cancellation);
    // The server certificate in PEM form, read without judging it; for a connection without credentials.
    std::optional<QString> fetchCertificate();
    // The folder the server reported after the last login (CURLINFO_FTP_ENTRY_PATH).
    [[nodiscard]] std::optional<QString> entryPath() const;

    // For the requests from now on.
    void setTimeouts(const FTPTimeouts& timeouts) { m_timeouts = timeouts; }

    // What the last request did: whether it needed a data connection (a listing, download or upload), and
    // whether any of its bytes moved (then it can't simply be sent again).
    struct RequestTrace {
        bool usesDataConnection = false;
        bool movedData = false;
        // An upload's bytes libcurl took from the pipe, and the most of them the server's system was seen to
        // acknowledge (a server that goes on stores at least these).
        qint64 bytesTaken = 0;
        qint64 bytesAcknowledged = 0;
        // The logged-in session said nothing for the connect time before the data flowed: given up.
        bool stalledInSetUp = false;
    };
    [[nodiscard]] const RequestTrace& lastRequest() const { return m_lastRequest; }

    // "ftp://host:port" or "ftps://host:port" (implicit TLS).
    [[nodiscard]] QString baseURL() const;
    // The absolute URL of a path ("/%2F" + percent-encoded pieces), "/" at the end for folders.
    [[nodiscard]] QString url(const QString& path, bool isFolder) const;

    // What the callbacks of one request reach (defined with them).
    struct RequestContext;

private:
    void applyCommonOptions(const QByteArray& url, RequestContext& context);
    void applyTLSOptions();
    void perform(RequestContext& context);
    // Runs the handle's transfer to its end on the connection's multi handle.
    int runTransfer(RequestContext& context);
    [[nodiscard]] bool isStalledInSetUp(const RequestContext& context) const;

    FTPDestination m_destination;
    std::optional<QString> m_password;
    FTPTimeouts m_timeouts;
    RequestTrace m_lastRequest;
    int m_requestsMade = 0;
    FTPControlSockets m_controlSockets;
    void* m_handle = nullptr;
    void* m_multi = nullptr; // holds the logged-in control connection between requests
};

// The FTP engine of one server: a pool of logged-in connections (one per concurrent request, up to four
// kept idle) and the listing command that last worked there.
//
// A server that allows each client only so many connections refuses a login beyond them ("421 There are too
// many connections from your internet address."). Such a refusal, met before the request did anything while
// other requests of this client hold connections, is not an error: the client learns the number it holds as
// the server's limit, waits for one of them to come back and performs the request again on it; from then on
// a request that would pass the limit waits for a connection first. With no other connection to wait for,
// the refusal is the request's failure.
//
// A server can also run out of what each data connection takes (vsftpd with a narrow passive port range ends
// the session with "500 OOPS: ..." when it finds no free port; others answer 425 or 421). A listing, download
// or upload refused that way before any of its bytes moved is sent again: the connection goes, the count of
// requests the client runs at once drops to those still busy (never below two, what a copy inside the server
// holds at once), and the request waits for room like any other (at once the first time, after a growing
// pause when refused again). The lowered count is for the work under way: every dataSuccessesToRaise data
// requests that go through raise it by one, back to where it was.
class FTPClient {
public:
    enum class ListingCommand { mlsd, listAll, list };
    [[nodiscard]] static QString commandText(ListingCommand command);

    static constexpr int maximumIdleConnections = 4;

    FTPClient(FTPDestination destination, std::optional<QString> password);
    ~FTPClient();
    FTPClient(const FTPClient&) = delete;
    FTPClient& operator=(const FTPClient&) = delete;

    [[nodiscard]] const FTPDestination& destination() const { return m_destination; }

    // Runs body(connection, cancellation) on a thread of its own with a pooled connection while the caller
    // waits; the calling job's cancellation reaches libcurl's progress callback, and a cancelled request
    // always ends with CancellationError. Other errors pass on as body threw them.
    template <class Body>
    auto perform(Body body)
        -> decltype(body(std::declval<FTPConnection&>(), std::declval<FTPCancellation&>()))
    {
        using T = decltype(body(std::declval<FTPConnection&>(), std::declval<FTPCancellation&>()));
        if constexpr (std::is_void_v<T>) {
            run([&](FTPConnection& connection, FTPCancellation& cancellation) {
                body(connection, cancellation);
            });
        } else {
            std::optional<T> result;
            run([&](FTPConnection& connection, FTPCancellation& cancellation) {
                result.emplace(body(connection, cancellation));
            });
            return std::move(*result);
        }
    }

    [[nodiscard]] std::optional<ListingCommand> listingCommand() const;
    void setListingCommand(ListingCommand command);
    [[nodiscard]] int idleConnectionCount() const;
    // The connections the server was found to allow at once, once it refused one more.
    [[nodiscard]] std::optional<int> connectionLimit() const;
    // Whether the failure is a login refused for too many connections, before anything else happened.
    [[nodiscard]] static bool isRefusedForTooManyConnections(const FTPRequestFailure& failure);
    // Whether a logged-in request's data connection was refused or failed (425, 421, an "OOPS" answer, no
    // connection to the passive port the server named, the session ended before the data flowed or the data
    // connection's TLS session ended in its handshake), or the session went silent before it (stalled).
    [[nodiscard]] static bool isRefusedDataConnection(const FTPRequestFailure& failure, bool stalled = false);
    // How often a request whose data connection was refused is sent again before its failure stands.
    static constexpr int dataConnectionAttempts = 10;
    static constexpr int minimumDataLimit = 2;
    static constexpr int dataSuccessesToRaise = 64;
    // The requests run at once since a data connection was refused, while lowered.
    [[nodiscard]] std::optional<int> dataConnectionLimit() const;
    // For the requests that start from now on (tests shorten them).
    void setTimeouts(const FTPTimeouts& timeouts);
    [[nodiscard]] FTPTimeouts timeouts() const;

private:
    void run(const std::function<void(FTPConnection&, FTPCancellation&)>& body);
    // Counts the connection as busy; waits first (within the stall time, as long as the job runs) while the
    // server's limit is reached and none is idle, or as many requests run as data connections may.
    std::unique_ptr<FTPConnection> takeConnection();
    // Under the pool lock: whether a request may take a connection now.
    [[nodiscard]] bool hasRoom() const;
    void returnConnection(std::unique_ptr<FTPConnection> connection);
    // After a refusal for too many connections (the refused one no longer counted): whether to try again,
    // having closed an idle connection or waited for a busy one to come back.
    bool makeRoomAfterRefusal();
    // After a refused data connection (the refused one no longer counted): lowers the data limit to the
    // requests still busy, never below two, and pauses before the attempt-th try when it is not the first.
    void lowerAfterRefusedData(int attempt);
    // A data request went through: counts towards raising a lowered data limit.
    void noteDataSuccess();
    // Under the pool lock: waits until roomMade() holds (within the stall time, as long as the job runs).
    void waitForRoom(std::unique_lock<std::mutex>& lock, const std::function<bool()>& roomMade);

    FTPDestination m_destination;
    std::optional<QString> m_password;
    mutable std::mutex m_poolMutex;
    std::condition_variable m_poolChanged;
    std::vector<std::unique_ptr<FTPConnection>> m_idleConnections;
    int m_busyConnections = 0;
    std::optional<int> m_connectionLimit;
    std::optional<int> m_dataLimit;
    int m_dataLimitCeiling = 0; // the requests that ran at once when the data limit was first lowered
    int m_dataSuccesses = 0;
    mutable std::mutex m_listingMutex;
    std::optional<ListingCommand> m_listingCommand;
    FTPTimeouts m_timeouts; // guarded by m_listingMutex
};

using FTPClientPtr = std::shared_ptr<FTPClient>;

} // namespace Pallesk
