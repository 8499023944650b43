/*
 * Decides what a listed item is, and derives its kind text, its plain-text test and its icon from
 * that. contentType() weighs the folder flag, the reported type and the name's extension into one
 * QMimeType; kindName(), isPlainText() and the last step of icon() start from it. Kind texts and
 * type icons are kept in hashes of the resolver keyed by MIME name, so a second item of a type
 * costs no new lookup. The table of special folders is shared by the whole process instead.
 */
#include "FileTypeResolver.h"

#include "FallbackIconTheme.h"
#include "LocalPath.h"
#include "SymbolIcons.h"
#include "TextTrimming.h"

#include <QStandardPaths>

namespace Pallesk {

namespace {

// Serves both as the type given to folders and as the test in typeIcon() that picks the folder
// symbol, so the two cannot drift apart.
const QString folderType = QStringLiteral("inode/directory");

QString capitalizedFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Only the first character changes: "plain text document" becomes "Plain text document", while
    // "JPEG image" stays as it is.
    return text.left(1).toUpper() + text.mid(1);
}

// The theme icons of the user's special folders, by path (read once: the lookups read the desktop's files).
const QHash<QString, QString>& specialFolderIcons()
{
    static const QHash<QString, QString> icons = [] {
        struct Place {
            QStandardPaths::StandardLocation location;
            const char* iconName;
        };
        // When two locations share a path, the later row wins, because insert() replaces the value
        // of an equal key. A desktop folder set to the home folder therefore gets user-home.
        const Place places[] = {
            {QStandardPaths::DesktopLocation, "user-desktop"},
            {QStandardPaths::DocumentsLocation, "folder-documents"},
            {QStandardPaths::DownloadLocation, "folder-download"},
            {QStandardPaths::MusicLocation, "folder-music"},
            {QStandardPaths::PicturesLocation, "folder-pictures"},
            {QStandardPaths::MoviesLocation, "folder-videos"},
            {QStandardPaths::HomeLocation, "user-home"},
        };
        QHash<QString, QString> byPath;
        for (const auto& place : places) {
            const QString path = QStandardPaths::writableLocation(place.location);
            // An empty path means the location could not be determined; as a key it would match an
            // item whose path is empty.
            if (!path.isEmpty())
                byPath.insert(path, QString::fromLatin1(place.iconName));
        }
        return byPath;
    }();
    return icons;
}

} // namespace

FileTypeResolver::FileTypeResolver()
{
    // Comes before any icon lookup, since typeIcon() keeps the first result for a type and would
    // go on returning one found without the fallback theme.
    FallbackIconTheme::install();
}

QString FileTypeResolver::normalizedMimeName(const QString& contentType)
{
    // The first part that is not blank wins: "; Text/HTML ; charset=utf-8" gives "text/html", and
    // a text of nothing but separators and blanks gives an empty string.
    const auto parts = contentType.split(u';');
    for (const auto& part : parts) {
        const QString trimmed = trimmingWhitespaces(part, TrimmedWhitespace::spacesAndTabs);
        if (!trimmed.isEmpty())
            return trimmed.toLower();
    }
    return {};
}

QMimeType FileTypeResolver::contentType(const FileItem& item) const
{
    if (item.isFolder())
        return m_database.mimeTypeForName(folderType);
    // A pipe, socket, device or broken link is what it is whatever its name says.
    if (item.contentType && item.contentType->startsWith(u"inode/")) {
        // A reported inode/ name the database does not know is not final; the item then goes on to
        // the extension.
        const QMimeType special = m_database.mimeTypeForName(normalizedMimeName(*item.contentType));
        if (special.isValid())
            return special;
    }
    const QString extension = item.pathExtension();
    // The made-up base name leaves the extension as the only thing to match, and MatchExtension
    // keeps the database from looking at content, which a remote item does not have at hand. An
    // extension the database does not know yields its default type here, so the reported type is
    // not consulted.
    if (!extension.isEmpty())
        return m_database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    if (item.contentType) {
        const QMimeType reported = m_database.mimeTypeForName(normalizedMimeName(*item.contentType));
        if (reported.isValid())
            return reported;
    }
    return m_database.mimeTypeForName(QStringLiteral("application/octet-stream"));
}

