/*
 * Joins a PaneController, which holds the pane's state, to the widgets that show it. User actions
 * and commands go down to the controller directly or through a PaneCommandBridge; changes come
 * back as controller signals, which are either passed on to the owner's callbacks or drawn by the
 * show methods. Construction wires the logic and the palettes without making the pane's view. The
 * first call to view() runs loadView, which builds the widgets, connects them and starts the
 * controller as its last step. The table, icon and column views share one model and one selection,
 * both held by the controller, so the widgets have to be destroyed before it.
 */
#include "PaneViewController.h"
#include "SymbolIcons.h"

#include "ActivePaneIndicatorView.h"
#include "CommandRouter.h"
#include "Defaults.h"
#include "FileCollectionView.h"
#include "FileColumnsView.h"
#include "FileListDelegate.h"
#include "FileListModel.h"
#include "FileTableView.h"
#include "FileUndo.h"
#include "FileViewKeys.h"
#include "ListColumn.h"
#include "MainThread.h"
#include "PaletteView.h"
#include "PaneCommandBridge.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneFileViews.h"
#include "PaneGitStatus.h"
#include "PaneOpenWithCommands.h"
#include "PaneProgressView.h"
#include "PaneQuickOpen.h"
#include "PaneQuickSelect.h"
#include "PaneSearchBarBinding.h"
#include "PaneSearchHost.h"
#include "PaneTerminalSplitView.h"
#include "PaneView.h"
#include "PathControl.h"
#include "PromisedFilesReceiver.h"
#include "Sheets.h"
#include "StatusBadge.h"
#include "StatusLabel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace Pallesk {

// Sets up everything that works without widgets. The order matters: wireController fills in
// hasWindow and the other hooks before the bridge is made, and the palettes come last because they
// receive this object by reference.
PaneViewController::PaneViewController(FileSystemProviderPtr provider, const QString& path,
                                       FileViewMode viewMode, QObject* parent)
    : QObject(parent), m_controller(std::make_unique<PaneController>(std::move(provider), path, viewMode)),
      m_viewMode(viewMode)
{
    m_controller->notificationObject = this;
    wireController();
    // The file commands live beside the controller (a child of it); only the views' parts wait for the view.
    PaneCommandBridge::ViewAccess access;
    // The bridge may ask for the window at any time, so the answer is null both before the view is
    // loaded and while the view is not yet placed in a real window.
    access.window = [this]() -> QWidget* {
        return m_view && m_controller->hasWindow && m_controller->hasWindow() ? m_view->window() : nullptr;
    };
    // Uses shownFileView rather than currentFileView because a mere question from the bridge must
    // not load the view and so start the pane.
    access.currentFileView = [this]() -> QAbstractItemView* { return shownFileView(); };
    access.nameIndex = [this](int row) {
        return m_controller->model().index(row, ListColumns::index(ListColumn::name));
    };
    access.nameRect = [this](int row) {
        // The grid's name field goes over the item's title; the list and the columns edit the name cell.
        const bool icons = m_fileViews && m_controller->viewMode() == FileViewMode::icons;
        return icons ? m_fileViews->iconView()->titleRect(row) : QRect();
    };
    access.offersPromisedFiles = [](const QMimeData* data) {
        return PromisedFilesReceiver::offersPromises(data);
    };
    access.receivePromisedFiles = [this](const QMimeData* data, const QString& folderPath) {
        // m_view is dereferenced without its own test: the hasWindow hook set in wireController
        // already returns false when there is no view.
        QWidget* window = m_controller->hasWindow && m_controller->hasWindow() ? m_view->window() : nullptr;
        return m_fileViews &&
               m_fileViews->receivePromisedFiles(data, folderPath, FileUndo::undoStack(window));
    };
    // The callback is tested when the command runs, not here, because the owner can set
    // onDisconnect only after this constructor has returned.
    access.disconnect = [this] {
        if (onDisconnect)
            onDisconnect();
    };
    access.gitBranchButton = [this]() -> QWidget* { return m_view ? m_view->gitBranchButton() : nullptr; };
    PaneCommandBridge::Services services;
    services.menuCommands.presentQuickOpen = [this](const QString& text) { presentQuickOpen(text); };
    // The pointer is not kept. Later code finds the bridge again with PaneCommandBridge::of and
    // copes with a null result.
    new PaneCommandBridge(*m_controller, std::move(access), std::move(services));
    m_quickOpen = std::make_unique<PaneQuickOpen>(*this);
    m_quickSelect = std::make_unique<PaneQuickSelect>(*this, Defaults::standard());
    // Set after m_quickSelect exists, since dismissQuickSelect dereferences it. The start of a
    // navigation closes quick select but leaves quick open alone.
    m_controller->onNavigationStart = [this] { dismissQuickSelect(); };
}

