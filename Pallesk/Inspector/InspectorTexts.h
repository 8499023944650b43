#pragma once

#include "FileDetails.h"
#include "FileItem.h"
#include "InspectorSection.h"

#include <QList>
#include <QString>

namespace Pallesk {

// The texts of the inspector's header and item sections, from the facts alone (tested without views).
namespace InspectorTexts {

// "1:02:03" from an hour up, else "4:05".
[[nodiscard]] QString formattedDuration(double seconds);
// "1 item" or "N items".
[[nodiscard]] QString itemCountText(int count);
// The byte-count text, " (", the exact count grouped in the user's locale, " bytes)".
[[nodiscard]] QString exactSizeText(qint64 bytes);
// "Read, Write, Execute" for the bits set, or "No access".
[[nodiscard]] QString accessText(bool read, bool write, bool execute);

// Kind, Contains, Size, Where, Links to, Created, Modified, Hidden, each when it applies.
[[nodiscard]] QList<SectionRow> generalRows(const FileDetails& details, const QString& kindName);
// Owner, Group, Everyone and Mode, from the details' permissions (none without them).
[[nodiscard]] QList<SectionRow> permissionRows(const FileDetails& details);
// The subtitle of one item: its kind and its count or size text, joined with " — ".
[[nodiscard]] QString itemSubtitle(const FileDetails& details, const QString& kindName);
// A date as the inspector writes it: abbreviated date and short time in the user's locale.
[[nodiscard]] QString dateText(const QDateTime& date);

// The summary of two or more selected items.
struct Summary {
    QString title;
    QString subtitle;
    InspectorSection section;
};
[[nodiscard]] Summary summary(const QList<FileItem>& items);

} // namespace InspectorTexts

} // namespace Pallesk
