/*
 * Turns facts about files into the strings and label/value rows that the inspector shows. Small
 * formatters for durations, counts, sizes, access bits and dates sit at the bottom, and the row
 * builders, the subtitle and the selection summary are composed from them. Optional facts that are
 * absent leave out their row or part. Nothing here keeps state or reads the disk; number and date
 * forms come from the default QLocale at the time of the call, while the words are fixed English.
 */
#include "InspectorTexts.h"

#include "ByteCountFormatter.h"
#include "LocalPath.h"
#include "ProviderPath.h"
#include "TransferJobTexts.h"

#include <QLocale>

#include <cmath>

namespace Pallesk::InspectorTexts {

QString formattedDuration(double seconds)
{
    // Rounding comes before the split, so 59.6 becomes 60 and reads "1:00", not "0:60". Negative
    // input is clamped to 0 and reads "0:00".
    const qint64 total = std::max<qint64>(0, qint64(std::llround(seconds)));
    const qint64 hours = total / 3600;
    // For 3723 seconds: hours 1, minutes 123 / 60 = 2, rest 3, giving "1:02:03". The leading part
    // is never padded.
    const qint64 minutes = (total % 3600) / 60;
    const qint64 rest = total % 60;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (total >= 3600)
        return QString::number(hours) + u':' + two(minutes) + u':' + two(rest);
    return QString::number(minutes) + u':' + two(rest);
}

QString itemCountText(int count)
{
    // Only exactly 1 is singular; 0 reads "0 items".
    return count == 1 ? QStringLiteral("1 item") : QLocale().toString(count) + QStringLiteral(" items");
}

QString exactSizeText(qint64 bytes)
{
    return ByteCountFormatter::string(bytes) + QStringLiteral(" (") + QLocale().toString(bytes) +
           QStringLiteral(" bytes)");
}

QString accessText(bool read, bool write, bool execute)
{
    QStringList parts;
    if (read)
        parts.append(QStringLiteral("Read"));
    if (write)
        parts.append(QStringLiteral("Write"));
    if (execute)
        parts.append(QStringLiteral("Execute"));
    return parts.isEmpty() ? QStringLiteral("No access") : parts.join(QStringLiteral(", "));
}

QString dateText(const QDateTime& date)
{
    const QLocale locale;
    // Converted before the date and time are split, so that a UTC time near midnight shows the
    // user's own day.
    const auto local = date.toLocalTime();
    return locale.toString(local.date(), JobTextFormats::mediumDateFormat(locale)) + QStringLiteral(" at ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QList<SectionRow> generalRows(const FileDetails& details, const QString& kindName)
{
    const auto& item = details.item;
    QList<SectionRow> rows{{QStringLiteral("Kind"), kindName}};
    if (details.itemCount)
        rows.append({QStringLiteral("Contains"), itemCountText(*details.itemCount)});
    // A plain folder gets no size row even if it carries a size; a package is a directory but
    // shows its size as a file does.
    if ((!item.isDirectory || item.isPackage) && item.sizeInBytes)
        rows.append({QStringLiteral("Size"), exactSizeText(*item.sizeInBytes)});
    // Paths are shown as text: bytes that are not UTF-8 show as U+FFFD.
    rows.append({QStringLiteral("Where"),
                 LocalPath::displayText(ProviderPath::parent(item.path).value_or(item.path))});
    // The destination is shown as the details hold it; it is not resolved here.
    if (details.symbolicLinkDestination)
        rows.append({QStringLiteral("Links to"), LocalPath::displayText(*details.symbolicLinkDestination)});
    if (details.createdAt)
        rows.append({QStringLiteral("Created"), dateText(*details.createdAt)});
    if (item.modifiedAt)
        rows.append({QStringLiteral("Modified"), dateText(*item.modifiedAt)});
    if (item.isHidden)
        rows.append({QStringLiteral("Hidden"), QStringLiteral("Yes")});
    return rows;
}

QList<SectionRow> permissionRows(const FileDetails& details)
{
    if (!details.permissions)
        return {};
    using Audience = FilePermissions::Audience;
    const auto& permissions = *details.permissions;
    const auto access = [&](Audience audience) {
        return accessText(permissions.canRead(audience), permissions.canWrite(audience),
                          permissions.canExecute(audience));
    };
    // Adds the account name when it is known, as in "Owner (name)"; otherwise the label stands
    // alone.
    const auto named = [](const QString& label, const std::optional<QString>& name) {
        return name ? label + QStringLiteral(" (") + *name + u')' : label;
    };
    return {{named(QStringLiteral("Owner"), details.ownerName), access(Audience::owner)},
            {named(QStringLiteral("Group"), details.groupName), access(Audience::group)},
            {QStringLiteral("Everyone"), access(Audience::others)},
            {QStringLiteral("Mode"),
             permissions.symbolicText() + QStringLiteral(" (") + permissions.octalText() + u')'}};
}

QString itemSubtitle(const FileDetails& details, const QString& kindName)
{
    QStringList parts;
    if (!kindName.isEmpty())
        parts.append(kindName);
    // A known count wins over a size, and a count of 0 still counts as known, since the optional
    // is tested and not its value.
    if (details.itemCount)
        parts.append(itemCountText(*details.itemCount));
    else if (details.item.sizeInBytes)
        parts.append(ByteCountFormatter::string(*details.item.sizeInBytes));
    return parts.join(QStringLiteral(" \u2014 "));
}

Summary summary(const QList<FileItem>& items)
{
    qint64 total = 0;
    int folders = 0;
    for (const auto& item : items) {
        // An item of unknown size adds 0, so the total can be lower than the real one.
        total += item.sizeInBytes.value_or(0);
        if (item.isFolder())
            ++folders;
    }
    const QLocale locale;
    QString totalText = exactSizeText(total);
    if (folders > 0)
        totalText += QStringLiteral(", excluding folders");
    // The title is always plural, as callers pass two or more items. Whatever is not a folder
    // counts as a file: 5 items with 2 folders give Files 3, Folders 2.
    return {locale.toString(items.size()) + QStringLiteral(" items"),
            ByteCountFormatter::string(total),
            {QStringLiteral("Selection"),
             {{QStringLiteral("Files"), locale.toString(items.size() - folders)},
              {QStringLiteral("Folders"), locale.toString(folders)},
              {QStringLiteral("Total size"), totalText}}}};
}

} // namespace Pallesk::InspectorTexts
