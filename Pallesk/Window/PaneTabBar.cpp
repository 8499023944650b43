/*
 * Keeps a row of tab views in step with a list of tabs, and offers those out of sight in a menu. A
 * changed list rebuilds the views, while a new selection or active side only restyles them; in
 * each case the selected tab is then scrolled into view. layoutTabs() sets the row's width and
 * decides whether the overflow button shows, and runs again when the strip or the viewport is
 * resized. Clicks on tabs leave through callbacks with the tab's index: the strip does not change
 * its own selection or list.
 */
#include "PaneTabBar.h"

#include "PaneTabAccessibility.h"
#include "PaneTabView.h"
#include "SymbolIcons.h"
#include "TabsScrollView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>

namespace Pallesk {

namespace {

constexpr int buttonHeight = 22;
constexpr int newTabButtonWidth = 24;
constexpr int trailingInset = 4;
constexpr int menuOffset = 4;

QToolButton* makeStripButton(const QString& symbol, const QString& description, const QString& toolTip,
                             QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setAutoRaise(true);
    // Without focus on click, the keyboard focus stays where it was when a strip button is used.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(description);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

PaneTabBar::PaneTabBar(QWidget* parent)
    : QWidget(parent), m_tabsScrollView(new TabsScrollView(this)), m_tabsStack(new QWidget),
      m_tabsLayout(new QHBoxLayout(m_tabsStack)),
      m_overflowButton(makeStripButton(QStringLiteral("chevron.right.2"), QStringLiteral("More Tabs"),
                                       QStringLiteral("Tabs Out of View"), this)),
      m_newTabButton(
          makeStripButton(QStringLiteral("plus"), QStringLiteral("New Tab"),
                          QStringLiteral("New Tab (%1)")
                              .arg(QKeySequence(Qt::CTRL | Qt::Key_T).toString(QKeySequence::NativeText)),
                          this)),
      m_separator(new QFrame(this))
{
    installPaneTabAccessibility();
    m_tabsLayout->setContentsMargins(0, 0, 0, 0);
    m_tabsLayout->setSpacing(0);

    m_tabsScrollView->setFrameShape(QFrame::NoFrame);
    m_tabsScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabsScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutTabs() sizes the row itself; a resizable widget would have its size managed by the
    // scroll area instead.
    m_tabsScrollView->setWidgetResizable(false);
    m_tabsScrollView->setAutoFillBackground(false);
    m_tabsScrollView->viewport()->setAutoFillBackground(false);
    // The row was made without a parent; the scroll area takes ownership of it here.
    m_tabsScrollView->setWidget(m_tabsStack);
    m_tabsStack->setAutoFillBackground(false);
    // The viewport can change size while the strip does not, as when the overflow button appears,
    // so its own resizes are watched too.
    m_tabsScrollView->viewport()->installEventFilter(this);

    m_overflowButton->setFixedSize(0, buttonHeight);
    m_overflowButton->hide();
    connect(m_overflowButton, &QToolButton::clicked, this, &PaneTabBar::overflowClicked);
    m_newTabButton->setFixedSize(newTabButtonWidth, buttonHeight);
    connect(m_newTabButton, &QToolButton::clicked, this, [this] {
        if (onNewTab)
            onNewTab();
    });

    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Plain);
    m_separator->setForegroundRole(QPalette::Mid);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, trailingInset, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabsScrollView, 1);
    layout->addWidget(m_overflowButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_newTabButton, 0, Qt::AlignVCenter);