// Takes things down in dependency order: palettes, then widgets, then a leftover indicator. The
// controller goes after this body, and last of the members that hold objects, because it is
// declared first.
PaneViewController::~PaneViewController()
{
    // The palettes hold a reference to this object, so they go while the views and the controller
    // are still there.
    m_quickOpen.reset();
    m_quickSelect.reset();
    // The widgets show the controller's model: they go first.
    if (m_tabContentView)
        delete m_tabContentView.data();
    else if (m_view)
        delete m_view.data();
    // An indicator with a parent is deleted by that parent. One without a parent belongs to nobody
    // else and is deleted here. The QPointer is already null if the views above took the indicator
    // with them.
    if (m_activeIndicator && !m_activeIndicator->parent())
        delete m_activeIndicator.data();
}

// Makes the connections that are needed even before a view exists, so nothing here may assume that
// m_view is set. Owner callbacks are looked up at the moment a signal arrives, which lets the
// owner set them after construction and leave out those it does not need.
void PaneViewController::wireController()
{
    auto* pane = m_controller.get();
    auto call = [](const std::function<void()>& callback) {
        if (callback)
            callback();
    };
    connect(pane, &PaneController::selectionChanged, this, [this, call] { call(onSelectionChange); });
    connect(pane, &PaneController::locationChanged, this, [this, call] { call(onLocationChange); });
    connect(pane, &PaneController::browsed, this, [this](const QString& from, const QString& to) {
        if (onBrowse)
            onBrowse(from, to);
    });
    connect(pane, &PaneController::openInNewTabRequested, this,
            [this](const FileSystemProviderPtr& provider, const QString& path) {
                if (onOpenInNewTab)
                    onOpenInNewTab(provider, path);
            });
    connect(pane, &PaneController::duplicateInOtherPaneRequested, this,
            [this, call] { call(onDuplicateInOtherPane); });
    connect(pane, &PaneController::tabAppearanceChanged, this, [this, call] { call(onTabAppearanceChange); });
    connect(pane, &PaneController::viewModeChanged, this, [this, call] {
        m_viewMode = m_controller->viewMode();
        call(onViewModeChange);
    });
    connect(pane, &PaneController::hiddenFilesChanged, this, [this, call] { call(onHiddenFilesChange); });
    // The toolbar shows the pane's state (history, selection, loading, hidden files): every change of the
    // status line follows such a change, also when no key or focus change came with it (a listing arriving).
    connect(pane, &PaneController::statusChanged, this, [] { CommandRouter::shared().setNeedsValidation(); });
    // Translates between the two levels: the owner answers with a PaneViewController, while the
    // controller needs the PaneController inside it. Null means no callback or no other pane.
    pane->findOtherPane = [this]() -> PaneController* {
        PaneViewController* other = findOtherPane ? findOtherPane() : nullptr;
        return other ? &other->controller() : nullptr;
    };
    pane->hasWindow = [this] {
        if (!m_view)
            return false;
        // A widget without a parent is its own window(). A view standing alone therefore yields
        // itself, and one inside an unplaced split view yields the split view; neither counts as a
        // window. Any other top-level widget does.
        const QWidget* top = m_view->window();
        return top != m_view.data() && top != static_cast<QWidget*>(m_tabContentView.data());
    };
    pane->isVisibleOnScreen = [this] {
        // Qt still reports a widget in a minimised window as visible, so that case needs its own
        // test.
        return m_view && m_view->isVisible() && !m_view->window()->isMinimized();
    };
}

// State

bool PaneViewController::isActive() const
{
    return m_controller->isActive();
}
void PaneViewController::setActive(bool isActive)
{
    m_controller->setActive(isActive);
}

// Makes the indicator on first request. If that comes before the view is loaded, m_view is null
// and the indicator starts without a parent, a case the destructor allows for.
ActivePaneIndicatorView* PaneViewController::activeIndicator()
{
    if (!m_activeIndicator)
        m_activeIndicator = new ActivePaneIndicatorView(m_view);
    return m_activeIndicator;
}

