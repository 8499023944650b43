/*
 * Switches one panel between three pages that are built once and stay in its layout, so a change
 * of mode only changes which page is visible. A new mode is stored, then shown, then the last
 * inspected pane is inspected again, so the new page fills without a new selection. Only the info
 * page and the space map get their content from inspect(); the transfer page is given nothing
 * there.
 */
#include "InspectorPanelViewController.h"

#include "Defaults.h"
#include "InspectorViewController.h"
#include "PaneViewController.h"
#include "SpaceMapViewController.h"
#include "TransferDetailsViewController.h"

#include <QVBoxLayout>

namespace Pallesk {

namespace {

const QString modeKey = QStringLiteral("InspectorMode");

} // namespace

InspectorPanelViewController::InspectorPanelViewController(QWidget* parent)
    : QWidget(parent), m_mode(storedMode()), m_info(new InspectorViewController(this)),
      m_spaceMap(new SpaceMapViewController(this)), m_transferDetails(new TransferDetailsViewController(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_info);
    layout->addWidget(m_spaceMap);
    layout->addWidget(m_transferDetails);
    showCurrentMode();
}

InspectorPanelViewController::Mode InspectorPanelViewController::storedMode()
{
    // Compares the stored text with each mode's raw value, so rawValue() stays the single spelling
    // for both reading and writing.
    const auto stored = Defaults::standard().string(modeKey);
    for (const auto mode : {Mode::info, Mode::spaceMap, Mode::transfers}) {
        if (stored == rawValue(mode))
            return mode;
    }
    return Mode::info;
}

void InspectorPanelViewController::showCurrentMode()
{
    m_info->setVisible(m_mode == Mode::info);
    m_spaceMap->setVisible(m_mode == Mode::spaceMap);
    m_transferDetails->setVisible(m_mode == Mode::transfers);
    if (m_mode != Mode::spaceMap)
        m_spaceMap->stopMeasuring();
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
    Defaults::standard().setString(modeKey, rawValue(mode));
    showCurrentMode();
    if (m_inspectedPane)
        inspect(m_inspectedPane);
}

void InspectorPanelViewController::inspect(PaneViewController* pane)
{
    // Stored before the check, so a closed panel still knows its pane for a later setMode(). The
    // guarded pointer turns null when the pane is destroyed, and setMode() then inspects nothing.
    m_inspectedPane = pane;
    if (!isShown || !pane)
        return;
    if (m_mode == Mode::info) {
        m_info->update(pane->selectedItems(), pane->history().currentPath, pane->provider());
    } else if (m_mode == Mode::spaceMap) {
        QSet<QString> selected;
        for (const auto& item : pane->selectedItems())
            selected.insert(item.path);
        m_spaceMap->show(pane->history().currentPath, pane->provider(), selected);
    }
}

} // namespace Pallesk
