/*
 * Shows a container's logs in a window of its own and keeps them current by polling. show() reuses
 * the open window for a container or creates one, whose constructor builds the interface, restores
 * the frame and starts the first read. Each successful read appends its lines and arms a
 * single-shot timer for the next, so reads never overlap, and a failed one ends the polling. The
 * lines are kept in m_lines as well as in the text view, so the view can be rendered again when
 * timestamps are switched. Closing sets m_isClosed, which makes late results and lookups ignore
 * the window until it is deleted.
 */
#include "ContainerLogsWindowController.h"

#include "CommandRouter.h"
#include "Defaults.h"
#include "DockerContainerLogs.h"
#include "DockerFileSystemProvider.h"
#include "Error.h"
#include "Jobs.h"
#include "PaneCommands.h"
#include "SystemColors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

// One registry for the process, by provider id and container path. The weak pointers turn null
// when a window is destroyed, so readers must check them.
QHash<QString, QPointer<ContainerLogsWindowController>>& openWindows()
{
    static QHash<QString, QPointer<ContainerLogsWindowController>> windows;
    return windows;
}

QFont smallFont(const QFont& base)
{
    QFont font = base;
    // Two points below the base but at least 7: a base of 10 gives 8, and a base of 8 gives 7. A
    // font sized in pixels reports -1 and so also gets 7.
    font.setPointSizeF(std::max(7.0, base.pointSizeF() - 2));
    return font;
}

QFont logFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(smallFont(QApplication::font()).pointSizeF());
    font.setWeight(QFont::Normal);
    return font;
}

// Always UTC with milliseconds, followed by two spaces that set the stamp off from the text.
QString stampText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("  ");
}

// A find field that closes its bar on Escape and searches backwards on Shift+Return.
class FindField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(bool backwards)> onReturn;
    std::function<void()> onEscape;

protected:
    // Handled keys do not reach QLineEdit; without a handler set, Escape and Return behave as in
    // any line edit.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && onEscape) {
            onEscape();
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn) {
            onReturn(event->modifiers().testFlag(Qt::ShiftModifier));
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

ContainerLogsWindowController*
ContainerLogsWindowController::show(const FileItem& container,
                                    const std::shared_ptr<DockerFileSystemProvider>& provider)
{
    const QString windowKey = key(*provider, container.path);
    auto* window = openWindow(windowKey);
    if (!window) {
        window = new ContainerLogsWindowController(container, provider);
        openWindows().insert(windowKey, window);
    }
    // Qualified because the static show() of this class hides QWidget's.
    window->QWidget::show();
    window->raise();
    window->activateWindow();
    return window;
}

ContainerLogsWindowController* ContainerLogsWindowController::openWindow(const QString& windowKey)
{
    auto found = openWindows().value(windowKey);
    // A closed window lingers until its deferred deletion; the flag keeps it from being handed out
    // in that time.
    return found && !found->m_isClosed ? found.data() : nullptr;
}

int ContainerLogsWindowController::openWindowCount()
{
    int count = 0;
    for (const auto& window : std::as_const(openWindows()))
        count += window && !window->m_isClosed ? 1 : 0;
    return count;
}

QString ContainerLogsWindowController::key(const DockerFileSystemProvider& provider,
                                           const QString& containerPath)
{
    return provider.id() + containerPath;
}

ContainerLogsWindowController::ContainerLogsWindowController(
    const FileItem& container, std::shared_ptr<DockerFileSystemProvider> provider)
    : QWidget(nullptr, Qt::Window), m_containerName(container.name), m_containerPath(container.path),
      m_provider(std::move(provider)),
      m_showsTimestamps(Defaults::standard().boolean(showTimestampsKey).value_or(false))
{
    // Nothing owns the window, as it has no parent; closing it is what deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_containerName + QStringLiteral(" — Logs"));
    setMinimumSize(420, 240);
    resize(760, 480);
    buildInterface();
    m_nextRead.setSingleShot(true);
    m_nextRead.setInterval(refreshIntervalMilliseconds);
    connect(&m_nextRead, &QTimer::timeout, this, &ContainerLogsWindowController::readOnce);
    m_saving.setSingleShot(true);
    m_saving.setInterval(500);
    connect(&m_saving, &QTimer::timeout, this, &ContainerLogsWindowController::saveFrame);
    // Comes after resize(), whose size is the fallback when no stored frame can be restored.
    restoreFrame();
    m_isRefreshing = true;
    readOnce();
}

ContainerLogsWindowController::~ContainerLogsWindowController()
{
    auto& windows = openWindows();
    for (auto entry = windows.begin(); entry != windows.end();) {
        // Compares the window, not the key: a new window for the same container may already be
        // registered by the time the closed one is destroyed. Entries that have turned null are
        // swept out too.
        if (!entry.value() || entry.value() == this)
            entry = windows.erase(entry);
        else
            ++entry;
    }
}

void ContainerLogsWindowController::buildInterface()
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_textView = new QPlainTextEdit(this);
    m_textView->setReadOnly(true);
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Beyond this count the view drops its oldest blocks by itself, in step with the trimming of
    // m_lines in appendLines().
    m_textView->setMaximumBlockCount(maximumLineCount);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setFont(logFont());
    m_textView->document()->setDocumentMargin(8);
    m_textView->setAccessibleName(QStringLiteral("Logs for ") + m_containerName);
    stack->addWidget(m_textView, 1);

    m_findBar = new QWidget(this);
    buildFindBar(m_findBar);
    m_findBar->hide();
    stack->addWidget(m_findBar);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    stack->addWidget(separator);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(12);
    m_statusLabel = new QLabel(QStringLiteral("Reading the logs…"), this);
    m_statusLabel->setFont(smallFont(font()));
    m_statusLabel->setForegroundRole(QPalette::PlaceholderText);
    // Ignoring the width hint keeps a long error text from widening the window.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_statusLabel, 1);

    m_timestampsCheckbox = new QCheckBox(QStringLiteral("Show Timestamps"), this);
    m_timestampsCheckbox->setFont(smallFont(font()));
    // Set before the signal is connected, so showing the stored choice does not run
    // setShowsTimestamps().
    m_timestampsCheckbox->setChecked(m_showsTimestamps);
    connect(m_timestampsCheckbox, &QCheckBox::toggled, this,
            &ContainerLogsWindowController::setShowsTimestamps);
    bar->addWidget(m_timestampsCheckbox);

    m_clearButton = new QPushButton(QStringLiteral("Clear"), this);
    m_clearButton->setFont(smallFont(font()));
    m_clearButton->setAutoDefault(false);
    m_clearButton->setToolTip(QStringLiteral("Clear the window; the container’s logs stay as they are"));
    connect(m_clearButton, &QPushButton::clicked, this, &ContainerLogsWindowController::clearLogs);
    bar->addWidget(m_clearButton);
    stack->addLayout(bar);

    // The window's own shortcuts: the main menu belongs to the main windows.
    auto* filterAction =
        CommandRouter::shared().bind(new QAction(QStringLiteral("Filter…"), this), PaneCommands::showFilter);
    filterAction->setShortcut(QKeySequence::Find);
    addAction(filterAction);
    setFocusProxy(m_textView);
}