FileViewMode PaneViewController::viewMode() const
{
    return m_controller->viewMode();
}
void PaneViewController::setViewMode(FileViewMode mode)
{
    // Nothing is redrawn or reported here. The controller's viewModeChanged signal leads to
    // onViewModeChange through wireController.
    m_controller->setViewMode(mode);
}
const FileSystemProviderPtr& PaneViewController::provider() const
{
    return m_controller->provider();
}
const NavigationHistory& PaneViewController::history() const
{
    return m_controller->history();
}
std::optional<QString> PaneViewController::connectingServerName() const
{
    return m_controller->connectingServerName();
}
bool PaneViewController::showsHiddenFiles() const
{
    return m_controller->showsHiddenFiles();
}
void PaneViewController::setShowsHiddenFiles(bool shows)
{
    m_controller->setShowsHiddenFiles(shows);
}

std::optional<QSet<QString>> PaneViewController::pathsToSelectAfterReload() const
{
    return m_controller->pathsToSelectAfterReload();
}

void PaneViewController::setPathsToSelectAfterReload(std::optional<QSet<QString>> paths)
{
    m_controller->setPathsToSelectAfterReload(std::move(paths));
}

QString PaneViewController::filterQuery() const
{
    return m_controller->filterQuery();
}
void PaneViewController::setFilterQuery(const QString& query)
{
    m_controller->setFilterQuery(query);
}
QHash<QString, qint64> PaneViewController::measuredFolderSizes() const
{
    return m_controller->measuredFolderSizes();
}

void PaneViewController::setMeasuredFolderSizes(const QHash<QString, qint64>& sizes)
{
    m_controller->setMeasuredFolderSizes(sizes);
}

// Views

QWidget* PaneViewController::view()
{
    // loadView assigns m_view before its other steps, so a call that comes back here while loading
    // is under way gets the unfinished view instead of starting a second load.
    if (!m_view)
        loadView();
    return m_view;
}

PaneTerminalSplitView* PaneViewController::tabContentView()
{
    // Goes through view(), so asking for the tab's content also loads and starts the pane.
    if (!m_tabContentView)
        m_tabContentView = new PaneTerminalSplitView(view());
    return m_tabContentView;
}

QLabel* PaneViewController::statusLabel()
{
    (void)view();
    // The discarded view() call above is there for its effect: it makes sure m_view is set before
    // it is dereferenced. The accessors below rely on the same step.
    return m_view->statusLabel();
}

PaneProgressView* PaneViewController::progressView()
{
    (void)view();
    return m_view->progressView();
}

FileTableView* PaneViewController::tableView()
{
    (void)view();
    return m_view->tableView();
}

QWidget* PaneViewController::currentFileView()
{
    (void)view();
    // The table stands in while m_fileViews does not exist yet or has no current view to offer, so
    // callers get a usable widget.
    QWidget* fileView = m_fileViews ? m_fileViews->currentFileView() : nullptr;
    return fileView ? fileView : tableView();
}

void PaneViewController::focusCurrentFileView()
{
    QWidget* fileView = currentFileView();
    // Skips the focus request while the pane's own view or its split view is still the top-level
    // widget, that is, before the pane is placed in a window. The view is loaded by the call above
    // even then.
    if (fileView->window() != m_view.data() &&
        fileView->window() != static_cast<QWidget*>(m_tabContentView.data()))
        fileView->setFocus(Qt::OtherFocusReason);
}

