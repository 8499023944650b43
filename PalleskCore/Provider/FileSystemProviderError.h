#pragma once

#include "Error.h"

#include <QString>

namespace Pallesk {

// The common provider failures, each about one path. Texts come from one table (the .cpp); equality is the
// same kind with the same path and reason. A server's own words about the failure, where the sentence is
// ours, travel as its details (shown only when asked for).
class FileSystemProviderError : public Error {
public:
    enum class Kind { notFound, permissionDenied, alreadyExists, readOnlyDisk, operationFailed };

    FileSystemProviderError(Kind kind, QString path, QString reason = {});

    [[nodiscard]] static FileSystemProviderError notFound(const QString& path);
    [[nodiscard]] static FileSystemProviderError permissionDenied(const QString& path);
    [[nodiscard]] static FileSystemProviderError alreadyExists(const QString& path);
    [[nodiscard]] static FileSystemProviderError readOnlyDisk(const QString& path);
    [[nodiscard]] static FileSystemProviderError operationFailed(const QString& path, const QString& reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& path() const { return m_path; }
    // The reason sentence of operationFailed; empty for the other kinds.
    [[nodiscard]] const QString& reason() const { return m_reason; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    [[nodiscard]] std::optional<QString> details() const override { return m_details; }
    // The same failure with the server's words as its details (none for an empty text).
    [[nodiscard]] FileSystemProviderError withDetails(const QString& details) const;

    friend bool operator==(const FileSystemProviderError& a, const FileSystemProviderError& b)
    {
        return a.m_kind == b.m_kind && a.m_path == b.m_path && a.m_reason == b.m_reason;
    }

private:
    Kind m_kind;
    QString m_path;
    QString m_reason;
    std::optional<QString> m_details;
};

// True when error is a FileSystemProviderError of the given kind.
[[nodiscard]] bool isProviderError(const std::exception_ptr& error, FileSystemProviderError::Kind kind);

} // namespace Pallesk
