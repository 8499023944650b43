#pragma once

#include "FileTag.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace Pallesk {

// The row of coloured circles in a menu, one per tag; a click closes the menu and reports the tag. The
// caller decides which tags are offered and applied, and builds a new row each time it builds the menu.
class TagMenuItemView : public QWidget {
    Q_OBJECT
public:
    using Toggle = std::function<void(const FileTag&)>;

    TagMenuItemView(QList<FileTag> tags, QSet<QString> appliedTagNames, Toggle onToggle,
                    QWidget* parent = nullptr);

    [[nodiscard]] const QList<FileTag>& tags() const { return m_tags; }
    [[nodiscard]] const QSet<QString>& appliedTagNames() const { return m_appliedTagNames; }
    [[nodiscard]] QList<QAbstractButton*> circleButtons() const { return m_buttons; }

    // The 16-point image of one circle: the tag's colour (a neutral grey without colour), with a white
    // checkmark when applied.
    [[nodiscard]] static QPixmap circleImage(FileTagColor color, bool applied, qreal devicePixelRatio = 1);
    [[nodiscard]] static QColor tagColor(FileTagColor color);

private:
    void circleClicked(int index);

    QList<FileTag> m_tags;
    QSet<QString> m_appliedTagNames;
    Toggle m_onToggle;
    QList<QAbstractButton*> m_buttons;
};

} // namespace Pallesk
