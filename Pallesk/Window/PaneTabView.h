#pragma once

#include <QMenu>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace Pallesk {

class ProgressSpinner;

// One tab of the tab strip: a centred title with a close button, and for a server tab a disconnect button
// or, while connecting, a spinner. The selected tab carries a bar along its bottom edge, in the accent colour
// on the active side.
class PaneTabView : public QWidget {
    Q_OBJECT
public:
    PaneTabView(const QString& title, const QString& toolTip, const std::optional<QString>& serverName,
                bool isConnecting, QWidget* parent = nullptr);

    std::function<void()> onSelect;
    std::function<void()> onClose;
    std::function<void()> onDisconnect;
    std::function<std::unique_ptr<QMenu>()> makeMenu;

    bool isSelected = false;
    bool isOnActiveSide = false;
    bool isClosable = true;
    bool showsLeadingSeparator = false;

    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QToolButton* closeButton() const { return m_closeButton; }
    [[nodiscard]] QToolButton* disconnectButton() const { return m_disconnectButton; }
    [[nodiscard]] ProgressSpinner* connectingSpinner() const { return m_connectingSpinner; }

    // The colour of the bar under the selected tab, or nothing when the tab draws none.
    [[nodiscard]] std::optional<QColor> selectionBarColor() const;

    // Applies the selected, hovered and closable state to the parts.
    void applyStyle();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutParts();
    void updateElidedTitle();

    QString m_title;
    QLabel* m_titleLabel;
    QToolButton* m_closeButton;
    QToolButton* m_disconnectButton;
    ProgressSpinner* m_connectingSpinner;
    bool m_isHovered = false;
};

} // namespace Pallesk
