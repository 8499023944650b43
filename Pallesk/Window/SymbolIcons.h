/*
 * Looks up icons in the desktop's icon theme by exact, case-sensitive symbol name; a name other
 * than the four listed gets the warning icon, so it stands out.
 */
#pragma once
// Temporary: replaced by the platform widgets' symbol mapping.
#include <QIcon>
#include <QString>
namespace Pallesk::SymbolIcons {
inline QIcon icon(const QString& name)
{
    if (name == u"xmark") return QIcon::fromTheme(QStringLiteral("window-close"));
    if (name == u"plus") return QIcon::fromTheme(QStringLiteral("list-add"));
    if (name == u"eject.fill") return QIcon::fromTheme(QStringLiteral("media-eject"));
    if (name == u"chevron.right.2") return QIcon::fromTheme(QStringLiteral("go-next"));
    return QIcon::fromTheme(QStringLiteral("dialog-warning"));
}
}