// Builds the widgets in a fixed order: table and model, the other file views, the commands, the
// signal connections, a first drawing, and finally the start. Steps further down dereference what
// earlier ones made, so moving one up can hit a null pointer.
void PaneViewController::loadView()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    auto* pane = m_controller.get();
    // activeIndicator() is evaluated before the assignment, while m_view is still null, so an
    // indicator first made here has no parent until the new view takes it in.
    m_view = new PaneView(activeIndicator());
    CommandRouter::shared().registerResponder(m_view, this);
    // The branch capsule shows the repository's details, where a command set of the pane offers them.
    connect(m_view->gitBranchButton(), &QToolButton::clicked, this, [this] {
        if (auto* bridge = PaneCommandBridge::of(m_controller.get()))
            bridge->gitBranchButtonClicked();
    });

    auto* table = m_view->tableView();
    auto& model = pane->model();
    // A provisional icon source for the time the table has the model but m_fileViews is still
    // null. It is replaced further down, once the file views can supply the decoration.
    model.decoration = [this](const FileItem& item) {
        return QVariant::fromValue(
            m_controller->fileTypeResolver().icon(item, m_controller->provider()->isLocal()));
    };
    table->setModel(&model);
    // setModel gives the table a fresh selection model of its own, so the shared one must be set
    // after it. Qt does not delete the one that gets replaced, hence the pointer kept here.
    auto* defaultSelection = table->selectionModel();
    table->setSelectionModel(&pane->selectionModel());
    // The comparison keeps the controller's own selection model from ever being scheduled for
    // deletion.
    if (defaultSelection && defaultSelection != &pane->selectionModel())
        defaultSelection->deleteLater();
    auto* delegate = new FileListDelegate(model, table);
    // These callbacks capture the bare controller pointer. That holds because the destructor
    // deletes the widgets before the controller goes.
    delegate->onRowShown = [pane](int row) { pane->rowWillBeShown(row); };
    delegate->gitState = [pane](const FileItem& item) { return pane->gitStatus().fileState(item); };
    table->setItemDelegate(delegate);
    auto* header = table->horizontalHeader();
    // Widths and visibility can be set only now, since the header has no sections until the table
    // has its model. These are starting values; showColumns later applies the controller's choice.
    for (const auto& column : ListColumns::all()) {
        header->resizeSection(ListColumns::index(column.column), column.width);
        table->setColumnHidden(ListColumns::index(column.column), column.hiddenWhenBuilt);
    }
    connect(header, &QHeaderView::sectionClicked, this, [this, pane](int section) {
        if (const auto column = ListColumns::fromIndex(section))
            pane->sorting().headerClicked(*column);
        // Runs even when the section matches no column. QHeaderView can move its arrow by itself
        // on a click, and this puts it back to what the controller really sorts by.
        syncSortIndicator();
    });
    // The icon and column views share the model and the selection; they show with their view mode.
    m_fileViews = std::make_unique<PaneFileViews>(*pane, m_view->fileArea());
    m_view->addFileView(m_fileViews->iconView());
    m_view->addFileView(m_fileViews->columnsView());
    m_fileViews->setListView(table);
    m_fileViews->keyHandler = [](QKeyEvent* event, QWidget* fileView,
                                 const std::function<void(bool)>& moveFocus) {
        return handleFileViewKeyDown(*event, fileView, moveFocus);
    };
    m_fileViews->onBecameActive = [this] {
        if (onBecameActive)
            onBecameActive();
    };
    // Replaces the provisional source above. It dereferences m_fileViews without a test, so it
    // must not be installed any earlier.
    model.decoration = [this](const FileItem& item) {
        return QVariant::fromValue(m_fileViews->decoration(item));
    };
    table->onBecomeFirstResponder = [this] { m_fileViews->fileViewDidBecomeFirstResponder(); };
    table->onDoubleClick = [pane](bool belowRows) { pane->openSelectedItems(belowRows); };
    // Has to follow the creation of m_fileViews, which it dereferences.
    installFileCommands();

    m_view->progressView()->onHide = [pane] { pane->overlayDidHide(); };
    bindSearchBar(pane->searchHost(), m_view->searchBar());
    connect(pane, &PaneController::noResultsMessageChanged, this, &PaneViewController::showNoResultsMessage);
    m_view->pathControl()->onItemClicked = [pane](int index) {
        pane->folderNames().pathControlClicked(index);
    };

    // The show slots are connected here and not in wireController because most of them use m_view
    // without checking it.
    connect(pane, &PaneController::statusChanged, this, &PaneViewController::showStatus);
    connect(pane, &PaneController::overlayChanged, this, &PaneViewController::showOverlay);
    connect(pane, &PaneController::pathControlChanged, this, &PaneViewController::showPathControl);
    connect(pane, &PaneController::columnsChanged, this, &PaneViewController::showColumns);
    connect(pane, &PaneController::sortDescriptorChanged, this, &PaneViewController::syncSortIndicator);
    // Scrolls the table alone; scrollToRow is the method that moves the icon view as well.
    connect(pane, &PaneController::scrollToRowRequested, this,
            [table, pane](int row) { table->scrollTo(pane->model().index(row, 0)); });
    connect(pane, &PaneController::focusFileViewRequested, this, &PaneViewController::focusCurrentFileView);
    // The empty qOverload picks the update() without arguments among QWidget's overloads, which
    // repaints the whole viewport.
    connect(pane, &PaneController::rowsReplaced, table->viewport(), qOverload<>(&QWidget::update));
    connect(pane, &PaneController::errorPresented, this,
            [this](const std::exception_ptr& error) { Sheets::presentError(m_view, error); });
    connect(pane, &PaneController::filterFieldFocusRequested, this, &PaneViewController::focusFilterField);

    // A commit made elsewhere shows when the application comes back.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [pane](Qt::ApplicationState state) {
                    // The signal reports every change of state, including the application going to
                    // the background, so the others are filtered out.
                    if (state == Qt::ApplicationActive)
                        pane->gitStatus().applicationDidBecomeActive();
                });

    // The controller may have changed before there was a view to tell, so its present state is
    // drawn once by hand.
    showStatus();
    showPathControl();
    syncSortIndicator();
    // Comes last so that whatever the start sets off finds the slots connected and the widgets
    // complete.
    pane->start();
}

