#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The disc library metadata of a Blu-ray (BDMV/META/DL/bdmt_LANG.xml): the disc's title and its thumbnail
// pictures. Elements and attributes are matched by local name, whatever namespace the file declares.
struct BluRayDiscMetadata {
    // The text of the first "name" element inside a "title" element, trimmed; none without one.
    std::optional<QString> title;
    // The "href" attributes of the "thumbnail" elements, in document order, as the file writes them.
    QStringList thumbnailHrefs;

    // None when the bytes are no well-formed XML. A document type declaration is refused too, so the file
    // can declare no entities; nothing outside the bytes is ever loaded.
    [[nodiscard]] static std::optional<BluRayDiscMetadata> parse(QByteArrayView xml);

    // Reads the metadata of the disc at rootPath (its BDMV/META/DL folder) in the first preferred language
    // it has a file for, else in the first file in name order: the title, and the thumbnails that exist in
    // that folder, largest first. Thumbnails are the disc's own: an absolute href, one with a ".."
    // component, or one whose file (links followed, the folder's own included) lies outside the disc's
    // BDMV/META/DL is dropped. Blocking.
    struct Read {
        std::optional<QString> title;
        QStringList artworkPaths;
    };
    [[nodiscard]] static Read read(const QString& rootPath, const QStringList& preferredLanguageCodes);

    friend bool operator==(const BluRayDiscMetadata&, const BluRayDiscMetadata&) = default;
};

} // namespace Pallesk
