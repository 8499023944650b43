#include "TransferHistoryWindowController.h"

#include "CommandRouter.h"
#include "Defaults.h"
#include "HistoryTableView.h"
#include "LocalPath.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "StandardCommands.h"
#include "TransferHistory.h"
#include "TransferJobTexts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QUndoCommand>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>

namespace Pallesk {

namespace {

using Column = TransferHistoryTableModel::Column;

namespace Ids {
const QString showInPallesk = QStringLiteral("showInPallesk");
using StandardCommands::copy;
const QString remove = QStringLiteral("delete");
const QString clearHistory = QStringLiteral("clearHistory");
using StandardCommands::undo;
} // namespace Ids

constexpr int contentWidth = 980;
constexpr int contentHeight = 460;
constexpr int minimumWindowWidth = 560;
constexpr int minimumWindowHeight = 260;
constexpr int minimumColumnWidth = 50;
constexpr int searchFieldWidth = 220;
constexpr int frameSavingDelayMilliseconds = 500;

const QString frameKey = QStringLiteral("frame");
const QString columnsKey = QStringLiteral("columns");

QPointer<TransferHistoryWindowController>& sharedWindow()
{
    static QPointer<TransferHistoryWindowController> window;
    return window;
}

std::function<void(const QString&)>& folderOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

bool isLocalFolder(const QString& path)
{
    struct stat status {};
    return ::stat(LocalPath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// From and To keep the end of a location in view, the other columns its start.
class HistoryCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool isLocation = index.column() == Column::from || index.column() == Column::to;
        option->textElideMode = isLocation ? Qt::ElideLeft : Qt::ElideRight;
    }
};

// Puts the records that an action removed back among the history's current ones, ordered by their end
// (newest first) and capped like the history, so that records of jobs that ended since the action stay. The
// action itself has already run when this is pushed, and an undone restore is dropped: nothing is redone.
class HistoryRestoreCommand : public QUndoCommand {
public:
    HistoryRestoreCommand(TransferHistory& history, QList<TransferRecord> removed, const QString& text)
        : QUndoCommand(text), m_history(history), m_removed(std::move(removed))
    {}

    void redo() override {}

    void undo() override
    {
        QList<TransferRecord> records = m_history.records();
        QSet<QUuid> present;
        for (const auto& record : std::as_const(records))
            present.insert(record.id);
        for (const auto& record : std::as_const(m_removed)) {
            if (!present.contains(record.id))
                records.append(record);
        }
        std::stable_sort(
            records.begin(), records.end(),
            [](const TransferRecord& a, const TransferRecord& b) { return a.endedAt > b.endedAt; });
        if (records.size() > TransferHistory::maximumRecordCount)
            records.resize(TransferHistory::maximumRecordCount);
        m_history.setRecords(std::move(records));
        setObsolete(true);
    }

private:
    TransferHistory& m_history;
    QList<TransferRecord> m_removed;
};

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TransferHistoryWindowController& TransferHistoryWindowController::shared()
{
    auto& window = sharedWindow();
    if (!window) {
        // A window of its own (no parent), gone with the application.
        window = new TransferHistoryWindowController;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return *window;
}

TransferHistoryWindowController* TransferHistoryWindowController::sharedIfExists()
{
    return sharedWindow().data();
}

void TransferHistoryWindowController::setFolderOpener(std::function<void(const QString&)> opener)
{
    folderOpener() = std::move(opener);
}

TransferHistoryWindowController::TransferHistoryWindowController()
    : TransferHistoryWindowController(Services())
{}

TransferHistoryWindowController::TransferHistoryWindowController(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(std::move(services)), m_model(m_services.now)
{
    if (!m_services.history)
        m_services.history = &TransferHistory::shared();
    if (!m_services.defaults)
        m_services.defaults = &Defaults::standard();
    if (!m_services.beep)
        m_services.beep = [] { QApplication::beep(); };
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Transfer History"));
    setMinimumSize(minimumWindowWidth, minimumWindowHeight);
    resize(contentWidth, contentHeight);
    buildInterface();

    m_saving.setSingleShot(true);
    m_saving.setInterval(frameSavingDelayMilliseconds);
    connect(&m_saving, &QTimer::timeout, this, &TransferHistoryWindowController::saveFrameAndColumns);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_saving.isActive()) {
            m_saving.stop();
            saveFrameAndColumns();
        }
    });
    restoreFrameAndColumns();

