/*
 * Draws one tab and turns mouse gestures on it into calls of the owner's callbacks. The
 * constructor fixes the title, server name and connecting state and builds the child widgets. The
 * selected, active-side, closable and separator flags are plain public fields, so after changing
 * one the owner has to call applyStyle to bring the tab's look up to date. Resizing goes through
 * layoutParts, which places the children by hand, and both paths end by eliding the title again.
 */
#include "PaneTabView.h"

#include "ProgressSpinner.h"
#include "SymbolIcons.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace Pallesk {

namespace {

constexpr int buttonSize = 16;
constexpr int buttonInset = 6;
constexpr int spinnerSize = 12;
// Equals the room taken on the left by the close button, 6 + 16 + 2 = 24, which keeps the title
// centred in the whole tab. Change it together with buttonInset or buttonSize.
constexpr int titleTrailingRoom = 24;
constexpr int barHeight = 2;
constexpr int separatorInset = 6;
constexpr qreal smallFontScale = 11.0 / 13.0;

QColor labelColor(const QPalette& palette, qreal alpha)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(alpha);
    return colour;
}

QToolButton* makeTabButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setIconSize(QSize(9, 9));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(buttonSize, buttonSize);
    return button;
}

} // namespace

PaneTabView::PaneTabView(const QString& title, const QString& toolTip,
                         const std::optional<QString>& serverName, bool isConnecting, QWidget* parent)
    : QWidget(parent), m_title(title), m_titleLabel(new QLabel(this)),
      m_closeButton(makeTabButton(QStringLiteral("xmark"), this)),
      m_disconnectButton(makeTabButton(QStringLiteral("eject.fill"), this)),
      m_connectingSpinner(new ProgressSpinner(spinnerSize, this))
{
    setToolTip(toolTip);
    // The Ignored width policy lets a layout stretch or squeeze tabs whatever width sizeHint
    // gives.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);

    m_titleLabel->setAlignment(Qt::AlignCenter);
    // Titles come from outside, so characters that look like markup must show as they are.
    m_titleLabel->setTextFormat(Qt::PlainText);
    // The label covers the middle of the tab, so mouse events there have to reach the tab itself.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_closeButton->setAccessibleName(QStringLiteral("Close Tab"));
    m_closeButton->setToolTip(
        QStringLiteral("Close Tab (%1)")
            .arg(QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::NativeText)));
    // onClose is looked up at the click, so the owner may set it after construction.
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });

    // The button and the spinner share one spot, so the button stays hidden while the tab is
    // connecting.
    m_disconnectButton->setHidden(!serverName || isConnecting);
    if (serverName) {
        const QString tip = QStringLiteral("Disconnect from “%1”").arg(*serverName);
        m_disconnectButton->setToolTip(tip);
        m_disconnectButton->setAccessibleName(tip);
    }
    connect(m_disconnectButton, &QToolButton::clicked, this, [this] {
        if (onDisconnect)
            onDisconnect();
    });
    if (isConnecting)
        m_connectingSpinner->start();

    // The full title, since the label may hold a shortened one.
    setAccessibleName(title);
    applyStyle();
}

QSize PaneTabView::sizeHint() const
{
    return {100, 28};
}

void PaneTabView::applyStyle()
{
    m_closeButton->setVisible(isClosable && (isSelected || m_isHovered));
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText,
                     isSelected ? labelColor(this->palette(), 1.0) : labelColor(this->palette(), 0.6));
    m_titleLabel->setPalette(palette);
    // Starts from the tab's own font, not the label's, so repeated calls do not shrink the text
    // further: 13 points gives 11 each time.
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * smallFontScale);
    font.setWeight(isSelected ? QFont::DemiBold : QFont::Normal);
    m_titleLabel->setFont(font);
    updateElidedTitle();
    update();
}

std::optional<QColor> PaneTabView::selectionBarColor() const
{
    if (!isSelected)
        return std::nullopt;
    return isOnActiveSide ? palette().color(QPalette::Highlight) : labelColor(palette(), 0.3);
}

void PaneTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isSelected)
        painter.fillRect(rect(), labelColor(palette(), 0.1));
    else if (m_isHovered)
        painter.fillRect(rect(), labelColor(palette(), 0.05));
    // The bar wins over the separator. In a tab 28 high the bar covers rows 26 and 27, the
    // separator rows 6 to 21.
    if (const auto bar = selectionBarColor())
        painter.fillRect(QRect(0, height() - barHeight, width(), barHeight), *bar);
    else if (showsLeadingSeparator)
        painter.fillRect(QRect(0, separatorInset, 1, height() - 2 * separatorInset),
                         palette().color(QPalette::Mid));
}

void PaneTabView::layoutParts()
{
    // In a tab of 100 by 28 the close button lands at (6, 6), the title at 24 with a width of 52,
    // and the disconnect button at (78, 6).
    const int middle = height() / 2;
    m_closeButton->move(buttonInset, middle - buttonSize / 2);
    const int titleLeft = buttonInset + buttonSize + 2;
    m_titleLabel->setGeometry(titleLeft, 0, std::max(0, width() - titleTrailingRoom - titleLeft), height());
    m_disconnectButton->move(width() - buttonInset - buttonSize, middle - buttonSize / 2);
    const QPoint centre = m_disconnectButton->geometry().center();
    // QRect::center rounds down, giving 85 for a button spanning 78 to 93. The added 1 puts the
    // spinner at 80, with 2 pixels free on either side.
    m_connectingSpinner->move(centre.x() - spinnerSize / 2 + 1, middle - spinnerSize / 2);
    updateElidedTitle();
}

void PaneTabView::updateElidedTitle()
{
    const QFontMetrics metrics(m_titleLabel->font());
    // Elides from m_title, not from the label's text, so a tab that grows wider gets its lost
    // characters back.
    m_titleLabel->setText(metrics.elidedText(m_title, Qt::ElideMiddle, std::max(0, m_titleLabel->width())));
}

void PaneTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void PaneTabView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        if (onSelect)
            onSelect();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PaneTabView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        if (onClose)
            onClose();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PaneTabView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (!makeMenu)
        return;
    auto menu = makeMenu();
    if (!menu)
        return;
    // popup returns at once, so this scope cannot keep the menu; from here on it deletes itself
    // when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu.release()->popup(event->globalPos());
}

void PaneTabView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_isHovered = true;
    applyStyle();
}

void PaneTabView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_isHovered = false;
    applyStyle();
}

void PaneTabView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The label's palette and font are copies derived from this widget's, so a theme change has to
    // be carried over again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyStyle();
}

} // namespace Pallesk
