#pragma once

#include "Error.h"

#include <QString>

namespace Pallesk {

// The failures of a WebDAV connection that are not about one path (those are FileSystemProviderError).
// Equal when kind and payload are equal.
class WebDAVError final : public Error {
public:
    enum class Kind {
        invalidAddress,
        authenticationFailed,
        notWebDAV,
        requestFailed,
        insufficientStorage,
        locked,
        uploadIncomplete
    };

    [[nodiscard]] static WebDAVError invalidAddress(const QString& address);
    [[nodiscard]] static WebDAVError authenticationFailed(const QString& host);
    [[nodiscard]] static WebDAVError notWebDAV(const QString& host);
    [[nodiscard]] static WebDAVError requestFailed(int statusCode);
    [[nodiscard]] static WebDAVError insufficientStorage();
    [[nodiscard]] static WebDAVError locked();
    [[nodiscard]] static WebDAVError uploadIncomplete();

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The address or host of the first three kinds.
    [[nodiscard]] const QString& subject() const { return m_subject; }
    [[nodiscard]] int statusCode() const { return m_statusCode; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const WebDAVError& a, const WebDAVError& b)
    {
        return a.m_kind == b.m_kind && a.m_subject == b.m_subject && a.m_statusCode == b.m_statusCode;
    }

private:
    WebDAVError(Kind kind, QString subject, int statusCode);

    Kind m_kind;
    QString m_subject;
    int m_statusCode;
};

// The standard reason phrase of an HTTP status code ("Not Found"); "Unknown Status" for codes it lacks.
[[nodiscard]] QString httpReasonPhrase(int statusCode);

} // namespace Pallesk