    NotificationCenter::shared().observe(Notifications::transferHistoryDidChange, this,
                                         [this](const Notification&) { reloadRecords(); });
    reloadRecords();
}

TransferHistoryWindowController::~TransferHistoryWindowController() = default;

TransferHistory& TransferHistoryWindowController::history() const
{
    return *m_services.history;
}

void TransferHistoryWindowController::buildInterface()
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* topBar = new QHBoxLayout;
    topBar->setContentsMargins(12, 8, 12, 8);
    topBar->addStretch(1);
    m_searchField = new QLineEdit(this);
    m_searchField->setPlaceholderText(QStringLiteral("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setFixedWidth(searchFieldWidth);
    m_searchField->setAccessibleName(QStringLiteral("Search transfer history"));
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString& text) { reload([&] { m_model.setSearchText(text); }); });
    topBar->addWidget(m_searchField);
    stack->addLayout(topBar);
    stack->addWidget(separatorLine(this));

    buildTable();
    auto* tableArea = new QGridLayout;
    tableArea->setContentsMargins(0, 0, 0, 0);
    tableArea->addWidget(m_tableView, 0, 0);
    m_emptyStateLabel = new QLabel(this);
    m_emptyStateLabel->setAlignment(Qt::AlignCenter);
    m_emptyStateLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont emptyFont = m_emptyStateLabel->font();
    emptyFont.setPointSizeF(emptyFont.pointSizeF() + 2);
    emptyFont.setWeight(QFont::Medium);
    m_emptyStateLabel->setFont(emptyFont);
    QPalette emptyPalette = m_emptyStateLabel->palette();
    emptyPalette.setColor(QPalette::WindowText, emptyPalette.color(QPalette::PlaceholderText));
    m_emptyStateLabel->setPalette(emptyPalette);
    tableArea->addWidget(m_emptyStateLabel, 0, 0, Qt::AlignCenter);
    stack->addLayout(tableArea, 1);
    stack->addWidget(separatorLine(this));

    auto* bottomBar = new QHBoxLayout;
    bottomBar->setContentsMargins(12, 6, 12, 8);
    m_countLabel = new QLabel(this);
    QFont smallFont = m_countLabel->font();
    smallFont.setPointSizeF(smallFont.pointSizeF() - 1);
    m_countLabel->setFont(smallFont);
    QPalette countPalette = m_countLabel->palette();
    countPalette.setColor(QPalette::WindowText, statusTintColor(StatusTint::secondaryLabel, countPalette));
    m_countLabel->setPalette(countPalette);
    bottomBar->addWidget(m_countLabel);
    bottomBar->addStretch(1);
    m_clearButton = new QPushButton(QStringLiteral("Clear History"), this);
    m_clearButton->setFont(smallFont);
    m_clearButton->setToolTip(QStringLiteral("Remove every transfer from the history"));
    connect(m_clearButton, &QPushButton::clicked, this, &TransferHistoryWindowController::clearHistory);
    bottomBar->addWidget(m_clearButton);
    stack->addLayout(bottomBar);

    buildContextMenu();

    // The window's own shortcuts: the main menu belongs to the main windows.
    auto& router = CommandRouter::shared();
    auto* copyAction = router.bind(new QAction(QStringLiteral("Copy"), this), Ids::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    auto* undoAction = router.bind(new QAction(QStringLiteral("Undo"), this), Ids::undo);
    undoAction->setShortcut(QKeySequence::Undo);
    addActions({copyAction, undoAction});
}

void TransferHistoryWindowController::buildTable()
{
    m_tableView = new HistoryTableView(this);
    m_tableView->setModel(&m_model);
    m_tableView->setItemDelegate(new HistoryCellDelegate(m_tableView));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableView->setShowGrid(false);
    m_tableView->setWordWrap(false);
    m_tableView->setAccessibleName(QStringLiteral("Transfer history"));
    m_tableView->verticalHeader()->hide();
    m_tableView->setIconSize(QSize(16, 16));

    auto* header = m_tableView->horizontalHeader();
    header->setSectionsMovable(true);
    header->setMinimumSectionSize(minimumColumnWidth);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    for (int column = 0; column < TransferHistoryTableModel::columns; ++column)
        header->resizeSection(column, TransferHistoryTableModel::columnInfo(column).width);
    // The view does not sort: the header's clicks set the model's order, and columns without a sort key
    // keep the current one.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(Column::ended, Qt::DescendingOrder);
    m_shownSortSection = Column::ended;
    m_model.setSortOrder(Column::ended, Qt::DescendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            &TransferHistoryWindowController::sortIndicatorChanged);
    connect(header, &QHeaderView::sectionMoved, this, [this] { m_saving.start(); });
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!m_isRestoring && isVisible())
            m_saving.start();
    });

    const QPointer<TransferHistoryWindowController> self(this);
    m_tableView->onDelete = [self] {
        if (self)
            self->deleteSelectedRecords();
    };
    m_tableView->onDoubleClick = [self] {
        if (self)
            self->showInPallesk();
    };
    m_tableView->onContextMenu = [self](const QPoint& position) {
        if (self)
            self->m_contextMenu->popup(position);
    };
    setFocusProxy(m_tableView);
}

