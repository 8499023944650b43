/*
 * Builds a row of flat icon buttons, one per path item, which setItems() recreates from scratch on
 * each call, so a pointer from button() is valid only until the next one.
 */
#include "PathControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace Pallesk {

PathControl::PathControl(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    setFocusPolicy(Qt::NoFocus);
    // With the width ignored here and a minimum of 0 in minimumSizeHint(), a long path does not
    // widen the pane.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(22);
}

QSize PathControl::minimumSizeHint() const
{
    return {0, 22};
}

QToolButton* PathControl::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void PathControl::setItems(const QList<PathComponent>& items,
                           const std::function<QIcon(const PathComponent&)>& image)
{
    m_items = items;
    m_buttons.clear();
    // The layout holds separators and stretches as well as buttons; a stretch has no widget, and
    // deleting null does nothing.
    while (auto* child = m_layout->takeAt(0)) {
        delete child->widget();
        delete child;
    }
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    for (int index = 0; index < items.size(); ++index) {
        if (index > 0) {
            auto* separator = new QLabel(QStringLiteral("›"), this);
            separator->setFont(small);
            separator->setForegroundRole(QPalette::PlaceholderText);
            m_layout->addWidget(separator);
        }
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(12, 12));
        button->setFont(small);
        // Buttons read "&" as a mnemonic mark; names show it as it is.
        button->setText(QString(items.at(index).title).replace(u'&', QStringLiteral("&&")));
        if (image)
            button->setIcon(image(items.at(index)));
        // The index is captured by value and stays right because the buttons are replaced whenever
        // the items are.
        connect(button, &QToolButton::clicked, this, [this, index] {
            if (onItemClicked)
                onItemClicked(index);
        });
        m_layout->addWidget(button);
        m_buttons.append(button);
    }
    // The loop above also took the old stretch, which keeps the buttons packed to the leading
    // side.
    m_layout->addStretch(1);
}

} // namespace Pallesk
