#pragma once

#include <QString>

#include <functional>

namespace Pallesk {

// A hidden folder that a tool writes into before its result goes in place: made exclusively and 0700 in a
// given folder (the prefix, then an upper-case UUID), and removed with everything in it when the object
// goes, unless it was moved away whole. Results leave it through renames that never replace an item.
class ArchiveStagingFolder {
public:
    // Throws FileSystemProviderError when the folder cannot be made (a missing or read-only parent).
    ArchiveStagingFolder(const QString& parentPath, const QString& prefix);
    ~ArchiveStagingFolder();
    ArchiveStagingFolder(const ArchiveStagingFolder&) = delete;
    ArchiveStagingFolder& operator=(const ArchiveStagingFolder&) = delete;

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] QString filePath(const QString& name) const { return m_path + u'/' + name; }

    // The path tried at attempt number (from 1): the wanted name, then numbered names.
    using Candidate = std::function<QString(qint64 number)>;

    // Renames from (a path) onto the first candidate that is free when the rename happens, and answers it.
    // Throws FileSystemProviderError for any failure other than a taken name.
    static QString moveToFreeName(const QString& from, const Candidate& candidate);
    // Moves the staging folder itself onto a free candidate (given the default folder mode first); from then
    // on it is no longer removed.
    QString moveWhole(const Candidate& candidate);

private:
    QString m_path;
    bool m_moved = false;
};

} // namespace Pallesk