    setAccessibleName(QStringLiteral("Tabs"));
}

void PaneTabBar::setTabs(const QList<Tab>& tabs)
{
    // An equal list keeps the existing views, and with them a press that is still in progress.
    if (tabs == m_tabs)
        return;
    m_tabs = tabs;
    rebuildTabViews();
}

void PaneTabBar::setSelectedIndex(int index)
{
    // The index is kept without a range check, so it may be set before its tab exists: until then
    // no view is marked selected and scrolling is skipped.
    m_selectedIndex = index;
    refreshTabViews();
    scrollSelectedTabIntoView();
}

void PaneTabBar::setActiveSide(bool isActiveSide)
{
    m_isActiveSide = isActiveSide;
    refreshTabViews();
    scrollSelectedTabIntoView();
}

void PaneTabBar::rebuildTabViews()
{
    for (auto* view : std::as_const(m_tabViews)) {
        // deleteLater() leaves the old view alive until control returns to the event loop, so it
        // is taken out of the layout and hidden now; otherwise it would share the row with the new
        // views.
        m_tabsLayout->removeWidget(view);
        view->hide();
        // A tab view may be in the middle of its own click handler.
        view->deleteLater();
    }
    m_tabViews.clear();

    // The callbacks hold a guarded pointer, as they may outlive the strip, and their index by
    // value. That index stays right because a changed list always gets new views.
    const QPointer<PaneTabBar> strip(this);
    for (int index = 0; index < m_tabs.size(); ++index) {
        const auto& tab = m_tabs.at(index);
        auto* view = new PaneTabView(tab.title, tab.toolTip, tab.serverName, tab.isConnecting, m_tabsStack);
        view->onSelect = [strip, index] {
            if (strip && strip->onSelectTab)
                strip->onSelectTab(index);
        };
        view->onClose = [strip, index] {
            if (strip && strip->onCloseTab)
                strip->onCloseTab(index);
        };
        view->onDisconnect = [strip, index] {
            if (strip && strip->onDisconnectTab)
                strip->onDisconnectTab(index);
        };
        view->makeMenu = [strip, index]() -> std::unique_ptr<QMenu> {
            if (!strip || !strip->makeTabMenu)
                return nullptr;
            return strip->makeTabMenu(index);
        };
        view->showsLeadingSeparator = index > 0;
        // A lone tab is not closable. Going from two tabs to one changes the list and rebuilds the
        // views, so the remaining tab gets the new value.
        view->isClosable = m_tabs.size() >= 2;
        view->applyStyle();
        m_tabsLayout->addWidget(view, 1);
        view->show();
        m_tabViews.append(view);
    }
    layoutTabs();
    refreshTabViews();
    scrollSelectedTabIntoView();
}

void PaneTabBar::refreshTabViews()
{
    for (int index = 0; index < m_tabViews.size(); ++index) {
        auto* view = m_tabViews.at(index);
        view->isSelected = index == m_selectedIndex;
        view->isOnActiveSide = m_isActiveSide;
        view->applyStyle();
    }
}

void PaneTabBar::layoutTabs()
{
    const QSize visible = m_tabsScrollView->viewport()->size();
    // Tabs share the viewport until each would fall below the minimum. If that minimum were 100,
    // three tabs in a viewport of 400 would get a row of 400, while five would get 500 and
    // overflow.
    const int rowWidth = std::max(visible.width(), int(m_tabs.size()) * minimumTabWidth);
    const QSize rowSize(rowWidth, visible.height());
    if (m_tabsStack->size() != rowSize)
        m_tabsStack->resize(rowSize);
    const bool overflows = rowWidth > visible.width();
    // Showing or resizing the button resizes the viewport, which calls this method again through
    // the event filter; leaving early once the button is right ends that cycle. isVisibleTo() asks
    // about the button alone, so the answer also holds while the strip itself is hidden.
    if (m_overflowButton->isVisibleTo(this) == overflows &&
        m_overflowButton->width() == (overflows ? overflowButtonWidth : 0))
        return;
    m_overflowButton->setVisible(overflows);
    m_overflowButton->setFixedWidth(overflows ? overflowButtonWidth : 0);
}

void PaneTabBar::scrollSelectedTabIntoView()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_tabViews.size())
        return;
    // Layout changes are applied lazily, so the strip, the row and the tabs are settled here, each
    // depending on the one before. Without this, a tab that was just added would be scrolled to by
    // an outdated position.
    layout()->activate();
    layoutTabs();
    m_tabsLayout->activate();
    m_tabsScrollView->ensureWidgetVisible(m_tabViews.at(m_selectedIndex), 0, 0);
}

std::unique_ptr<QMenu> PaneTabBar::makeOverflowMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setToolTipsVisible(true);
    // The viewport in the row's coordinates, with the scroll offset as its left edge. A tab that
    // is only partly in sight is listed too: offset 100 and width 300 cover 100 to 399, so a tab
    // from 350 to 449 is offered.
    const QRect visible(QPoint(m_tabsScrollView->horizontalScrollBar()->value(), 0),
                        m_tabsScrollView->viewport()->size());
    const QPointer<PaneTabBar> strip(this);
    for (int index = 0; index < m_tabViews.size() && index < m_tabs.size(); ++index) {
        if (visible.contains(m_tabViews.at(index)->geometry()))
            continue;
        auto* item = menu->addAction(m_tabs.at(index).title);
        item->setToolTip(m_tabs.at(index).toolTip);
        item->setData(index);
        item->setCheckable(true);
        item->setChecked(index == m_selectedIndex);
        connect(item, &QAction::triggered, this, [strip, index] {
            if (strip && strip->onSelectTab)
                strip->onSelectTab(index);
        });
    }
    return menu;
}

void PaneTabBar::overflowClicked()
{
    auto menu = makeOverflowMenu();
    // popup() returns while the menu is still open, so the local pointer must give it up; from
    // then on the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint anchor = m_overflowButton->mapToGlobal(QPoint(0, m_overflowButton->height() + menuOffset));
    menu.release()->popup(anchor);
}

void PaneTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The separator is not in the layout: it lies over the strip's bottom pixel row and is raised
    // above the tabs, so it must be placed again at each resize.
    m_separator->setGeometry(0, height() - 1, width(), 1);
    m_separator->raise();
    layoutTabs();
}

bool PaneTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabsScrollView->viewport() && event->type() == QEvent::Resize)
        layoutTabs();
    return QWidget::eventFilter(watched, event);
}

} // namespace Pallesk
