#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace Pallesk {

// POSIX mode bits. Only the low nine bits are read by the operations; equality compares all sixteen.
struct FilePermissions {
    enum class Audience { owner, group, others };
    [[nodiscard]] static const QList<Audience>& allAudiences();

    quint16 mode = 0;

    [[nodiscard]] bool canRead(Audience audience) const;
    [[nodiscard]] bool canWrite(Audience audience) const;
    [[nodiscard]] bool canExecute(Audience audience) const;
    // Three zero-padded octal digits of mode & 0777 ("644").
    [[nodiscard]] QString octalText() const;
    // Nine characters, rwx triples for owner, group and others ("rwxr-xr-x").
    [[nodiscard]] QString symbolicText() const;

    friend bool operator==(const FilePermissions&, const FilePermissions&) = default;
};

inline size_t qHash(FilePermissions::Audience audience, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(audience), seed);
}

} // namespace Pallesk
