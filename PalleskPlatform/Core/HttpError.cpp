/*
 * Turns a failed request's kind, host and libcurl code into the texts a person reads. The kind
 * chooses the sentence, and the code refines the advice where one kind covers several causes. Once
 * aboutItem() has named an item, description() hands over to descriptionAboutItem(), so both
 * switches must know a new kind.
 */
#include "HttpError.h"

#include <curl/curl.h>

namespace Pallesk {

HttpError::HttpError(Kind kind, QString host, int curlCode, bool retryable)
    : m_kind(kind), m_host(std::move(host)), m_curlCode(curlCode), m_retryable(retryable)
{}

HttpError HttpError::aboutItem(const QString& itemName) const
{
    // The copy keeps the kind, the code and the retryable flag, so a caller deciding whether to
    // send again gets the same answer from the named error.
    auto error = *this;
    error.m_itemName = itemName;
    return error;
}

QString HttpError::description() const
{
    if (!m_itemName.isEmpty())
        return descriptionAboutItem();
    switch (m_kind) {
    case Kind::invalidAddress:
        return QStringLiteral("The address isn’t an http or https address.");
    case Kind::connectionFailed:
        return QStringLiteral("The server “%1” couldn’t be reached.").arg(m_host);
    case Kind::timedOut:
        return QStringLiteral("The server “%1” stopped answering.").arg(m_host);
    case Kind::secureConnectionFailed:
        return QStringLiteral("A secure connection to “%1” couldn’t be made.").arg(m_host);
    case Kind::answerTooLarge:
        return QStringLiteral("The answer of “%1” was larger than expected.").arg(m_host);
    case Kind::transferFailed:
        break;
    }
    return QStringLiteral("The connection to “%1” failed.").arg(m_host);
}

QString HttpError::descriptionAboutItem() const
{
    // The causes carry no full stop because the item's clause follows them. A kind without a case
    // here would leave the cause empty and the text would start with " while working on".
    QString cause;
    switch (m_kind) {
    case Kind::invalidAddress:
        cause = QStringLiteral("The address isn’t an http or https address");
        break;
    case Kind::connectionFailed:
        cause = QStringLiteral("The server “%1” couldn’t be reached").arg(m_host);
        break;
    case Kind::timedOut:
        cause = QStringLiteral("The server “%1” stopped answering").arg(m_host);
        break;
    case Kind::secureConnectionFailed:
        cause = QStringLiteral("A secure connection to “%1” couldn’t be made").arg(m_host);
        break;
    case Kind::answerTooLarge:
        cause = QStringLiteral("The answer of “%1” was larger than expected").arg(m_host);
        break;
    case Kind::transferFailed:
        cause = QStringLiteral("The connection to “%1” was lost").arg(m_host);
        break;
    }
    return cause + QStringLiteral(" while working on “%1”.").arg(m_itemName);
}

std::optional<QString> HttpError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::invalidAddress:
    case Kind::answerTooLarge:
        return std::nullopt;
    case Kind::connectionFailed:
        // This code means that the name was found but no connection came about, so the advice is
        // about the server and its port; a failed name lookup gets the advice below.
        if (m_curlCode == CURLE_COULDNT_CONNECT)
            return QStringLiteral(
                "Check that the server is running and that its address and port are right.");
        return QStringLiteral("Check the server’s name and your network connection.");
    case Kind::timedOut:
        return QStringLiteral("Check your network connection, or try again later.");
    case Kind::secureConnectionFailed:
        if (m_curlCode == CURLE_PEER_FAILED_VERIFICATION)
            return QStringLiteral(
                "The server’s certificate isn’t trusted on this computer, or it was made for "
                "another name.");
        if (m_curlCode == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
            return QStringLiteral("The server’s key isn’t the one that was trusted before.");
        return QStringLiteral(
            "Check that the address is right and that the server takes secure connections.");
    case Kind::transferFailed:
        break;
    }
    return QStringLiteral("The connection broke off. Check your network connection and try again.");
}

std::optional<QString> HttpError::details() const
{
    // 0 is CURLE_OK: libcurl reported nothing, as for an address refused before the request
    // started.
    if (m_curlCode == 0)
        return std::nullopt;
    // Code 28, for example, gives "libcurl error 28: Timeout was reached."
    return QStringLiteral("libcurl error %1: %2.")
        .arg(m_curlCode)
        .arg(QString::fromUtf8(curl_easy_strerror(CURLcode(m_curlCode))));
}

} // namespace Pallesk
