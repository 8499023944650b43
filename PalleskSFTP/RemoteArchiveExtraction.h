#pragma once

#include "Error.h"
#include "ShellScriptResult.h"

#include <QString>

#include <optional>

namespace Pallesk {

class SFTPFileSystemProvider;
struct SSHPrompting;

enum class RemoteArchiveKind { zip, tar, sevenZip, rar, gzip, bzip2 };

// Why extracting an archive on the server failed.
class RemoteExtractionError : public Error {
public:
    enum class Kind { unsupportedArchive, missingTool, failed };

    [[nodiscard]] static RemoteExtractionError unsupportedArchive(const QString& archiveName);
    [[nodiscard]] static RemoteExtractionError missingTool(const QString& toolName,
                                                           const QString& archiveName);
    [[nodiscard]] static RemoteExtractionError failed(const QString& archiveName,
                                                      std::optional<QString> reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& archiveName() const { return m_archiveName; }
    [[nodiscard]] const QString& toolName() const { return m_toolName; }
    [[nodiscard]] const std::optional<QString>& reason() const { return m_reason; }
    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const RemoteExtractionError& a, const RemoteExtractionError& b)
    {
        return a.m_kind == b.m_kind && a.m_archiveName == b.m_archiveName && a.m_toolName == b.m_toolName &&
               a.m_reason == b.m_reason;
    }

private:
    RemoteExtractionError(Kind kind, QString archiveName, QString toolName, std::optional<QString> reason);

    Kind m_kind;
    QString m_archiveName;
    QString m_toolName;
    std::optional<QString> m_reason;
};

// Unpacking an archive that lies on an SFTP server on the server itself, through a generated sh script.
namespace RemoteArchiveExtraction {

struct Match {
    QString suffix;
    RemoteArchiveKind kind;
};

[[nodiscard]] bool canExtract(const QString& fileName);
[[nodiscard]] std::optional<Match> match(const QString& fileName);

// Extracts the archive into the folder and answers the server path of the new item. folderName names the
// folder that holds a result of several items.
[[nodiscard]] QString extract(const QString& archivePath, const QString& folderPath,
                              const QString& folderName, SFTPFileSystemProvider& provider,
                              const SSHPrompting* prompting);

// The script for the archive, or nothing for a name it cannot extract. Throws
// RemoteExtractionError::failed for a destination name that holds a line break (the script's marker line
// could not carry it back). stagingID names the hidden staging folder.
[[nodiscard]] std::optional<QString> script(const QString& archivePath, const QString& folderPath,
                                            const QString& folderName, const QString& stagingID);
// The extracted item's path from a run's output, or the error it reports.
[[nodiscard]] QString interpretResult(const ShellScriptResult& result, const QString& archiveName);
[[nodiscard]] std::optional<QString> lastErrorLine(const QString& errorOutput);

} // namespace RemoteArchiveExtraction

} // namespace Pallesk
