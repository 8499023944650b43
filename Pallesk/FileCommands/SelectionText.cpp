/*
 * Builds clipboard text from the selection, falling back to the shown folder when nothing is
 * selected; the provider has a say in the paths but not in the names.
 */
#include "SelectionText.h"

#include "ProviderPath.h"

#include <QStringList>

namespace Pallesk::SelectionText {

QString copyPathText(const FileSystemProvider& provider, const QList<FileItem>& selection,
                     const QString& currentPath)
{
    // The fallback is returned as given, without passing through copyablePath, which takes an
    // item.
    if (selection.isEmpty())
        return currentPath;
    QStringList lines;
    for (const auto& item : selection)
        lines.append(provider.copyablePath(item));
    return lines.join(u'\n');
}

QString copyNameText(const QList<FileItem>& selection, const QString& currentPath)
{
    if (selection.isEmpty())
        return ProviderPath::lastComponent(currentPath);
    QStringList lines;
    for (const auto& item : selection)
        lines.append(item.name);
    return lines.join(u'\n');
}

} // namespace Pallesk::SelectionText
