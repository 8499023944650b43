#pragma once

#include "FileSystemProvider.h"
#include "PaneTabBar.h"
#include "Responder.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace Pallesk {

class PaneViewController;

// One side of the dual pane: its tabs, one pane each, the selected pane shown under the side's tab strip.
// Opens, selects, closes and removes tabs and answers the tab commands. Always holds at least one tab; the
// selected index always names one. Main thread only.
class PaneTabsViewController : public QWidget, public Responder {
    Q_OBJECT
public:
    static constexpr int tabBarHeight = 28;

    // The panes (at least one) become the tab set's; the index is brought into range.
    PaneTabsViewController(const QList<PaneViewController*>& panes, qint64 selectedIndex,
                           QWidget* parent = nullptr);
    ~PaneTabsViewController() override;

    // Told of every pane the tab set adopts (each inserted pane).
    std::function<void(PaneViewController*)> onAddPane;
    // Told of the selected pane after every selection and every removal.
    std::function<void(PaneViewController*)> onSelectedPaneChange;
    // Told after every insertion, selection and removal.
    std::function<void()> onTabsChange;

    [[nodiscard]] const QList<PaneViewController*>& panes() const { return m_panes; }
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] PaneViewController* selectedPane() const { return m_panes.at(m_selectedIndex); }
    [[nodiscard]] PaneTabBar* tabBar() const { return m_tabBar; }
    [[nodiscard]] QWidget* contentView() const { return m_contentView; }

    [[nodiscard]] bool showsTabBar() const { return m_showsTabBar; }
    // Shows the strip 28 points high, or hides it.
    void setShowsTabBar(bool shows);
    [[nodiscard]] bool isActiveSide() const { return m_isActiveSide; }
    void setActiveSide(bool isActiveSide) { m_isActiveSide = isActiveSide; }

    // Inserts the pane at index (clamped; the number of tabs appends). With select, selects and focuses it.
    void insertPane(PaneViewController* pane, int index, bool select);
    // A new pane for the provider and path, in the selected pane's view mode, right after the selected tab.
    void openTab(const FileSystemProviderPtr& provider, const QString& path, bool select);
    // Duplicates the selected tab.
    void openNewTab();
    // Ignores an index outside the tabs. With focus, the pane's file view takes the keyboard focus.
    void selectTab(int index, bool focus);
    // Takes the tab out and hands its pane to the caller, who tears it down (discardPane) or moves it;
    // nothing when the side has one tab or the index is outside the tabs.
    [[nodiscard]] PaneViewController* removePane(int index);
    // Closes a tab as the user does: asks first while its terminal runs a command, then removes and tears
    // the pane down. Does nothing while the side has one tab.
    void closeTab(int index);
    // Rebuilds the strip's tab values from the panes.
    void updateTabBar();
    // Selects the tab and answers its context menu.
    [[nodiscard]] std::unique_ptr<QMenu> makeTabMenu(int index);

    // What the strip shows for a pane.
    [[nodiscard]] static PaneTabBar::Tab makeTab(PaneViewController& pane);
    // Tears a removed pane down and deletes it; the views it showed go with it.
    static void discardPane(PaneViewController* pane);

    // Tab commands.
    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;

private:
    void adopt(PaneViewController* pane);
    void showSelectedPane();
    void focusSelectedPane();
    void removeAndDiscard(int index);
    void closeOtherTabs();
    void closeTabsToTheRight();
    void copyFolderPath();
    void copyFolderURL();
    void showFolderInFileManager();
    void openFolderInTerminal();

    QList<PaneViewController*> m_panes;
    int m_selectedIndex = 0;
    PaneTabBar* m_tabBar;
    QWidget* m_contentView;
    QVBoxLayout* m_contentLayout;
    QPointer<PaneViewController> m_shownPane;
    QPointer<QWidget> m_shownContent;
    bool m_showsTabBar = false;
    bool m_isActiveSide = false;
};

} // namespace Pallesk
