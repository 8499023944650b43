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

QIcon SidebarIcon::icon() const
{
    switch (m_kind) {
    case Kind::symbol:
        return SymbolIcons::icon(m_name);
    case Kind::themeIcon:
        if (m_name.isEmpty() || !QIcon::hasThemeIcon(m_name))
            return {};
        return QIcon::fromTheme(m_name);
    case Kind::tag: {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1;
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
    case SidebarIcon::Kind::themeIcon:
        return left.m_name == right.m_name;
    case SidebarIcon::Kind::tag:
        return left.m_tag == right.m_tag;
    case SidebarIcon::Kind::image:
        return left.m_image.cacheKey() == right.m_image.cacheKey();
    }
    return false;
}

} // namespace Pallesk
