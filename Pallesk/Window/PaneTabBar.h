#pragma once

#include <QList>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QHBoxLayout;
class QToolButton;

namespace Pallesk {

class PaneTabView;
class TabsScrollView;

// The tab strip of one side: a row of equally wide tabs (at least 100 points each) in a horizontal scroller,
// an overflow button listing the tabs out of view, and a new-tab button. It knows nothing of panes: its
// owner gives it tab values and the selected index and receives the user's gestures by tab index.
class PaneTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumTabWidth = 100;
    static constexpr int overflowButtonWidth = 20;

    struct Tab {
        QString title;
        QString toolTip;
        // Present only for server tabs; they offer the disconnect button.
        std::optional<QString> serverName;
        bool isConnecting = false;

        friend bool operator==(const Tab&, const Tab&) = default;
    };

    explicit PaneTabBar(QWidget* parent = nullptr);

    std::function<void(int)> onSelectTab;
    std::function<void(int)> onCloseTab;
    std::function<void(int)> onDisconnectTab;
    std::function<void()> onNewTab;
    std::function<std::unique_ptr<QMenu>(int)> makeTabMenu;

    [[nodiscard]] const QList<Tab>& tabs() const { return m_tabs; }
    // Rebuilds the tab views when the list differs from the current one.
    void setTabs(const QList<Tab>& tabs);
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    // Restyles the tab views and scrolls the selected tab into view, also when the value is unchanged.
    void setSelectedIndex(int index);
    [[nodiscard]] bool isActiveSide() const { return m_isActiveSide; }
    void setActiveSide(bool isActiveSide);

    [[nodiscard]] TabsScrollView* tabsScrollView() const { return m_tabsScrollView; }
    [[nodiscard]] QWidget* tabsStack() const { return m_tabsStack; }
    [[nodiscard]] QToolButton* overflowButton() const { return m_overflowButton; }
    [[nodiscard]] QToolButton* newTabButton() const { return m_newTabButton; }
    [[nodiscard]] QList<PaneTabView*> tabViews() const { return m_tabViews; }

    // The menu of the tabs not wholly in view, with a check mark on the selected one; popped up by the
    // overflow button.
    [[nodiscard]] std::unique_ptr<QMenu> makeOverflowMenu();

    // Sizes the row and shows or hides the overflow button; runs on every resize.
    void layoutTabs();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildTabViews();
    void refreshTabViews();
    void scrollSelectedTabIntoView();
    void overflowClicked();

    QList<Tab> m_tabs;
    int m_selectedIndex = 0;
    bool m_isActiveSide = false;
    TabsScrollView* m_tabsScrollView;
    QWidget* m_tabsStack;
    QHBoxLayout* m_tabsLayout;
    QToolButton* m_overflowButton;
    QToolButton* m_newTabButton;
    QFrame* m_separator;
    QList<PaneTabView*> m_tabViews;
};

} // namespace Pallesk
