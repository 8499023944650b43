#pragma once

#include "FileItem.h"

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

namespace Pallesk {

// The type, kind text and icon of any listed item, local or remote: the type comes from the name's last
// extension, else from the content type the provider reported; type icons come from the desktop's icon
// theme (with the bundled fallback theme for names it lacks) and are cached by type, so a large remote
// folder asks the theme for a handful of icons. One per pane.
// Main thread only.
class FileTypeResolver {
public:
    FileTypeResolver();

    // The provider's symbol when the program knows it; for a local item (isLocalFile) the icon of the file
    // itself (special folders such as Home or Downloads get theirs); otherwise the icon of the item's type.
    // Never null.
    [[nodiscard]] QIcon icon(const FileItem& item, bool isLocalFile);
    // inode/directory for a plain folder; a reported inode/ type (pipe, socket, device, broken link); else
    // the type of the last extension; else of the reported content type; else application/octet-stream.
    [[nodiscard]] QMimeType contentType(const FileItem& item) const;
    // The provider's kind text, else the type's description with a capital first letter ("Document" when
    // the type has none).
    [[nodiscard]] QString kindName(const FileItem& item) const;
    // Text the inspector may show as plain text: text types except rich text, HTML, web archives and images.
    [[nodiscard]] bool isPlainText(const FileItem& item) const;

    // The MIME type named by a reported content type ("Text/HTML; charset=utf-8" names text/html).
    [[nodiscard]] static QString normalizedMimeName(const QString& contentType);

    [[nodiscard]] int cachedIconCount() const { return int(m_iconsByType.size()); }

private:
    [[nodiscard]] QIcon typeIcon(const QMimeType& type);

    QMimeDatabase m_database;
    QHash<QString, QIcon> m_iconsByType;
    mutable QHash<QString, QString> m_kindByType;
};

} // namespace Pallesk