void TransferHistoryWindowController::buildContextMenu()
{
    auto& router = CommandRouter::shared();
    m_contextMenu = new QMenu(this);
    router.bind(m_contextMenu->addAction(QStringLiteral("Show in Pallesk")), Ids::showInPallesk);
    router.bind(m_contextMenu->addAction(QStringLiteral("Copy")), Ids::copy);
    m_contextMenu->addSeparator();
    router.bind(m_contextMenu->addAction(QStringLiteral("Delete from History")), Ids::remove);
    router.attachMenu(m_contextMenu);
    // The menu's action runs before the next turn of the event loop; the clicked row counts until then.
    connect(m_contextMenu, &QMenu::aboutToHide, this, [self = QPointer(this)] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->m_tableView->clearClickedRow();
        });
    });
}

void TransferHistoryWindowController::sortIndicatorChanged(int section, Qt::SortOrder order)
{
    auto* header = m_tableView->horizontalHeader();
    if (!TransferHistoryTableModel::columnInfo(section).firstOrder) {
        // No sort key: the indicator goes back to the column that sorts.
        const QSignalBlocker blocker(header);
        header->setSortIndicator(m_shownSortSection, m_model.sortOrder());
        return;
    }
    m_shownSortSection = section;
    reload([&] { m_model.setSortOrder(Column(section), order); });
}

void TransferHistoryWindowController::showWindow()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (isMinimized())
        showNormal();
    // The table takes the keys when the window first opens, not the search field before it.
    if (!m_hasBeenShown)
        m_tableView->setFocus(Qt::OtherFocusReason);
    m_hasBeenShown = true;
    show();
    raise();
    activateWindow();
}

QList<TransferRecord> TransferHistoryWindowController::targetRecords() const
{
    const auto& shown = m_model.shownRecords();
    const auto* selection = m_tableView->selectionModel();
    const int clicked = m_tableView->clickedRow();
    QList<int> rows;
    if (clicked >= 0 && clicked < shown.size() && !selection->isRowSelected(clicked)) {
        rows.append(clicked);
    } else {
        for (const auto& index : selection->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
    }
    QList<TransferRecord> records;
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < shown.size())
            records.append(shown.at(row));
    }
    return records;
}

void TransferHistoryWindowController::reloadRecords()
{
    reload({});
}

void TransferHistoryWindowController::reload(const std::function<void()>& changeOrder)
{
    // The model's reset drops the selection, so the selected records are noted first. (A right-clicked row
    // outside the selection is not among them: deleting it keeps the selection.)
    QSet<QUuid> remembered;
    const auto& shown = m_model.shownRecords();
    for (const auto& index : m_tableView->selectionModel()->selectedRows()) {
        if (index.row() < shown.size())
            remembered.insert(shown.at(index.row()).id);
    }
    if (changeOrder)
        changeOrder();
    m_model.setRecords(history().records());
    selectRecords(remembered);
    updateFooter();
}

