#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace Pallesk {

// The value of a listing's status column for one item.
struct FileItemStatus {
    bool isActive = false;
    std::optional<QString> label;

    friend bool operator==(const FileItemStatus&, const FileItemStatus&) = default;
};

size_t qHash(const FileItemStatus& status, size_t seed = 0) noexcept;

// Download state of a cloud-synchronised local file.
enum class FileCloudStatus { notDownloaded, downloading, downloaded };

inline size_t qHash(FileCloudStatus status, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(status), seed);
}

} // namespace Pallesk
