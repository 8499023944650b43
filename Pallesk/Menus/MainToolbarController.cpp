/*
 * Fills a window's toolbar from a list of item identifiers and keeps the items in step with the
 * active pane and the transfer queue. install has to come first: it stores the toolbar and applies
 * the saved layout, and applyLayout later rebuilds everything whenever the customization dialog
 * reports a change. Notifications bring a pane's filter and view mode to the toolbar, while typing
 * and clicks go back to the pane directly or through the CommandRouter. An item may be missing
 * from the user's layout, so the update methods first test whether theirs exists. The transfers
 * popover is separate from the layout and lasts as long as the controller.
 */
#include "MainToolbarController.h"

#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "DualPaneViewController.h"
#include "InspectorPanelViewController.h"
#include "MainMenu.h"
#include "MainThread.h"
#include "MainToolbarItems.h"
#include "NotificationCenter.h"
#include "PaneCommands.h"
#include "PaneViewController.h"
#include "PlatformWords.h"
#include "Sheets.h"
#include "SymbolIcons.h"
#include "ToolbarCustomizationDialog.h"
#include "TransferQueue.h"
#include "TransfersPopover.h"
#include "TransfersSummary.h"
#include "WindowCommands.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace Pallesk {

namespace C = PaneCommands;
namespace W = WindowCommands;

namespace Items = MainToolbarItems;

namespace {

// insertItem marks its actions with this property, and currentItemIdentifiers reads it back. An
// action without it would appear in that list as an empty identifier.
const char* const identifierProperty = "palleskToolbarItem";
constexpr int spaceWidth = 12;

const QString transfersSymbol = QStringLiteral("arrow.up.arrow.down.circle");
const QString activeTransfersSymbol = QStringLiteral("arrow.up.arrow.down.circle.fill");

// A segment's position in the array below is its button's id, the selectedIndex sent with
// switchViewMode, and the number compared with FileViewModes::index. The order must therefore
// match that of the view modes.
struct ViewModeSegment {
    const char* symbol;
    const char* text;
};
constexpr ViewModeSegment viewModeSegments[] = {
    {"square.grid.2x2", "as Icons"},
    {"list.bullet", "as List"},
    {"rectangle.split.3x1", "as Columns"},
};

// Jobs in other states are left out. The result feeds both the summary text and the choice between
// the plain and the filled icon.
QList<TransferJobPtr> runningOrPausedJobs()
{
    QList<TransferJobPtr> jobs;
    for (const auto& job : TransferQueue::shared().jobs()) {
        const auto kind = job->state.kind();
        if (kind == TransferJob::State::Kind::running || kind == TransferJob::State::Kind::paused)
            jobs.append(job);
    }
    return jobs;
}

// This relies on the state's own isActive() rather than the two kinds tested above. It decides
// whether the popover may open by itself, not how the button looks.
bool hasUnfinishedJobs()
{
    // Holding the list in one variable makes begin() and end() refer to the same list, even if
    // jobs() returns a copy.
    const auto& jobs = TransferQueue::shared().jobs();
    return std::any_of(jobs.begin(), jobs.end(),
                       [](const TransferJobPtr& job) { return job->state.isActive(); });
}

} // namespace

MainToolbarController::MainToolbarController(QObject* parent)
    : QObject(parent), m_store(autosaveName, Items::defaultItemIdentifiers(), Items::allowedItemIdentifiers())
{
    // The popover gets an empty layout now so that setTransfersView can later put its content
    // there. It is stored before the notifications are observed, because their handlers use it.
    auto* popover = new TransfersPopover;
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setLayout(new QVBoxLayout);
    popover->layout()->setContentsMargins(0, 0, 0, 0);
    m_transfersPopover = popover;
    observeNotifications();
}

MainToolbarController::~MainToolbarController()
{
    // The popover was created without a parent, so the controller deletes it, and the view placed
    // in its layout goes with it.
    delete m_transfersPopover;
}

const QStringList& MainToolbarController::toolbarDefaultItemIdentifiers()
{
    return Items::defaultItemIdentifiers();
}

QStringList MainToolbarController::toolbarAllowedItemIdentifiers()
{
    return Items::allowedItemIdentifiers();
}

