#include "SidebarViewController.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Pallesk {

SidebarViewController::SidebarViewController(QWidget* parent)
    : QWidget(parent), m_outline(new QTreeWidget(this))
{
    m_outline->setHeaderHidden(true);
    m_outline->setFrameShape(QFrame::NoFrame);
    m_outline->setRootIsDecorated(false);
    m_outline->setAccessibleName(QStringLiteral("Sidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outline);
    reloadSections();
}

bool SidebarViewController::hasRows() const
{
    return m_outline->topLevelItemCount() > 0;
}

void SidebarViewController::reloadSections()
{
    // No section has rows, and every empty section is dropped.
    m_outline->clear();
    m_outline->expandAll();
}

} // namespace Pallesk