void PaneViewController::installFileCommands()
{
    auto* bridge = PaneCommandBridge::of(m_controller.get());
    if (!bridge)
        return;
    // Every file view drags, takes drops and opens the pane's one context menu by the same rules.
    bridge->installOn(m_view->tableView());
    bridge->installOn(*m_fileViews);
}

// Unlike currentFileView, this never loads the view, which also lets it be const. The result is
// null as well if the current widget is not an item view.
QAbstractItemView* PaneViewController::shownFileView() const
{
    if (!m_view)
        return nullptr;
    QWidget* fileView = m_fileViews ? m_fileViews->currentFileView() : nullptr;
    return qobject_cast<QAbstractItemView*>(fileView ? fileView : m_view->tableView());
}

void PaneViewController::showStatus()
{
    const PaneStatus& status = m_controller->status();
    m_view->statusLabel()->setStatus(status.text, status.isError);
    m_view->statusLabel()->setToolTip(status.toolTip.value_or(QString()));

    // The branch capsule: the branch symbol in the accent colour and the title, in the status line's font.
    QToolButton* branch = m_view->gitBranchButton();
    // Visibility is set before the early return, so a capsule left from an earlier folder
    // disappears when the new status has no branch title.
    branch->setVisible(status.gitBranchTitle.has_value());
    if (!status.gitBranchTitle)
        return;
    // The Active colour group is named explicitly so that the badge keeps the same accent when the
    // window is not the active one.
    const QColor accent = m_view->palette().color(QPalette::Active, QPalette::Highlight);
    const QIcon badge =
        StatusBadge::makeImage(*status.gitBranchTitle, QStringLiteral("arrow.triangle.branch"), accent,
                               m_view->statusLabel()->font());
    branch->setIcon(badge);
    // An icon's actual size does not exceed the size asked for, so a request far larger than the
    // badge gives the badge's own measure. A badge of 90 by 18 gives an icon size, and then a
    // button size, of 90 by 18.
    branch->setIconSize(badge.actualSize(QSize(1000, 1000)));
    // Drawn without a button's frame (PaneView), so it needs no room for one.
    branch->setFixedSize(branch->iconSize());
    branch->setToolTip(status.gitBranchToolTip.value_or(QString()));
    // The title is drawn into the icon, where assistive tools cannot read it, so it is repeated as
    // text: the title "main" becomes "Branch main".
    branch->setAccessibleName(QStringLiteral("Branch ") + *status.gitBranchTitle);
}