QString FileTypeResolver::kindName(const FileItem& item) const
{
    // This text belongs to the one item, so it is returned before the cache, which holds one text
    // for all items of a type.
    if (item.kindDescription)
        return *item.kindDescription;
    const QMimeType type = contentType(item);
    const auto cached = m_kindByType.constFind(type.name());
    if (cached != m_kindByType.constEnd())
        return *cached;
    // The generic byte-stream type describes nothing; such files are documents.
    const QString description = type.isDefault() ? QString() : type.comment();
    const QString kind = description.isEmpty() ? QStringLiteral("Document") : capitalizedFirst(description);
    m_kindByType.insert(type.name(), kind);
    return kind;
}

bool FileTypeResolver::isPlainText(const FileItem& item) const
{
    return isPlainTextType(contentType(item));
}

bool FileTypeResolver::isPlainTextType(const QMimeType& type)
{
    // inherits() is also true for the type itself, so text/plain passes along with the types
    // derived from it.
    if (!type.inherits(QStringLiteral("text/plain")))
        return false;
    static const QStringList excluded{QStringLiteral("text/rtf"),
                                      QStringLiteral("application/rtf"),
                                      QStringLiteral("text/html"),
                                      QStringLiteral("application/xhtml+xml"),
                                      QStringLiteral("application/x-mimearchive"),
                                      QStringLiteral("multipart/related")};
    // Testing with inherits() rather than by name also rejects types derived from an excluded one.
    for (const auto& name : excluded) {
        if (type.inherits(name))
            return false;
    }
    // Some image formats are text underneath: image/svg+xml descends from text/plain by way of XML
    // and would pass without this test.
    if (type.name().startsWith(u"image/"))
        return false;
    const auto ancestors = type.allAncestors();
    for (const auto& ancestor : ancestors) {
        if (ancestor.startsWith(u"image/"))
            return false;
    }
    return true;
}

QIcon FileTypeResolver::icon(const FileItem& item, bool isLocalFile)
{
    // A symbol that is unknown or comes back null does not end the search; the item then gets a
    // folder or type icon.
    if (item.symbolName && SymbolIcons::hasSymbol(*item.symbolName)) {
        const QIcon symbol = SymbolIcons::icon(*item.symbolName);
        if (!symbol.isNull())
            return symbol;
    }
    // The table holds paths of this computer, so a remote folder that happens to have the same
    // path must not match. The comparison is by exact text.
    if (isLocalFile && item.isFolder()) {
        const QString special = specialFolderIcons().value(item.path);
        if (!special.isEmpty() && QIcon::hasThemeIcon(special))
            return QIcon::fromTheme(special);
    }
    return typeIcon(contentType(item));
}

QIcon FileTypeResolver::typeIcon(const QMimeType& type)
{
    const auto cached = m_iconsByType.constFind(type.name());
    if (cached != m_iconsByType.constEnd())
        return *cached;
    QIcon icon;
    // The exact icon name is tried before the generic one, and each is checked first because
    // fromTheme() may return a null icon for a missing name.
    if (QIcon::hasThemeIcon(type.iconName()))
        icon = QIcon::fromTheme(type.iconName());
    else if (QIcon::hasThemeIcon(type.genericIconName()))
        icon = QIcon::fromTheme(type.genericIconName());
    // Also catches a name the theme claims to have but delivers as a null icon.
    if (icon.isNull())
        icon =
            SymbolIcons::icon(type.name() == folderType ? QStringLiteral("folder") : QStringLiteral("doc"));
    // The bundled symbol is cached like a theme icon, so a type missing from the theme is not
    // searched for again.
    m_iconsByType.insert(type.name(), icon);
    return icon;
}

} // namespace Pallesk