void MainToolbarController::observeNotifications()
{
    auto& center = NotificationCenter::shared();
    center.observe(Notifications::transferQueueDidChange, this,
                   [this](const Notification&) { updateTransfersItem(); });
    // The wait gives short jobs time to finish: showTransfersPopoverIfNeeded looks at the queue
    // again when the timer fires. Several jobs added together start several timers, and the later
    // ones find the popover already shown and do nothing.
    center.observe(Notifications::transferQueueDidAddJob, this, [this](const Notification&) {
        const QPointer<MainToolbarController> self(this);
        QTimer::singleShot(popoverDelayMilliseconds, this, [self] {
            if (self)
                self->showTransfersPopoverIfNeeded();
        });
    });
    // The pane that became active brings its own filter text and view mode, so both items are
    // refreshed here.
    center.observe(Notifications::activePaneDidChange, this, [this](const Notification& notification) {
        auto* pane = qobject_cast<PaneViewController*>(notification.object.data());
        if (!pane || !isPaneOfThisWindow(pane))
            return;
        updateFilterField(pane);
        updateViewModeItem(pane);
    });
    // Changes in the inactive pane are ignored, since the field shows the active pane's text. They
    // reach the field through the handler above once that pane becomes active.
    center.observe(Notifications::paneFilterDidChange, this, [this](const Notification& notification) {
        auto* pane = qobject_cast<PaneViewController*>(notification.object.data());
        if (pane && pane->isActive() && isPaneOfThisWindow(pane))
            updateFilterField(pane);
    });
    center.observe(Notifications::paneViewModeDidChange, this, [this](const Notification& notification) {
        auto* pane = qobject_cast<PaneViewController*>(notification.object.data());
        if (pane && pane->isActive() && isPaneOfThisWindow(pane))
            updateViewModeItem(pane);
    });
}

// The notification center is shared, so with two windows open both controllers hear about a pane
// of either one. This test makes the other window's controller ignore it.
bool MainToolbarController::isPaneOfThisWindow(PaneViewController* pane) const
{
    // A pane view without ancestors is in no window; that matches a controller without one.
    QWidget* view = pane->view();
    QWidget* paneWindow = view && view->window() != view ? view->window() : nullptr;
    return paneWindow == static_cast<QWidget*>(window.data());
}

// Returns null when there is no window or when its central widget is not the browser, for instance
// while the window is still being put together. Callers test for this.
PaneViewController* MainToolbarController::activePane() const
{
    if (!window)
        return nullptr;
    auto* browser = qobject_cast<BrowserSplitViewController*>(window->centralWidget());
    if (!browser)
        return nullptr;
    return browser->dualPaneViewController()->activePane();
}

// MARK: Items

void MainToolbarController::install(QToolBar* toolBar)
{
    // applyLayout returns at once without a toolbar, so the pointer must be set before the call at
    // the end.
    m_toolBar = toolBar;
    // With this policy the toolbar emits a signal for a right click, so the main window's standard
    // menu for showing and hiding toolbars does not appear.
    toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolBar, &QWidget::customContextMenuRequested, this, [this, toolBar](const QPoint& point) {
        QMenu menu;
        menu.addAction(QStringLiteral("Customize Toolbar…"), this,
                       &MainToolbarController::runCustomizationPalette);
        menu.exec(toolBar->mapToGlobal(point));
    });
    CommandRouter::shared().attachToolBar(toolBar);
    // The filter watches for the toolbar's resize events, which are what make the filter field
    // change its width.
    toolBar->installEventFilter(this);
    applyLayout(m_store.load());
}

void MainToolbarController::applyLayout(const QStringList& identifiers)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!m_toolBar)
        return;
    // The sanitized list, not the one passed in, is both shown and saved.
    const auto items = m_store.sanitized(identifiers);
    // QToolBar::clear removes the actions without deleting them. They have to be collected
    // beforehand, because afterwards the toolbar no longer lists them.
    const auto old = m_toolBar->actions();
    m_toolBar->clear();
    // Deleting a QWidgetAction also deletes its default widget, so the old filter field and view
    // mode buttons go here and insertItem makes new ones.
    qDeleteAll(old);
    for (const auto& identifier : items)
        insertItem(m_toolBar, identifier);
    m_store.save(items);
    // The fitting measures what stands before the field, so it has to wait until the items are in
    // place.
    fitFilterField();
    CommandRouter::shared().setNeedsValidation();
    // The new field is empty and none of the new view mode buttons is checked, so the active
    // pane's state is copied into them.
    if (auto* pane = activePane()) {
        updateFilterField(pane);
        updateViewModeItem(pane);
    }
}

