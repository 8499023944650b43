#pragma once

#include "PaneCommands.h"

#include <QMenu>
#include <QObject>

#include <memory>

namespace Pallesk {

// The File menu's Open With submenu. Each time it is about to open it borrows the Open With menu of the pane
// that would receive PaneCommands::openWithApplication now; when no pane offers one it shows a single
// disabled hint. Main thread only.
class OpenWithMenuController : public QObject {
    Q_OBJECT
public:
    static inline const QString& openWithApplication = PaneCommands::openWithApplication;

    static OpenWithMenuController& shared();
    explicit OpenWithMenuController(QObject* parent = nullptr);

    // Shared by the menu bars of every window.
    [[nodiscard]] QMenu* menu() const { return m_menu.get(); }

    // Refills the menu.
    void menuNeedsUpdate();

    [[nodiscard]] static QString hintTitle();

private:
    std::unique_ptr<QMenu> m_menu;
};

} // namespace Pallesk
