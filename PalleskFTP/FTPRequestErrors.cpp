#include "FTPRequestErrors.h"

#include "Error.h"
#include "FTPError.h"
#include "FileSystemProviderError.h"
#include "ProviderPath.h"
#include "TransferError.h"
#include "TransferHiddenName.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>

namespace Pallesk {

namespace {

bool mentionsPermission(const QString& loweredMessage)
{
    return loweredMessage.contains(QLatin1String("permission")) ||
           loweredMessage.contains(QLatin1String("denied"));
}

// The server's words with the hidden names our writers and copies work under (".NAME.pallesk-…", for the
// items of the path or the temporary of its last one) turned into the names the user knows.
QString withShownNames(QString message, const QString& path)
{
    for (const auto& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const auto shown = TransferHiddenName::shownName(component);
        const QRegularExpression hidden(
            QRegularExpression::escape(QStringLiteral(".") + shown + QStringLiteral(".pallesk-")) +
            QStringLiteral("[0-9A-F]{8}"));
        message.replace(hidden, shown);
    }
    return message;
}

} // namespace

std::exception_ptr FTPRequestErrors::mapReply(const FTPReply& reply, const QString& path, const QString& host)
{
    const auto message = withShownNames(reply.message(), path);
    const auto lowered = message.toLower();
    const auto code = reply.code;
    if (reply.isServerFailure())
        return std::make_exception_ptr(FTPError::serverFailed(host, message));
    // 553 is a name the server won't take there: Pure-FTPd's "Can't open that file: Permission denied" and
    // its "Prohibited file name" (a name its rules keep users from writing).
    if (code == 553 &&
        (mentionsPermission(lowered) || lowered.contains(QLatin1String("prohibited file name"))))
        return std::make_exception_ptr(FileSystemProviderError::permissionDenied(path));
    if (code == 550 || code == 450) {
        if (mentionsPermission(lowered))
            return std::make_exception_ptr(FileSystemProviderError::permissionDenied(path));
        if (lowered.contains(QLatin1String("not found")) || lowered.contains(QLatin1String("no such")) ||
            lowered.contains(QLatin1String("failed to change directory")))
            return std::make_exception_ptr(FileSystemProviderError::notFound(path));
    }
    if (code == 452 || code == 552)
        return std::make_exception_ptr(FTPError::insufficientStorage());
    if (code == 530)
        return std::make_exception_ptr(FTPError::authenticationFailed(host));
    if (code >= 400 && code <= 599)
        return std::make_exception_ptr(FTPError::serverRefused(message));
    return nullptr;
}

std::exception_ptr FTPRequestErrors::mapDownloadEndedEarly(const FTPRequestFailure& failure,
                                                           const QString& path, qint64 receivedBytes)
{
    // The server's reply after its 150: it ended the transfer itself, with "226" or with a failure of its
    // own (vsftpd's "426 Failure writing network stream." when its file shrank while it was sent). Without
    // one the connection broke, which is a failure of another kind.
    const auto& reply = failure.reply();
    if (failure.code() != CURLE_PARTIAL_FILE || reply.code < 200)
        return nullptr;
    // The size libcurl held the download to: "150 Opening BINARY mode data connection for x (1048576
    // bytes).", else the answer to its SIZE ("213 1048576").
    static const QRegularExpression inOpening(QStringLiteral("\\((\\d+) bytes\\)"));
    static const QRegularExpression inSize(QStringLiteral("^213 (\\d+)\\s*$"));
    auto match = inOpening.match(reply.lastLineWithCode(150).value_or(QString()));
    if (!match.hasMatch())
        match = inSize.match(reply.lastLineWithCode(213).value_or(QString()));
    bool isNumber = false;
    const qint64 size = match.hasMatch() ? match.captured(1).toLongLong(&isNumber) : 0;
    if (!isNumber || receivedBytes >= size)
        return nullptr;
    return std::make_exception_ptr(
        TransferError::readEndedEarly(ProviderPath::lastComponent(path), receivedBytes, size));
}

std::exception_ptr FTPRequestErrors::mapRequestFailure(const FTPRequestFailure& failure, const QString& path,
                                                       const QString& host, Stage stage)
{
    const auto connectionFailed = [&](const char* reason) {
        return std::make_exception_ptr(FTPError::connectionFailed(host, QString::fromUtf8(reason)));
    };
    // A reply the server sent before the connection ended says best what went wrong ("451 Failure writing
    // to local file." when its disk is full).
    const auto replyOr = [&](std::exception_ptr otherwise) {
        if (failure.reply().code >= 400) {
            if (auto mapped = mapReply(failure.reply(), path, host))
                return mapped;
        }
        return otherwise;
    };
    switch (failure.code()) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return connectionFailed("Its name couldn’t be found.");
    case CURLE_COULDNT_CONNECT:
        if (stage == Stage::working) {
            // The session was made: a server that named a passive port and took no connection there keeps
            // the data from us; one that takes no new session is gone.
            const bool passiveNamed = std::any_of(
                failure.reply().lines.begin(), failure.reply().lines.end(), [](const QString& line) {
                    return line.startsWith(QLatin1String("227")) || line.startsWith(QLatin1String("229"));
                });
            if (passiveNamed)
                return connectionFailed("The connection for the data couldn’t be made.");
            return std::make_exception_ptr(FTPError::connectionLost(host, path));
        }
        return connectionFailed("It didn’t accept the connection.");
    case CURLE_SSL_CONNECT_ERROR:
        return connectionFailed("The encrypted connection couldn’t be set up.");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
        // Mid-way, what a broken connection leaves (a TLS session killed before its data connection).
        if (stage == Stage::working)
            return replyOr(std::make_exception_ptr(FTPError::connectionLost(host, path)));
        return replyOr(connectionFailed("Its answer couldn’t be understood."));
    case CURLE_FTP_CANT_GET_HOST:
        return connectionFailed("The connection for the data couldn’t be made.");
    case CURLE_OPERATION_TIMEDOUT:
        if (stage == Stage::connecting)
            return connectionFailed("It didn’t answer in time.");
        return std::make_exception_ptr(FTPError::timedOut(host, path));
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        if (stage == Stage::connecting)
            return replyOr(connectionFailed("It closed the connection."));
        return replyOr(std::make_exception_ptr(FTPError::connectionLost(host, path)));
    case CURLE_URL_MALFORMAT:
        // libcurl refuses control characters in the paths of its URLs.
        return std::make_exception_ptr(FileSystemProviderError::operationFailed(
            path, QStringLiteral("Names with control characters can’t be used over FTP.")));
    case CURLE_REMOTE_ACCESS_DENIED:
        if (mentionsPermission(failure.reply().message().toLower())) {
            if (auto mapped = mapReply(failure.reply(), path, host))
                return mapped;
        }
        return std::make_exception_ptr(FileSystemProviderError::notFound(path));
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return std::make_exception_ptr(FileSystemProviderError::notFound(path));
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        return std::make_exception_ptr(CancellationError());
    case CURLE_PEER_FAILED_VERIFICATION:
        return std::make_exception_ptr(FTPCertificateProblem(FTPCertificateProblem::Kind::untrusted));
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return std::make_exception_ptr(FTPCertificateProblem(FTPCertificateProblem::Kind::changed));
    case CURLE_USE_SSL_FAILED:
        return std::make_exception_ptr(FTPError::tlsUnavailable(host));
    case CURLE_LOGIN_DENIED:
        return std::make_exception_ptr(FTPError::authenticationFailed(host));
    default:
        if (auto mapped = mapReply(failure.reply(), path, host))
            return mapped;
        // libcurl's own sentences are for developers; the code is there for a report.
        return std::make_exception_ptr(FileSystemProviderError::operationFailed(
            path, QStringLiteral("The FTP request failed (error %1).").arg(failure.code())));
    }
}

QString FTPRequestErrors::commandPath(const QString& path)
{
    for (const QChar c : path) {
        const auto u = c.unicode();
        if ((u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            throw FileSystemProviderError::operationFailed(
                path, QStringLiteral("FTP servers can’t store names with line breaks."));
    }
    return ProviderPath::normalize(path);
}

} // namespace Pallesk
