#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace Pallesk {

class InspectorViewController;
class PaneViewController;
class SpaceMapViewController;
class TransferDetailsViewController;

// The window's inspector panel: facts and previews of the selection, the space map, or the transfer
// details. It shows one of its children at a time, by its mode (kept under "InspectorMode"); the transfer
// details keep following the queue while hidden, the info page keeps what it showed last. The space map
// measures only while it is shown: leaving its mode or collapsing the panel stops it.
class InspectorPanelViewController : public QWidget {
    Q_OBJECT
public:
    enum class Mode { info, spaceMap, transfers };

    explicit InspectorPanelViewController(QWidget* parent = nullptr);

    [[nodiscard]] Mode mode() const { return m_mode; }
    // Stores the mode (also under "InspectorMode") and inspects the last inspected pane again; nothing when
    // unchanged.
    void setMode(Mode mode);
    [[nodiscard]] static QString rawValue(Mode mode);

    // Set by the browser split view: the panel is open.
    bool isShown = false;
    [[nodiscard]] PaneViewController* inspectedPane() const { return m_inspectedPane; }
    // Remembers the pane; an open panel shows its selection (or its folder's space map).
    void inspect(PaneViewController* pane);

    [[nodiscard]] InspectorViewController* infoViewController() const { return m_info; }
    [[nodiscard]] SpaceMapViewController* spaceMapViewController() const { return m_spaceMap; }
    [[nodiscard]] TransferDetailsViewController* transferDetailsViewController() const
    {
        return m_transferDetails;
    }

private:
    // The mode stored under "InspectorMode"; info for a missing or unknown value.
    [[nodiscard]] static Mode storedMode();
    void showCurrentMode();

    Mode m_mode = Mode::info;
    QPointer<PaneViewController> m_inspectedPane;
    InspectorViewController* m_info;
    SpaceMapViewController* m_spaceMap;
    TransferDetailsViewController* m_transferDetails;
};

} // namespace Pallesk
