#pragma once

#include "FilterFieldCommand.h"
#include "ToolbarLayoutStore.h"
#include "TransfersPopover.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

namespace Pallesk {

class PaneViewController;

// The main window's toolbar: the items it offers and shows by default, the layout the user arranged (saved
// under "BrowserToolbar.v4"), the filter field and the view-mode control kept in step with the window's
// active pane, the Transfers button kept in step with the transfer queue, and the transfers popover. Every
// item but Transfers and the filter field sends its command to the focused responders. Main thread only.
class MainToolbarController : public QObject {
    Q_OBJECT
public:
    static inline const QString autosaveName = QStringLiteral("BrowserToolbar.v4");
    static constexpr int filterFieldWidth = 220;
    // The field narrows down to this in a narrow window before it would go into the overflow menu.
    static constexpr int minimumFilterFieldWidth = 120;

    explicit MainToolbarController(QObject* parent = nullptr);
    ~MainToolbarController() override;

    // The window whose toolbar this is.
    QPointer<QMainWindow> window;

    [[nodiscard]] static const QStringList& toolbarDefaultItemIdentifiers();
    [[nodiscard]] static QStringList toolbarAllowedItemIdentifiers();

    // Fills toolBar with the saved layout (the default one when none is saved) and keeps it.
    void install(QToolBar* toolBar);
    [[nodiscard]] QToolBar* toolBar() const { return m_toolBar; }
    // Puts the item for identifier at the end of toolBar; false for an identifier the toolbar does not know.
    bool insertItem(QToolBar* toolBar, const QString& identifier);
    // The identifiers of the items shown now.
    [[nodiscard]] QStringList currentItemIdentifiers() const;
    // Shows the layout and saves it.
    void applyLayout(const QStringList& identifiers);
    // The customisation palette, as a sheet of the window.
    void runCustomizationPalette();

    // The window's active pane: the selected pane of its dual pane's active side.
    [[nodiscard]] PaneViewController* activePane() const;

    // Filter field.
    void filterFieldChanged(const QString& text);
    bool filterFieldCommand(FilterFieldCommand command);
    void updateFilterField(PaneViewController* pane);
    // View-mode control.
    void updateViewModeItem(PaneViewController* pane);

    // Transfers button and popover.
    void updateTransfersItem();
    [[nodiscard]] static QString transfersSummary();
    void showTransfers();
    void toggleTransfersPopover();
    void showTransferDetails();
    void showTransfersPopoverIfNeeded();
    [[nodiscard]] bool isTransfersPopoverShown() const;
    // The compact transfer list shown in the popover; without one the Transfers button only shows the
    // summary and its popover stays closed.
    void setTransfersView(QWidget* view);
    [[nodiscard]] bool hasTransfersView() const { return m_transfersView != nullptr; }

    // The items last built, empty once the toolbar dropped them.
    [[nodiscard]] QAction* transfersItem() const { return m_transfersItem; }
    [[nodiscard]] QLineEdit* filterItem() const { return m_filterItem; }
    [[nodiscard]] QButtonGroup* viewModeItem() const { return m_viewModeItem; }
    [[nodiscard]] QFrame* transfersPopover() const { return m_transfersPopover; }

    // Delay before the popover shows after a job was added.
    static constexpr int popoverDelayMilliseconds = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Narrows the search field to the room left after the items before it (flexible spaces giving theirs up),
    // so that the items after it go into the overflow menu first.
    void fitFilterField();
    QAction* makeCommandItem(QToolBar* toolBar, const QString& identifier, const QString& text,
                             const QString& symbol, const QString& command);
    QWidget* makeViewModeGroup(QToolBar* toolBar);
    QWidget* makeArrangeItem(QToolBar* toolBar);
    QWidget* makeFilterField(QToolBar* toolBar);
    void addWidgetItem(QToolBar* toolBar, const QString& identifier, QWidget* widget);
    [[nodiscard]] bool isPaneOfThisWindow(PaneViewController* pane) const;
    void observeNotifications();
    void showPopover(QWidget* anchor);
    // anchor: the button that toggles the popover, whose own presses leave it to the button.
    void showPopoverAt(const QPoint& globalTopCentre, QWidget* anchor = nullptr);

    ToolbarLayoutStore m_store;
    QPointer<QToolBar> m_toolBar;
    QPointer<TransfersPopover> m_transfersPopover;
    QPointer<QWidget> m_transfersView;
    QPointer<QAction> m_transfersItem;
    QPointer<QLineEdit> m_filterItem;
    QPointer<QButtonGroup> m_viewModeItem;
};

} // namespace Pallesk
