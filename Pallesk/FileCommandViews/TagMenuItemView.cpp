/*
 * Lays out one tool button per tag at fixed positions and paints each button's circle as a pixmap.
 * The look is settled in the constructor from the applied names and isn't updated afterwards. A
 * click travels by index to circleClicked(), which closes the surrounding menus and then hands the
 * tag to the callback.
 */
#include "TagMenuItemView.h"

#include "FinderTagColors.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QToolButton>

namespace Pallesk {

namespace {

constexpr int margin = 14;
constexpr int circle = 16;
constexpr int gap = 6;
constexpr int rowHeight = 26;

} // namespace

TagMenuItemView::TagMenuItemView(QList<FileTag> tags, QSet<QString> appliedTagNames, Toggle onToggle,
                                 QWidget* parent)
    : QWidget(parent), m_tags(std::move(tags)), m_appliedTagNames(std::move(appliedTagNames)),
      m_onToggle(std::move(onToggle))
{
    const auto count = int(m_tags.size());
    // Each circle takes 22 points (16 plus a gap of 6), and the extra 22 are both margins less the
    // gap after the last circle. Three tags give 88: the circles start at 14, 36 and 58, the last
    // ends at 74, and 14 remain on the right.
    setFixedSize(22 * count + 22, rowHeight);
    for (int index = 0; index < count; ++index) {
        const FileTag& tag = m_tags[index];
        const bool applied = m_appliedTagNames.contains(tag.name);
        auto* button = new QToolButton(this);
        button->setGeometry(margin + (circle + gap) * index, 5, circle, circle);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(circle, circle));
        button->setIcon(QIcon(circleImage(tag.color, applied, devicePixelRatioF())));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        const QString text =
            applied ? QStringLiteral("Remove “%1”").arg(tag.name) : QStringLiteral("Tag “%1”").arg(tag.name);
        button->setToolTip(text);
        button->setAccessibleName(text);
        // The index stays valid because m_tags isn't changed after construction.
        connect(button, &QToolButton::clicked, this, [this, index] { circleClicked(index); });
        m_buttons.append(button);
    }
}

QColor TagMenuItemView::tagColor(FileTagColor color)
{
    if (const auto shown = FinderTagColors::tagColor(color))
        return *shown;
    // The secondary text colour of the palette.
    return QPalette().color(QPalette::Disabled, QPalette::WindowText);
}

QPixmap TagMenuItemView::circleImage(FileTagColor color, bool applied, qreal devicePixelRatio)
{
    QPixmap image(QSize(circle, circle) * devicePixelRatio);
    // From here on drawing uses points: at a ratio of 2 the pixmap has 32 by 32 pixels, but the
    // coordinates still run from 0 to 16.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tagColor(color));
    // The inset of 1 point keeps the smoothed edge from being cut off at the border.
    painter.drawEllipse(QRectF(1, 1, circle - 2, circle - 2));
    if (applied) {
        // A bold white checkmark, 8 points wide, centred.
        QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath mark;
        mark.moveTo(4.5, 8.2);
        mark.lineTo(7.0, 10.7);
        mark.lineTo(11.5, 5.5);
        painter.drawPath(mark);
    }
    return image;
}

void TagMenuItemView::circleClicked(int index)
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            // Close the whole menu chain at once.
            QMenu* top = menu;
            // Submenus have their parent menu as parent widget, so this climbs to the outermost
            // one.
            while (auto* parentMenu = qobject_cast<QMenu*>(top->parentWidget()))
                top = parentMenu;
            top->close();
            menu->close();
            break;
        }
    }
    // Runs after the menus are told to close, and also when the row sits in no menu. An empty
    // callback is allowed.
    if (m_onToggle && index >= 0 && index < m_tags.size())
        m_onToggle(m_tags[index]);
}

} // namespace Pallesk
