#pragma once

#include "FileTag.h"

#include <QIcon>
#include <QString>
#include <QStringList>

namespace Pallesk {

// The icon of a sidebar row or menu item: a symbol of the program's, an icon of the desktop theme, a tag's
// colour dot, or a ready image.
class SidebarIcon {
public:
    enum class Kind { symbol, themeIcon, tag, image };

    SidebarIcon() = default;
    // A symbol name ("house", "externaldrive"), drawn by SymbolIcons.
    [[nodiscard]] static SidebarIcon symbol(const QString& name);
    // An icon of the desktop theme by its freedesktop name ("folder-cloud").
    [[nodiscard]] static SidebarIcon themeIcon(const QString& name);
    // The first of the theme's icons by these names (a program's own icon under the names its packages
    // install), else the symbol.
    [[nodiscard]] static SidebarIcon themeIcon(const QStringList& names, const QString& fallbackSymbol);
    // A tag, shown as its colour dot.
    [[nodiscard]] static SidebarIcon tag(const FileTag& tag);
    // A ready image, shown unchanged.
    [[nodiscard]] static SidebarIcon image(const QIcon& image);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The symbol's or theme icon's name (the first name tried); empty for the other kinds.
    [[nodiscard]] const QString& name() const { return m_name; }
    // A theme icon's further names, tried in order, and the symbol shown when the theme has none of them.
    [[nodiscard]] const QStringList& otherNames() const { return m_otherNames; }
    [[nodiscard]] const QString& fallbackSymbol() const { return m_fallbackSymbol; }
    [[nodiscard]] const FileTag& fileTag() const { return m_tag; }

    // The icon as it shows now: a theme icon whose names the theme lacks is its fallback symbol.
    [[nodiscard]] SidebarIcon shown() const;

    // The icon's image, drawn at the size its view asks for (a tag's dot is 12 points and never larger, a
    // ready image is unchanged); a null icon when the program or the theme has no such symbol or icon.
    [[nodiscard]] QIcon icon() const;

    // Same kind and names or tag; ready images are equal only to themselves (the same icon's data).
    friend bool operator==(const SidebarIcon& left, const SidebarIcon& right);

private:
    // The first of a theme icon's names that the theme has; empty when it has none.
    [[nodiscard]] QString themeName() const;

    Kind m_kind = Kind::image;
    QString m_name;
    QStringList m_otherNames;
    QString m_fallbackSymbol;
    FileTag m_tag;
    QIcon m_image;
};

} // namespace Pallesk
