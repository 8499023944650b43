#pragma once

#include "Defaults.h"

#include <QPointer>
#include <QSplitter>

#include <functional>
#include <optional>

namespace Pallesk {

// A tab's content: the pane's file views on top and, once the user opens it, the pane's terminal below. The
// terminal opens at a remembered height, the divider keeps both parts above their minimum heights, and the
// height the user last set is remembered application-wide under "TerminalHeight".
class PaneTerminalSplitView : public QSplitter {
    Q_OBJECT
public:
    static constexpr double minimumPaneHeight = 140;
    static constexpr double minimumTerminalHeight = 110;
    static constexpr double defaultTerminalHeight = 220;

    explicit PaneTerminalSplitView(QWidget* contentView, QWidget* parent = nullptr);

    // Places the terminal view under the content, at height (the remembered height when none is given).
    // Does nothing while that view is already shown here. The owner takes the terminal out by removing its
    // view; it is kept and shown again by the next call.
    void showTerminal(QWidget* terminalView, std::optional<double> height = std::nullopt);

    // Called after the user changed the terminal's height.
    std::function<void()> onTerminalHeightChange;

    [[nodiscard]] QWidget* contentView() const { return m_contentView; }
    [[nodiscard]] QWidget* terminalView() const { return m_terminalView; }
    // True while the terminal view is placed in this split view.
    [[nodiscard]] bool isShowingTerminal() const;
    [[nodiscard]] double terminalHeight() const { return m_terminalHeight; }
    [[nodiscard]] int dividerThickness() const { return handleWidth(); }

    // The divider position the limits allow for a proposed one: the pane keeps 140 points and the terminal
    // 110.
    [[nodiscard]] int limitedDividerPosition(int proposed) const;

protected:
    QSplitterHandle* createHandle() override;

private:
    friend class TerminalSplitHandle;
    void recordHeight();
    void moveDivider(int position);

    QPointer<QWidget> m_contentView;
    QPointer<QWidget> m_terminalView;
    bool m_isPlacingTerminal = false;
    double m_terminalHeight = defaultTerminalHeight;
};

} // namespace Pallesk
