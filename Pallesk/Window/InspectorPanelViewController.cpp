#include "InspectorPanelViewController.h"

#include "Defaults.h"
#include "PaneViewController.h"
#include "SpaceMapViewController.h"

#include <QVBoxLayout>

namespace Pallesk {

InspectorPanelViewController::InspectorPanelViewController(QWidget* parent)
    : QWidget(parent), m_spaceMap(new SpaceMapViewController(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spaceMap);
    m_spaceMap->hide();
}

QString InspectorPanelViewController::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::info:
        return QStringLiteral("info");
    case Mode::spaceMap:
        return QStringLiteral("spaceMap");
    case Mode::transfers:
        return QStringLiteral("transfers");
    }
    return {};
}

void InspectorPanelViewController::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Defaults::standard().setString(QStringLiteral("InspectorMode"), rawValue(mode));
    m_spaceMap->setVisible(mode == Mode::spaceMap);
    if (m_inspectedPane)
        inspect(m_inspectedPane);
}

void InspectorPanelViewController::inspect(PaneViewController* pane)
{
    m_inspectedPane = pane;
}

} // namespace Pallesk