void ContainerLogsWindowController::buildFindBar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    auto* field = new FindField(bar);
    field->setPlaceholderText(QStringLiteral("Find"));
    field->setClearButtonEnabled(true);
    field->onReturn = [this](bool backwards) { find(backwards); };
    field->onEscape = [this] {
        m_findBar->hide();
        m_textView->setFocus();
    };
    m_findField = field;
    // Incremental: each change searches again from the top.
    connect(field, &QLineEdit::textChanged, this, [this] {
        // The cursor goes to the top first, so typing more letters can keep the same match instead
        // of skipping past it. Emptying the field just drops the selection, as find() returns at
        // once.
        QTextCursor start = m_textView->textCursor();
        start.movePosition(QTextCursor::Start);
        m_textView->setTextCursor(start);
        find(false);
    });
    row->addWidget(field, 1);
    auto* previous = new QToolButton(bar);
    previous->setText(QStringLiteral("‹"));
    previous->setToolTip(QStringLiteral("Previous"));
    connect(previous, &QToolButton::clicked, this, [this] { find(true); });
    auto* next = new QToolButton(bar);
    next->setText(QStringLiteral("›"));
    next->setToolTip(QStringLiteral("Next"));
    connect(next, &QToolButton::clicked, this, [this] { find(false); });
    auto* done = new QPushButton(QStringLiteral("Done"), bar);
    done->setAutoDefault(false);
    // The connection takes a copy of the handler, so onEscape must be assigned before this line.
    connect(done, &QPushButton::clicked, this, field->onEscape);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(done);
}

// Selects the next or previous match from the cursor on. When nothing is left in that direction,
// it searches once more from the opposite end; if the text does not occur at all, the cursor stays
// at that end.
void ContainerLogsWindowController::find(bool backwards)
{
    const QString text = m_findField->text();
    if (text.isEmpty())
        return;
    const auto flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_textView->find(text, flags))
        return;
    // Wrap around once.
    QTextCursor cursor = m_textView->textCursor();
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    m_textView->setTextCursor(cursor);
    m_textView->find(text, flags);
}

void ContainerLogsWindowController::showFilter()
{
    m_findBar->show();
    m_findField->setFocus();
    // With the old text selected, typing replaces it, while Return repeats the earlier search.
    m_findField->selectAll();
}

