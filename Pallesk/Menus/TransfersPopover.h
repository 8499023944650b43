#pragma once

#include <QFrame>
#include <QPointer>

namespace Pallesk {

// The floating panel under the Transfers button. It opens by itself while the user works in the panes, so it
// never takes the keyboard (a window that is never activated) and never swallows a click: a press
// anywhere outside it closes it and still reaches what was pressed (a pane, a row, a button). Escape closes
// it, and so do the application losing the active window and the main window moving, resizing, hiding or
// giving way to another window (a dialog). A press on the anchor (the button that toggles the panel itself)
// is left to the anchor.
class TransfersPopover : public QFrame {
    Q_OBJECT
public:
    explicit TransfersPopover(QWidget* parent = nullptr);
    ~TransfersPopover() override;

    // Shows the panel at geometry (global), above transientParent, without activating it.
    void showAt(const QRect& geometry, QWidget* transientParent);
    void setAnchor(QWidget* anchor) { m_anchor = anchor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] bool isInside(const QWidget* widget) const;
    void stopWatching();

    QPointer<QWidget> m_anchor;
    // The main window the panel stands on.
    QPointer<QWidget> m_owner;
    bool m_isWatching = false;
};

} // namespace Pallesk