QStringList MainToolbarController::currentItemIdentifiers() const
{
    QStringList identifiers;
    if (!m_toolBar)
        return identifiers;
    // The actions come in display order, so the result is the present layout as the customization
    // dialog needs it.
    for (const auto* action : m_toolBar->actions())
        identifiers.append(action->property(identifierProperty).toString());
    return identifiers;
}

QAction* MainToolbarController::makeCommandItem(QToolBar* toolBar, const QString& identifier,
                                                const QString& text, const QString& symbol,
                                                const QString& command)
{
    auto* action = new QAction(SymbolIcons::icon(symbol), text, toolBar);
    action->setToolTip(text);
    action->setProperty(identifierProperty, identifier);
    // The router carries out the command, so the item needs no connection of its own. The toolbar
    // is the action's parent, and applyLayout deletes the action when the layout changes.
    CommandRouter::shared().bind(action, command);
    toolBar->addAction(action);
    return action;
}

void MainToolbarController::addWidgetItem(QToolBar* toolBar, const QString& identifier, QWidget* widget)
{
    auto* action = new QWidgetAction(toolBar);
    // The action takes ownership of the widget, so a widget created without a parent is not
    // leaked.
    action->setDefaultWidget(widget);
    action->setText(Items::paletteLabel(identifier));
    action->setProperty(identifierProperty, identifier);
    toolBar->addAction(action);
}

// Returns false and adds nothing for an identifier it does not know. Plain command items are found
// in the common table first; the branches below make those that need a widget, a separator or a
// state of their own.
bool MainToolbarController::insertItem(QToolBar* toolBar, const QString& identifier)
{
    if (const auto item = Items::commonItem(identifier)) {
        makeCommandItem(toolBar, identifier, item->text, item->symbol, item->action);
        return true;
    }
    if (identifier == Items::System::toggleSidebar) {
        makeCommandItem(toolBar, identifier, QStringLiteral("Toggle Sidebar"), QStringLiteral("sidebar.left"),
                        W::toggleSidebar);
    } else if (identifier == Items::System::toggleInspector) {
        makeCommandItem(toolBar, identifier, QStringLiteral("Toggle Inspector"),
                        QStringLiteral("sidebar.right"), W::toggleInspector);
    } else if (identifier == Items::System::sidebarTrackingSeparator ||
               identifier == Items::System::inspectorTrackingSeparator) {
        // Both tracking separators look alike. The property keeps them distinct when the layout is
        // read back.
        toolBar->addSeparator()->setProperty(identifierProperty, identifier);
    } else if (identifier == Items::System::space || identifier == Items::System::flexibleSpace) {
        // The fixed space always takes spaceWidth, while the flexible one expands and pushes the
        // items after it towards the far end.
        auto* space = new QWidget;
        if (identifier == Items::System::space)
            space->setFixedWidth(spaceWidth);
        else
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        addWidgetItem(toolBar, identifier, space);
    } else if (identifier == Items::transfers) {
        // This item opens the controller's own popover, so it is connected directly and is not
        // bound to a command.
        auto* action = new QAction(SymbolIcons::icon(transfersSymbol), QStringLiteral("Transfers"), toolBar);
        action->setProperty(identifierProperty, identifier);
        connect(action, &QAction::triggered, this, &MainToolbarController::showTransfers);
        toolBar->addAction(action);
        // The member must be set before the update below, which does nothing while there is no
        // transfers item.
        m_transfersItem = action;
        updateTransfersItem();
    } else if (identifier == Items::arrange) {
        addWidgetItem(toolBar, identifier, makeArrangeItem(toolBar));
    } else if (identifier == Items::viewMode) {
        addWidgetItem(toolBar, identifier, makeViewModeGroup(toolBar));
        if (auto* pane = activePane())
            updateViewModeItem(pane);
    } else if (identifier == Items::filter) {
        addWidgetItem(toolBar, identifier, makeFilterField(toolBar));
    } else {
        return false;
    }
    return true;
}

QWidget* MainToolbarController::makeArrangeItem(QToolBar* toolBar)
{
    auto* button = new QToolButton(toolBar);
    button->setIcon(SymbolIcons::icon(QStringLiteral("arrow.up.arrow.down")));
    button->setText(QStringLiteral("Arrange"));
    button->setToolTip(QStringLiteral("Arrange By"));
    button->setAccessibleName(QStringLiteral("Arrange By"));
    // The button has no action of its own, so a press opens the menu at once. The menu's parent is
    // the button, so both are deleted together.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setMenu(ArrangeByMenu(button));
    return button;
}