bool ContainerLogsWindowController::respondsToCommand(const QString& id) const
{
    return id == PaneCommands::showFilter;
}

void ContainerLogsWindowController::performCommand(const Command& command)
{
    if (command.id == PaneCommands::showFilter)
        showFilter();
}

// Runs one read as a job. The first job also creates the reader, which comes back with the lines
// and is stored in m_reader, so later jobs continue with the same one. If the first read fails,
// m_reader stays empty.
void ContainerLogsWindowController::readOnce()
{
    if (m_isClosed)
        return;
    ++m_readCount;
    auto reader = m_reader;
    auto provider = m_provider;
    const QString path = m_containerPath;
    // The job works on copies of the shared pointers and the path, so it touches no member of the
    // window and keeps the provider alive if the window goes away.
    Jobs::run(
        this,
        [reader, provider, path]() mutable {
            if (!reader)
                reader = provider->containerLogs(path);
            return std::make_pair(reader, reader->readNewLines());
        },
        [this](JobResult<std::pair<std::shared_ptr<DockerContainerLogs>, QList<DockerLogLine>>>& result) {
            if (m_isClosed)
                return;
            if (!result.hasValue()) {
                // The timer is not started on this path, so no further read follows and an error
                // text is not overwritten by a later poll.
                m_isRefreshing = false;
                if (!result.isCancelled())
                    showError(result.error());
                return;
            }
            m_reader = result.get().first;
            appendLines(result.get().second);
            // Started only once the result is handled, so the interval counts from the end of a
            // read, however long that took.
            m_nextRead.start();
        });
}

void ContainerLogsWindowController::showError(const std::exception_ptr& error)
{
    QString text = errorDescription(error);
    if (const auto suggestion = errorRecoverySuggestion(error))
        text += u' ' + *suggestion;
    m_statusLabel->setText(text);
}

bool ContainerLogsWindowController::isAtBottom() const
{
    // Within about 20 points of the end: the scroll bar counts lines, so a line's slack.
    const QScrollBar* bar = m_textView->verticalScrollBar();
    // With a maximum of 200, the values 199 and 200 count as the bottom and 198 does not.
    return bar->value() >= bar->maximum() - 1;
}

