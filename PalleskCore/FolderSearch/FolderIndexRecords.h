#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace Pallesk {

// What the folder index keeps of one entry: a folder with its folded name, an item with tags, or both.
struct FolderIndexRecord {
    bool isFolder = false;
    // TextMatching::folded of the folder's name; empty for items that are no folder.
    QString foldedName;
    // The names of the entry's tags in stored order; empty for untagged folders.
    QStringList tags;

    friend bool operator==(const FolderIndexRecord&, const FolderIndexRecord&) = default;
};

// The records by path (LocalPath texts). Ordered, so that every entry below a folder "F" lies in the one
// range of keys that start with "F/".
using FolderIndexRecords = std::map<QString, FolderIndexRecord>;

namespace FolderIndexPaths {

// The key prefix of the entries below a folder ("/" for the root, else the path and "/").
[[nodiscard]] inline QString below(const QString& folder)
{
    return folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
}

} // namespace FolderIndexPaths

} // namespace Pallesk