QWidget* MainToolbarController::makeViewModeGroup(QToolBar* toolBar)
{
    auto* container = new QWidget(toolBar);
    container->setToolTip(QStringLiteral("Show items as icons, in a list or in columns"));
    container->setAccessibleName(QStringLiteral("View"));
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(container);
    // Checking one button unchecks the others, so updateViewModeItem only has to check the right
    // one.
    group->setExclusive(true);
    int index = 0;
    for (const auto& segment : viewModeSegments) {
        auto* button = new QToolButton(container);
        const QString text = QString::fromLatin1(segment.text);
        const auto icon = SymbolIcons::icon(QString::fromLatin1(segment.symbol));
        if (!icon.isNull())
            button->setIcon(icon);
        button->setText(text);
        button->setToolTip(text);
        button->setAccessibleName(text);
        button->setCheckable(true);
        button->setAutoRaise(true);
        // A symbol without an icon leaves the button with its text, so it does not end up blank.
        button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        // The ids are given explicitly and count from zero, so "as List" has id 1.
        group->addButton(button, index++);
        layout->addWidget(button);
    }
    // idClicked comes from clicks and not from setChecked, so showing a pane's mode in
    // updateViewModeItem does not send the command again.
    connect(group, &QButtonGroup::idClicked, this, [this, group](int selected) {
        Command command;
        command.id = C::switchViewMode;
        command.selectedIndex = selected;
        command.sender = group;
        CommandRouter::shared().perform(command);
    });
    m_viewModeItem = group;
    return container;
}

QWidget* MainToolbarController::makeFilterField(QToolBar* toolBar)
{
    auto* field = new QLineEdit(toolBar);
    field->setPlaceholderText(QStringLiteral("Search"));
    field->setToolTip(QStringLiteral("Filter the active pane, or search its subfolders or %1")
                          .arg(PlatformWords::thisComputer().toLower()));
    field->setAccessibleName(QStringLiteral("Search"));
    field->setClearButtonEnabled(true);
    // The pane's Find and Filter commands look for the window's field by this mark.
    field->setProperty("palleskFilterField", true);
    // The field starts at its full width, and fitFilterField narrows it when the toolbar lacks
    // room.
    field->setFixedWidth(filterFieldWidth);
    // textEdited is emitted for the user's edits but not for setText, so text copied from the pane
    // by updateFilterField is not sent back to it.
    connect(field, &QLineEdit::textEdited, this, &MainToolbarController::filterFieldChanged);
    field->installEventFilter(this);
    m_filterItem = field;
    return field;
}

// MARK: Filter field and view mode

void MainToolbarController::filterFieldChanged(const QString& text)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // The query is stored first and then applied by updateFilter. Without an active pane the text
    // stays in the field and filters nothing.
    if (auto* pane = activePane()) {
        pane->setFilterQuery(text);
        pane->updateFilter();
    }
}

// The result says whether the key was used up. False lets the field treat it as ordinary typing,
// which is also what happens when there is no active pane.
bool MainToolbarController::filterFieldCommand(FilterFieldCommand command)
{
    if (command == FilterFieldCommand::other)
        return false;
    auto* pane = activePane();
    return pane && pane->handleFilterFieldCommand(command);
}

// Sets the field's width to what is left after the items in front of it, within the two limits. It
// runs after each layout change and each resize of the toolbar.
void MainToolbarController::fitFilterField()
{
    if (!m_toolBar || !m_filterItem)
        return;
    const int spacing = m_toolBar->layout()->spacing();
    int before = 0;
    bool found = false;
    for (auto* action : m_toolBar->actions()) {
        QWidget* widget = m_toolBar->widgetForAction(action);
        if (widget == m_filterItem) {
            found = true;
            break;
        }
        // A flexible space can shrink to nothing, so counting it would take away room that the
        // field can have.
        if (!widget || action->property(identifierProperty).toString() == Items::System::flexibleSpace)
            continue;
        // A plain spacer widget has no valid size hint and reports -1, so its minimum width is
        // what counts: max(-1, 12) gives 12.
        before += std::max(widget->sizeHint().width(), widget->minimumWidth()) + spacing;
    }
    if (!found)
        return;
    const QMargins margins = m_toolBar->contentsMargins() + m_toolBar->layout()->contentsMargins();
    // Room is kept for the button with which a toolbar offers the items that do not fit.
    const int extension =
        m_toolBar->style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, m_toolBar);
    // A few points more than the layout's own spacing, as its rounding needs.
    const int slack = 4 * spacing + 8;
    // With a toolbar 900 wide, no margins, 500 taken by items, an extension of 12 and a spacing of
    // 4, the slack is 4 * 4 + 8 = 24 and the room 900 - 500 - 12 - 24 = 364. A negative room ends
    // up at the minimum width.
    const int room = m_toolBar->width() - margins.left() - margins.right() - before - extension - slack;
    const int width = std::clamp(room, minimumFilterFieldWidth, filterFieldWidth);
    // Nothing is done if the width is already fixed at this value, which avoids a needless new
    // layout on each resize event. The minimum is checked too, because the present width alone
    // does not show that it was fixed.
    if (width == m_filterItem->width() && m_filterItem->minimumWidth() == width)
        return;
    m_filterItem->setFixedWidth(width);
    // The toolbar laid its items out for the old width while it was being resized: lay them out again.
    QMetaObject::invokeMethod(
        m_toolBar, [toolBar = m_toolBar] { toolBar->layout()->invalidate(); }, Qt::QueuedConnection);
}

