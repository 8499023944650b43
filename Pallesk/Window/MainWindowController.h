#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>

class QToolBar;

namespace Pallesk {

class BrowserSplitViewController;
class MainToolbarController;

// One browser window: the browser split view as its content, the toolbar's place, the frame saved under
// "MainWindow", and the question before closing while its terminals run commands. Deleted once closed.
class MainWindowController : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int initialWidth = 1180;
    static constexpr int initialHeight = 720;
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 420;

    explicit MainWindowController(QWidget* parent = nullptr);
    ~MainWindowController() override;

    // Gives a new window its menu bar, fills its toolbar and joins the window's commands to the chain;
    // answers the toolbar's controller, owned by the window. The menus install it before the first window
    // opens; a window made without it has an empty toolbar and no menu bar.
    using MenusInstaller =
        std::function<MainToolbarController*(QMainWindow*, QToolBar*, BrowserSplitViewController*)>;
    static void setMenusInstaller(MenusInstaller installer);

    // Called when the window closes.
    std::function<void()> onClose;

    [[nodiscard]] BrowserSplitViewController* browserViewController() const
    {
        return m_browserViewController;
    }
    // The main toolbar ("BrowserToolbar.v4"), icons only, and the controller of its items.
    [[nodiscard]] QToolBar* toolbar() const { return m_toolbar; }
    [[nodiscard]] MainToolbarController* toolbarController() const { return m_toolbarController; }
    [[nodiscard]] bool isCloseConfirmed() const { return m_isCloseConfirmed; }

    // The terminals of this window's panes that run a command (left side first).
    [[nodiscard]] int runningTerminalCount() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restoreFrame();
    void saveFrame();

    BrowserSplitViewController* m_browserViewController;
    QToolBar* m_toolbar;
    MainToolbarController* m_toolbarController = nullptr;
    bool m_isCloseConfirmed = false;
    bool m_isRestoringFrame = false;
    QTimer m_frameSaving;
};

} // namespace Pallesk