void ContainerLogsWindowController::scrollToEnd()
{
    QScrollBar* bar = m_textView->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Adds freshly read lines without disturbing the reader of the log: a view at the bottom follows
// the new output, and one scrolled up keeps showing the same lines, even when old ones are dropped
// from the top.
void ContainerLogsWindowController::appendLines(const QList<DockerLogLine>& newLines)
{
    if (newLines.isEmpty()) {
        // Still needed without new lines: the first empty read replaces "Reading the logs…".
        updateStatus();
        return;
    }
    // Must be asked before inserting, since new lines raise the scroll bar's maximum.
    const bool wasAtBottom = isAtBottom();
    QScrollBar* bar = m_textView->verticalScrollBar();
    const int shownFrom = bar->value();
    // An empty document still reports one block, which must not count as a line.
    const int blocksBefore = m_lines.isEmpty() ? 0 : m_textView->document()->blockCount();
    m_lines.append(newLines);
    if (m_lines.size() > maximumLineCount)
        m_lines.remove(0, m_lines.size() - maximumLineCount);
    // The text view keeps the same cap by dropping its oldest blocks.
    if (newLines.size() >= maximumLineCount)
        renderAll();
    else
        insertLines(newLines);
    if (wasAtBottom) {
        scrollToEnd();
    } else {
        // The scroll bar counts blocks from the top: blocks dropped there would pull the shown lines up.
        const auto dropped = blocksBefore + newLines.size() - m_textView->document()->blockCount();
        // If the cap were 1000, 995 blocks plus 20 new lines would leave 1000, so 15 were dropped
        // and a bar at 300 goes to 285. When the shown lines are themselves gone, the view stops
        // at the top.
        bar->setValue(std::max(0, shownFrom - int(dropped)));
    }
    updateStatus();
}

// The plain text of a line, with the same stamp that insertLines() puts in the view. A line
// without a date has no stamp even when stamps are on.
QString ContainerLogsWindowController::renderedText(const DockerLogLine& line, bool showsTimestamps)
{
    if (showsTimestamps && line.date)
        return stampText(*line.date) + line.text;
    return line.text;
}

// Appends lines at the end of the view, with error lines in red and stamps in the placeholder
// colour. The colours are fixed when a line is inserted.
void ContainerLogsWindowController::insertLines(const QList<DockerLogLine>& lines)
{
    QTextCharFormat plain;
    plain.setForeground(palette().color(QPalette::Text));
    QTextCharFormat error;
    error.setForeground(QColor(SystemColors::red));
    QTextCharFormat stamp;
    stamp.setForeground(palette().color(QPalette::PlaceholderText));

    // A cursor of its own, so the user's selection in the view is not replaced.
    QTextCursor cursor(m_textView->document());
    cursor.movePosition(QTextCursor::End);
    // Groups the insertions into one edit, so the layout is updated once and not for every line.
    cursor.beginEditBlock();
    // An empty document already has a block for the first line; inserting another would leave a
    // blank line at the top.
    bool first = m_textView->document()->isEmpty();
    for (const auto& line : lines) {
        if (!first)
            cursor.insertBlock();
        first = false;
        if (m_showsTimestamps && line.date)
            cursor.insertText(stampText(*line.date), stamp);
        cursor.insertText(line.text, line.isError ? error : plain);
    }
    cursor.endEditBlock();
}

// Rebuilds the view from m_lines, for when the lines already shown must change or are all
// replaced. Clearing also loses the selection and the scroll position, so callers restore the
// position where it matters.
void ContainerLogsWindowController::renderAll()
{
    m_textView->clear();
    insertLines(m_lines.size() > maximumLineCount ? m_lines.mid(m_lines.size() - maximumLineCount) : m_lines);
}

void ContainerLogsWindowController::updateStatus()
{
    const auto count = m_lines.size();
    if (count == 0)
        m_statusLabel->setText(QStringLiteral("No output yet."));
    else if (count == 1)
        m_statusLabel->setText(QStringLiteral("1 line, updated every few seconds"));
    else
        m_statusLabel->setText(QLocale().toString(count) +
                               QStringLiteral(" lines, updated every few seconds"));
}

void ContainerLogsWindowController::setShowsTimestamps(bool shows)
{
    // Stored even when this window already shows the choice, and read by the constructor of later
    // windows.
    Defaults::standard().setBoolean(showTimestampsKey, shows);
    if (m_timestampsCheckbox->isChecked() != shows) {
        // Without the blocker, setChecked() would emit toggled and call this method again.
        const QSignalBlocker blocker(m_timestampsCheckbox);
        m_timestampsCheckbox->setChecked(shows);
    }
    if (shows == m_showsTimestamps)
        return;
    // Must change before renderAll(), because insertLines() reads it. Lines already shown have
    // their stamps as part of the text, so they have to be rendered anew.
    m_showsTimestamps = shows;
    const bool wasAtBottom = isAtBottom();
    renderAll();
    if (wasAtBottom)
        scrollToEnd();
}

void ContainerLogsWindowController::clearLogs()
{
    // The lines and the view are emptied together, as appendLines() takes an empty m_lines to mean
    // an empty view. m_reader is kept, so polling goes on with the same reader.
    m_lines.clear();
    m_textView->clear();
    updateStatus();
}

// Ends the window's work at once, though its deletion comes later. The flag is set first, so a
// read still under way finds it and drops its result.
void ContainerLogsWindowController::closeEvent(QCloseEvent* event)
{
    m_isClosed = true;
    m_isRefreshing = false;
    m_nextRead.stop();
    // A move or resize in the last half second is still waiting for the timer, which would not get
    // to save it.
    if (m_saving.isActive()) {
        m_saving.stop();
        saveFrame();
    }
    auto& windows = openWindows();
    for (auto entry = windows.begin(); entry != windows.end();) {
        // Removed now and not only in the destructor, so the next show() for this container
        // registers a fresh window.
        if (entry.value() == this)
            entry = windows.erase(entry);
        else
            ++entry;
    }
    QWidget::closeEvent(event);
}

void ContainerLogsWindowController::restoreFrame()
{
    // Placing the window causes move and resize events; the flag keeps them from being saved as
    // the user's changes.
    m_isRestoring = true;
    const auto frame = Defaults::standard().data(autosaveName);
    if (!frame || !restoreGeometry(*frame)) {
        // No usable stored frame: centre the window in the space that panels leave free. A 760 by
        // 480 window in an area of 1920 by 1040 at the origin lands at 580, 280.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect rect(QPoint(), size());
            rect.moveCenter(screen->availableGeometry().center());
            move(rect.topLeft());
        }
    }
    m_isRestoring = false;
}

void ContainerLogsWindowController::saveFrame()
{
    Defaults::standard().setData(autosaveName, saveGeometry());
}

void ContainerLogsWindowController::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Each event starts the 500 ms wait again, so a drag is saved once, after it has paused.
    // Events before the window is shown do not count.
    if (!m_isRestoring && isVisible())
        m_saving.start();
}

void ContainerLogsWindowController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_isRestoring && isVisible())
        m_saving.start();
}

} // namespace Pallesk