bool MainToolbarController::eventFilter(QObject* watched, QEvent* event)
{
    // The event's type first: events reach the filter while the toolbar is being destroyed, and comparing
    // with a guarded pointer to it then reads an object that is no longer a toolbar.
    if (event->type() == QEvent::Resize && watched == m_toolBar)
        fitFilterField();
    if (event->type() == QEvent::KeyPress && watched == m_filterItem) {
        // The qualified name is needed because the member function hides the free function. The
        // free one turns the key event into a command, the member passes it to the pane, and
        // returning true keeps the key from the field.
        if (filterFieldCommand(::Pallesk::filterFieldCommand(*static_cast<QKeyEvent*>(event))))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void MainToolbarController::updateFilterField(PaneViewController* pane)
{
    if (!m_filterItem || !pane)
        return;
    // While the user types, the pane's notification returns here with the same text. Calling
    // setText then would move the cursor to the end and clear the undo history, so equal text is
    // left alone.
    if (m_filterItem->text() != pane->filterQuery())
        m_filterItem->setText(pane->filterQuery());
}

void MainToolbarController::updateViewModeItem(PaneViewController* pane)
{
    if (!m_viewModeItem || !pane)
        return;
    // A mode that has no index falls back to the first button.
    const int index = FileViewModes::index(pane->viewMode());
    if (auto* button = m_viewModeItem->button(index >= 0 ? index : 0))
        button->setChecked(true);
}

// MARK: Transfers

QString MainToolbarController::transfersSummary()
{
    QList<TransfersSummary::Job> jobs;
    for (const auto& job : runningOrPausedJobs()) {
        const auto& progress = job->progress;
        // The values are given by position, so their order must match the fields of
        // TransfersSummary::Job: for bytes and for items alike, the total comes before the
        // completed amount.
        jobs.append({job->state.kind() == TransferJob::State::Kind::paused, progress.totalBytes,
                     progress.completedBytes, progress.totalItems, progress.completedItems});
    }
    return TransfersSummary::text(jobs);
}

void MainToolbarController::updateTransfersItem()
{
    if (!m_transfersItem)
        return;
    const auto summary = transfersSummary();
    const bool active = !runningOrPausedJobs().isEmpty();
    m_transfersItem->setIcon(SymbolIcons::icon(active ? activeTransfersSymbol : transfersSymbol));
    m_transfersItem->setToolTip(summary);
    m_transfersItem->setStatusTip(summary);
    // The item depends on there being a view to show, not on the number of jobs, so it can be used
    // while the queue is idle.
    m_transfersItem->setEnabled(hasTransfersView());
}

void MainToolbarController::setTransfersView(QWidget* view)
{
    // The old view is deleted on return to the event loop, so it may still be handling an event of
    // its own when it is replaced.
    if (m_transfersView)
        m_transfersView->deleteLater();
    m_transfersView = view;
    // Adding the view to the layout makes the popover its parent and owner. A null view only
    // removes the old one.
    if (view)
        m_transfersPopover->layout()->addWidget(view);
    updateTransfersItem();
}

bool MainToolbarController::isTransfersPopoverShown() const
{
    return m_transfersPopover && m_transfersPopover->isVisible();
}

void MainToolbarController::showPopover(QWidget* anchor)
{
    // The middle of the anchor's lower edge: a button 40 wide and 28 high gives (20, 28), which is
    // then mapped to the screen.
    const QPoint bottomCentre(anchor->width() / 2, anchor->height());
    showPopoverAt(anchor->mapToGlobal(bottomCentre), anchor);
}

void MainToolbarController::showPopoverAt(const QPoint& globalTopCentre, QWidget* anchor)
{
    if (!hasTransfersView())
        return;
    TransfersPopover* popover = m_transfersPopover;
    // The size is read below to centre the popover, so it must first be fitted to the present
    // content.
    popover->adjustSize();
    popover->setAnchor(anchor);
    // The popover's own area starts below the anchor (it has no frame of its own).
    const QSize size = popover->size();
    // A popover 320 wide with its top centre at (500, 80) starts at x = 500 - 160 = 340. The
    // anchor stands in for a missing window, so a caller without an anchor needs a window.
    popover->showAt(QRect(QPoint(globalTopCentre.x() - size.width() / 2, globalTopCentre.y()), size),
                    window ? static_cast<QWidget*>(window.data()) : anchor);
}

// A click on the toolbar item both opens and closes the popover.
void MainToolbarController::showTransfers()
{
    if (isTransfersPopoverShown()) {
        m_transfersPopover->hide();
        return;
    }
    if (m_toolBar && m_transfersItem) {
        if (auto* anchor = m_toolBar->widgetForAction(m_transfersItem))
            showPopover(anchor);
    }
}

void MainToolbarController::toggleTransfersPopover()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (isTransfersPopoverShown()) {
        m_transfersPopover->hide();
        return;
    }
    // The button may be missing from the layout, on a hidden toolbar, or among the items that did
    // not fit. In those cases the popover is placed by the content area below.
    if (m_transfersItem && m_toolBar && m_toolBar->isVisible() &&
        m_toolBar->actions().contains(m_transfersItem.data())) {
        if (auto* anchor = m_toolBar->widgetForAction(m_transfersItem); anchor && anchor->isVisible()) {
            showPopover(anchor);
            return;
        }
    }
    if (!window || !window->centralWidget())
        return;
    // Without a visible button: 60 points in from the content's right edge, at its top.
    auto* content = window->centralWidget();
    // QRect::right() is the last column inside the rectangle, so content 1000 wide gives 999 - 60
    // = 939.
    showPopoverAt(content->mapToGlobal(QPoint(content->rect().right() - 60, content->rect().top())));
}

void MainToolbarController::showTransferDetails()
{
    m_transfersPopover->hide();
    if (!window)
        return;
    auto* browser = qobject_cast<BrowserSplitViewController*>(window->centralWidget());
    if (!browser)
        return;
    // The mode is set before the panel is opened, so it does not first appear with its previous
    // content.
    browser->inspectorPanelViewController()->setMode(InspectorPanelViewController::Mode::transfers);
    if (browser->isInspectorCollapsed())
        browser->setInspectorCollapsed(false);
}

void MainToolbarController::showTransfersPopoverIfNeeded()
{
    // Other windows' controllers hear of the new job as well, and this test keeps the popover to
    // the window in use.
    if (!window || !window->isActiveWindow())
        return;
    // The inspector already shows these transfers, so the popover would only repeat them.
    if (auto* browser = qobject_cast<BrowserSplitViewController*>(window->centralWidget());
        browser && browser->isShowingTransferDetails())
        return;
    // Unlike toggleTransfersPopover, this has no other place to fall back on: without a transfers
    // item the popover does not open by itself.
    if (!hasUnfinishedJobs() || isTransfersPopoverShown() || !m_transfersItem || !m_toolBar)
        return;
    if (auto* anchor = m_toolBar->widgetForAction(m_transfersItem))
        showPopover(anchor);
}

// MARK: Customisation

void MainToolbarController::runCustomizationPalette()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!m_toolBar)
        return;
    auto* dialog = new ToolbarCustomizationDialog(currentItemIdentifiers(), Items::defaultItemIdentifiers(),
                                                  Items::allowedItemIdentifiers());
    // Each reported change goes straight to applyLayout, so the toolbar is rebuilt and the layout
    // saved while the dialog is still in use.
    connect(dialog, &ToolbarCustomizationDialog::layoutChanged, this, &MainToolbarController::applyLayout);
    Sheets::beginSheet(window ? static_cast<QWidget*>(window.data()) : m_toolBar.data(), dialog);
}

} // namespace Pallesk