void PaneViewController::showNoResultsMessage()
{
    QLabel* label = m_view->noResultsLabel();
    const auto& message = m_controller->noResultsMessage();
    // Without a message the text is cleared as well as hidden, so no old wording stays in the
    // label.
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

void PaneViewController::showOverlay()
{
    const PaneOverlay& overlay = m_controller->overlay();
    auto* progress = m_view->progressView();
    // There is no default case: a face added to the enum without a branch here would leave the
    // progress view as it was.
    switch (overlay.face) {
    case PaneOverlay::Face::hidden:
        progress->hide();
        break;
    case PaneOverlay::Face::progress:
        progress->showProgress(overlay.message, overlay.action);
        break;
    case PaneOverlay::Face::failure:
        progress->showFailure(overlay.message, overlay.detail, overlay.action);
        break;
    }
}

namespace {

// One namer shared by all panes, held in a function-local static so that it is constructed on
// first use. It starts out empty, and showPathControl tests for that.
PaneViewController::FolderSymbolNamer& folderSymbolNamer()
{
    static PaneViewController::FolderSymbolNamer namer;
    return namer;
}

} // namespace

void PaneViewController::setFolderSymbolNamer(FolderSymbolNamer namer)
{
    // Only stores the namer. Path controls already on screen keep their icons until
    // showPathControl runs again.
    folderSymbolNamer() = std::move(namer);
}

// Hands the path control its items together with a function that finds the icon of a component. A
// symbol from the namer wins; with no namer, or no symbol for that path, the ordinary folder icon
// is used.
void PaneViewController::showPathControl()
{
    const bool isLocal = m_controller->provider()->isLocal();
    m_view->pathControl()->setItems(
        m_controller->folderNames().pathControlItems(), [this, isLocal](const PathComponent& component) {
            if (folderSymbolNamer()) {
                if (const auto symbol = folderSymbolNamer()(*m_controller->provider(), component.path))
                    return SymbolIcons::icon(*symbol);
            }
            // The resolver expects a FileItem, so a minimal one is made up from the path
            // component. Its other fields keep their defaults, and no listing is needed.
            FileItem folder;
            folder.path = component.path;
            folder.name = component.title;
            folder.isDirectory = true;
            return m_controller->fileTypeResolver().icon(folder, isLocal);
        });
}

void PaneViewController::showColumns()
{
    auto* table = m_view->tableView();
    for (const auto& column : ListColumns::all())
        table->setColumnHidden(ListColumns::index(column.column),
                               m_controller->isColumnHidden(column.column));
}

void PaneViewController::syncSortIndicator()
{
    if (!m_view)
        return;
    auto* header = m_view->tableView()->horizontalHeader();
    const auto& descriptor = m_controller->sorting().descriptor();
    // Empty in two cases: the controller has no sort descriptor, or its key is not a known sort
    // field. Once this has a value the descriptor has one too, so it can be dereferenced below.
    const auto field = descriptor ? FileSortFields::fromRawValue(descriptor->key) : std::nullopt;
    // setSortIndicator emits a signal when the arrow changes. Blocking it keeps this drawing step
    // from looking like a sort request to a listener.
    const QSignalBlocker blocker(header);
    if (!field) {
        // Section -1 tells the header to show no arrow at all.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header->setSortIndicator(ListColumns::index(ListColumns::columnOf(*field)),
                             descriptor->isAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void PaneViewController::focusFilterField()
{
    if (!m_view)
        return;
    // The window's filter field marks itself with this property.
    const auto fields = m_view->window()->findChildren<QLineEdit*>();
    // The first marked field takes the focus and ends the search. If the window has none, nothing
    // happens.
    for (auto* field : fields) {
        if (field->property("palleskFilterField").toBool()) {
            field->setFocus(Qt::ShortcutFocusReason);
            // Selects the old text so that typing replaces it.
            field->selectAll();
            return;
        }
    }
}

// Rows and selection

const QList<FileItem>& PaneViewController::items() const
{
    return m_controller->items();
}
QList<FileItem> PaneViewController::selectedItems() const
{
    return m_controller->selectedItems();
}
QSet<QString> PaneViewController::selectedPaths() const
{
    return m_controller->selectedPaths();
}
void PaneViewController::selectItem(const QString& path)
{
    m_controller->selectItem(path);
}

// Navigation

void PaneViewController::navigate(const QString& path, const NavigationIntent& intent,
                                  bool isSynchronizedMove, ErrorAction onError)
{
    m_controller->navigate(path, intent, isSynchronizedMove, std::move(onError));
}

void PaneViewController::openLocalFolder(const QString& path)
{
    m_controller->openLocalFolder(path);
}

void PaneViewController::openLocation(const FileSystemProviderPtr& provider, const QString& path)
{
    m_controller->openLocation(provider, path);
}

void PaneViewController::applySortOrder(const FileSortOrder& order)
{
    m_controller->applySortOrder(order);
}
FileSortOrder PaneViewController::sortOrder() const
{
    return m_controller->sortOrder();
}

// Presentation

void PaneViewController::showConnecting(const QString& serverName, std::function<void()> cancel)
{
    m_controller->showConnecting(serverName, std::move(cancel));
}

void PaneViewController::showConnectionFailure(const QString& serverName, const std::exception_ptr& error,
                                               std::function<void()> retry)
{
    m_controller->showConnectionFailure(serverName, error, std::move(retry));
}

void PaneViewController::presentError(const std::exception_ptr& error)
{
    m_controller->presentError(error);
}
QString PaneViewController::folderName(const QString& path) const
{
    return m_controller->folderName(path);
}
QString PaneViewController::currentFolderTitle() const
{
    return m_controller->currentFolderTitle();
}
QString PaneViewController::locationTitle() const
{
    return m_controller->locationTitle();
}

void PaneViewController::updateFilter()
{
    m_controller->updateFilter();
}

bool PaneViewController::handleFilterFieldCommand(FilterFieldCommand command)
{
    return m_controller->handleFilterFieldCommand(command);
}

// Closes the palettes first, while the controller behind them is still running. The widgets stay;
// they are deleted in the destructor.
void PaneViewController::tearDown()
{
    dismissQuickSelect();
    dismissQuickOpen();
    m_controller->tearDown();
}

// Palettes

void PaneViewController::presentQuickOpen(const std::optional<QString>& text)
{
    m_quickOpen->present(text);
}

void PaneViewController::dismissQuickOpen()
{
    m_quickOpen->dismiss();
}

void PaneViewController::presentQuickSelect()
{
    m_quickSelect->present();
}

void PaneViewController::dismissQuickSelect()
{
    m_quickSelect->dismiss();
}

void PaneViewController::placePalette(PaletteView* palette)
{
    (void)view();
    int offset = 6;
    auto* table = m_view->tableView();
    // In the list view the column header lies inside the file area, so its height is added: with a
    // header of 24 px the offset is 6 + 24 = 30, in the icon view it stays 6. isVisible() is also
    // false while the pane itself is hidden, so the header counts only once the pane is on screen.
    if (m_controller->viewMode() == FileViewMode::list && table->horizontalHeader()->isVisible())
        offset += table->horizontalHeader()->height();
    palette->place(m_view, m_view->fileArea(), offset);
}

bool PaneViewController::canGoToFolder() const
{
    return !m_controller->provider()->listsManagedObjects() && !m_controller->isTaggedItemsRoot();
}

void PaneViewController::scrollToRow(int row)
{
    // Returns without loading the view, so a scroll request cannot start the pane.
    if (!m_view)
        return;
    const QModelIndex index = m_controller->model().index(row, 0);
    m_view->tableView()->scrollTo(index);
    if (m_fileViews && m_fileViews->iconView())
        m_fileViews->iconView()->scrollTo(index);
}

PaneController& PaneViewController::controller()
{
    return *m_controller;
}
const PaneController& PaneViewController::controller() const
{
    return *m_controller;
}

// Command chain

// The pane's command sets answer through its bridge.
bool PaneViewController::respondsToCommand(const QString& id) const
{
    // The two palette commands are answered by this class and the rest by the bridge. The same two
    // identifiers are singled out in performCommand and validateCommand, so a command added here
    // needs a branch in all three.
    if (id == PaneCommands::showQuickOpen || id == PaneCommands::showQuickSelect)
        return true;
    const auto* bridge = PaneCommandBridge::of(m_controller.get());
    return bridge && bridge->respondsToCommand(id);
}
// Does not validate again: the command is carried out or handed on as it comes, and is dropped
// when there is no bridge.
void PaneViewController::performCommand(const Command& command)
{
    if (command.id == PaneCommands::showQuickOpen) {
        presentQuickOpen();
        return;
    }
    if (command.id == PaneCommands::showQuickSelect) {
        presentQuickSelect();
        return;
    }
    if (auto* bridge = PaneCommandBridge::of(m_controller.get()))
        bridge->performCommand(command);
}
bool PaneViewController::validateCommand(CommandItem& item)
{
    if (item.id == PaneCommands::showQuickOpen)
        return true;
    // Quick select needs rows to choose from, so it is disabled in an empty listing, whereas quick
    // open is offered regardless.
    if (item.id == PaneCommands::showQuickSelect)
        return !m_controller->items().isEmpty();
    const auto* bridge = PaneCommandBridge::of(m_controller.get());
    return bridge && bridge->validateCommand(item);
}

// The caller owns the returned menu and must expect null, which is the result when the controller
// has no bridge.
std::unique_ptr<QMenu> PaneViewController::makeOpenWithMenu()
{
    auto* bridge = PaneCommandBridge::of(m_controller.get());
    return bridge ? bridge->openWithCommands().makeOpenWithMenu() : nullptr;
}

} // namespace Pallesk
