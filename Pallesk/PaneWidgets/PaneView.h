#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QToolButton;

namespace Pallesk {

class ActivePaneIndicatorView;
class FileTableView;
class PaneProgressView;
class PaneSearchBar;
class PathControl;
class StatusLabel;

// The pane's own view, top to bottom: the active-pane strip, the path control, a separator, the search bar
// (hidden while no search is open), the file views
// with the no-results message and the progress overlay over them, and the status bar (status line, Git
// branch badge, the button that brings back a hidden terminal).
class PaneView : public QWidget {
    Q_OBJECT
public:
    explicit PaneView(ActivePaneIndicatorView* activeIndicator, QWidget* parent = nullptr);

    [[nodiscard]] ActivePaneIndicatorView* activeIndicator() const { return m_activeIndicator; }
    [[nodiscard]] PathControl* pathControl() const { return m_pathControl; }
    [[nodiscard]] PaneSearchBar* searchBar() const { return m_searchBar; }
    [[nodiscard]] FileTableView* tableView() const { return m_tableView; }
    [[nodiscard]] QLabel* noResultsLabel() const { return m_noResultsLabel; }
    [[nodiscard]] PaneProgressView* progressView() const { return m_progressView; }
    [[nodiscard]] StatusLabel* statusLabel() const { return m_statusLabel; }
    [[nodiscard]] QToolButton* gitBranchButton() const { return m_gitBranchButton; }
    [[nodiscard]] QToolButton* hiddenTerminalButton() const { return m_hiddenTerminalButton; }
    // The frame of the file views, and another file view in it (under the message and the overlay).
    [[nodiscard]] QWidget* fileArea() const { return m_fileArea; }
    void addFileView(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ActivePaneIndicatorView* m_activeIndicator;
    PathControl* m_pathControl;
    PaneSearchBar* m_searchBar;
    FileTableView* m_tableView;
    QLabel* m_noResultsLabel;
    PaneProgressView* m_progressView;
    StatusLabel* m_statusLabel;
    QToolButton* m_gitBranchButton;
    QToolButton* m_hiddenTerminalButton;
    QWidget* m_fileArea = nullptr;
    QGridLayout* m_fileStack = nullptr;
};

} // namespace Pallesk
