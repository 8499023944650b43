/*
 * Describes an icon by a kind and the fields that kind uses, and makes the QIcon only when icon is
 * called. The theme is asked again at each call of shown or icon, so the same object follows a
 * theme change. operator== compares the descriptions, not the drawn results, so icons that look
 * alike can still differ.
 */
#include "SidebarIcon.h"

#include "FinderTagColors.h"
#include "SymbolIcons.h"

#include <QGuiApplication>
#include <QPalette>

namespace Pallesk {

namespace {

constexpr int tagDotSide = 12;

} // namespace

SidebarIcon SidebarIcon::symbol(const QString& name)
{
    SidebarIcon icon;
    icon.m_kind = Kind::symbol;
    icon.m_name = name;
    return icon;
}

SidebarIcon SidebarIcon::themeIcon(const QString& name)
{
    SidebarIcon icon;
    icon.m_kind = Kind::themeIcon;
    icon.m_name = name;
    return icon;
}

SidebarIcon SidebarIcon::themeIcon(const QStringList& names, const QString& fallbackSymbol)
{
    // An empty list is allowed: value(0) gives an empty name, which themeName skips, and the
    // fallback symbol is shown.
    SidebarIcon icon = themeIcon(names.value(0));
    icon.m_otherNames = names.mid(1);
    icon.m_fallbackSymbol = fallbackSymbol;
    return icon;
}

SidebarIcon SidebarIcon::tag(const FileTag& tag)
{
    SidebarIcon icon;
    icon.m_kind = Kind::tag;
    icon.m_tag = tag;
    return icon;
}

SidebarIcon SidebarIcon::image(const QIcon& image)
{
    SidebarIcon icon;
    icon.m_kind = Kind::image;
    icon.m_image = image;
    return icon;
}

QString SidebarIcon::themeName() const
{
    for (const QString& name : QStringList{m_name} + m_otherNames) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return name;
    }
    return {};
}

SidebarIcon SidebarIcon::shown() const
{
    // A theme icon without a fallback symbol is returned as it is, even when the theme has none of
    // its names.
    if (m_kind != Kind::themeIcon || m_fallbackSymbol.isEmpty() || !themeName().isEmpty())
        return *this;
    return symbol(m_fallbackSymbol);
}

QIcon SidebarIcon::icon() const
{
    switch (m_kind) {
    case Kind::symbol:
        return SymbolIcons::icon(m_name);
    case Kind::themeIcon:
        if (const QString name = themeName(); !name.isEmpty())
            return QIcon::fromTheme(name);
        return m_fallbackSymbol.isEmpty() ? QIcon() : SymbolIcons::icon(m_fallbackSymbol);
    case Kind::tag: {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1;
        // The palette is read at each call, so a QIcon kept across a palette change keeps its old
        // ring colour.
        const QColor outline = QGuiApplication::palette().color(QPalette::PlaceholderText);
        return QIcon(FinderTagColors::tagDotImage(m_tag.color, tagDotSide, outline, ratio));
    }
    case Kind::image:
        return m_image;
    }
    return {};
}

bool operator==(const SidebarIcon& left, const SidebarIcon& right)
{
    if (left.m_kind != right.m_kind)
        return false;
    switch (left.m_kind) {
    case SidebarIcon::Kind::symbol:
        return left.m_name == right.m_name;
    case SidebarIcon::Kind::themeIcon:
        return left.m_name == right.m_name && left.m_otherNames == right.m_otherNames &&
               left.m_fallbackSymbol == right.m_fallbackSymbol;
    case SidebarIcon::Kind::tag:
        return left.m_tag == right.m_tag;
    case SidebarIcon::Kind::image:
        // Copies of one QIcon share this key, while two icons built separately from the same
        // picture do not. Null icons all have key 0 and are equal.
        return left.m_image.cacheKey() == right.m_image.cacheKey();
    }
    return false;
}

} // namespace Pallesk