void TransferHistoryWindowController::selectRecords(const QSet<QUuid>& ids)
{
    auto* selection = m_tableView->selectionModel();
    QItemSelection rows;
    const auto& shown = m_model.shownRecords();
    for (int row = 0; row < shown.size(); ++row) {
        if (ids.contains(shown.at(row).id))
            rows.select(m_model.index(row, 0), m_model.index(row, TransferHistoryTableModel::columns - 1));
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
}

void TransferHistoryWindowController::updateFooter()
{
    m_countLabel->setText(m_model.countText());
    m_clearButton->setEnabled(m_model.totalCount() > 0);
    m_emptyStateLabel->setText(m_model.totalCount() == 0 ? QStringLiteral("No Transfers Yet")
                                                         : QStringLiteral("No Matches"));
    m_emptyStateLabel->setVisible(m_model.shownRecords().isEmpty());
}

void TransferHistoryWindowController::registerRestore(const QList<TransferRecord>& removed,
                                                      const QString& actionName)
{
    m_undoStack.push(new HistoryRestoreCommand(history(), removed, actionName));
}

void TransferHistoryWindowController::deleteSelectedRecords()
{
    const auto targets = targetRecords();
    if (targets.isEmpty())
        return;
    QSet<QUuid> ids;
    for (const auto& record : targets)
        ids.insert(record.id);
    history().deleteRecords(ids);
    registerRestore(targets, targets.size() == 1 ? QStringLiteral("Delete Transfer")
                                                 : QStringLiteral("Delete Transfers"));
}

void TransferHistoryWindowController::clearHistory()
{
    const auto kept = history().records();
    history().setRecords({});
    registerRestore(kept, QStringLiteral("Clear History"));
}

void TransferHistoryWindowController::copy()
{
    const auto targets = targetRecords();
    if (targets.isEmpty())
        return;
    QStringList lines;
    for (const auto& record : targets) {
        QStringList fields;
        for (int column = 0; column < TransferHistoryTableModel::columns; ++column) {
            const QString text = LocalPath::displayText(m_model.text(record, Column(column)));
            if (!text.isEmpty())
                fields.append(text);
        }
        lines.append(fields.join(QLatin1Char('\t')));
    }
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(lines.join(QLatin1Char('\n')));
}

std::optional<QString>
TransferHistoryWindowController::existingFolder(const QList<TransferRecord>& targets) const
{
    if (targets.isEmpty() || !targets.first().destinationFolderPath)
        return std::nullopt;
    const QString& path = *targets.first().destinationFolderPath;
    if (path.isEmpty() || !isLocalFolder(path))
        return std::nullopt;
    return path;
}

void TransferHistoryWindowController::showInPallesk()
{
    const auto folder = existingFolder(targetRecords());
    if (!folder) {
        m_services.beep();
        return;
    }
    const auto& open = m_services.openFolder ? m_services.openFolder : folderOpener();
    if (open)
        open(*folder);
}

bool TransferHistoryWindowController::respondsToCommand(const QString& id) const
{
    return id == Ids::showInPallesk || id == Ids::copy || id == Ids::remove || id == Ids::clearHistory ||
           id == Ids::undo;
}

void TransferHistoryWindowController::performCommand(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (command.id == Ids::showInPallesk)
        showInPallesk();
    else if (command.id == Ids::copy)
        copy();
    else if (command.id == Ids::remove)
        deleteSelectedRecords();
    else if (command.id == Ids::clearHistory)
        clearHistory();
    else if (command.id == Ids::undo)
        m_undoStack.undo();
}

bool TransferHistoryWindowController::validateCommand(CommandItem& item)
{
    if (item.id == Ids::showInPallesk) {
        const auto targets = targetRecords();
        return targets.size() == 1 && existingFolder(targets).has_value();
    }
    if (item.id == Ids::copy || item.id == Ids::remove)
        return !targetRecords().isEmpty();
    if (item.id == Ids::clearHistory)
        return !history().records().isEmpty();
    if (item.id == Ids::undo) {
        if (m_undoStack.canUndo())
            item.title = QStringLiteral("Undo ") + m_undoStack.undoText();
        else
            item.title = QStringLiteral("Undo");
        return m_undoStack.canUndo();
    }
    return true;
}

void TransferHistoryWindowController::restoreFrameAndColumns()
{
    m_isRestoring = true;
    const auto saved = m_services.defaults->dictionary(autosaveName).value_or(QJsonObject());
    const QByteArray frame = QByteArray::fromBase64(saved.value(frameKey).toString().toLatin1());
    if (frame.isEmpty() || !restoreGeometry(frame)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect rect(QPoint(), size());
            rect.moveCenter(screen->availableGeometry().center());
            move(rect.topLeft());
        }
    }
    const QByteArray columns = QByteArray::fromBase64(saved.value(columnsKey).toString().toLatin1());
    if (!columns.isEmpty()) {
        auto* header = m_tableView->horizontalHeader();
        const int section = m_shownSortSection;
        const auto order = m_model.sortOrder();
        const QSignalBlocker blocker(header);
        header->restoreState(columns);
        // The saved state carries a sort indicator too; the window always opens sorted by end, newest first.
        header->setSortIndicator(section, order);
        header->setStretchLastSection(true);
    }
    m_isRestoring = false;
}

void TransferHistoryWindowController::saveFrameAndColumns()
{
    QJsonObject saved;
    saved.insert(frameKey, QString::fromLatin1(saveGeometry().toBase64()));
    saved.insert(columnsKey, QString::fromLatin1(m_tableView->horizontalHeader()->saveState().toBase64()));
    m_services.defaults->setDictionary(autosaveName, saved);
}

void TransferHistoryWindowController::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!m_isRestoring && isVisible())
        m_saving.start();
}

void TransferHistoryWindowController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_isRestoring && isVisible())
        m_saving.start();
}

} // namespace Pallesk
