/*
 * Runs the shared preview window: it finds the pane that controls it, asks that pane for items and
 * shows them as facts, an image, PDF pages or text. noteFocus remembers the last focused widget
 * outside the window, and updateController walks up from there to a controller. reloadData
 * refreshes the count and index, then showCurrentItem puts up the facts of a local file and starts
 * a load on a worker, whose result replaces them. m_generation ties a result to the request it
 * belongs to. Keys and commands go back to the pane's side.
 */
#include "PreviewWindow.h"

#include "ByteCountFormatter.h"
#include "CommandRouter.h"
#include "PlatformWords.h"
#include "PreviewController.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Pallesk {

namespace {

QPointer<PreviewWindow>& sharedWindow()
{
    // A QPointer turns null when the window is deleted, so shared() can then create a new one.
    static QPointer<PreviewWindow> window;
    return window;
}

QHash<QWidget*, PreviewController*>& controllerAreas()
{
    static QHash<QWidget*, PreviewController*> areas;
    return areas;
}

// Indexes into m_stack. buildInterface inserts the pages in this order, and the two must stay in
// step.
enum Page { placeholderPage, imagePage, pdfPage, textPage };

// Goes by the item's name alone, so an item on a server needs no local copy. The search runs from
// the type's own theme icon to its generic one, then to the style's file icon.
QIcon iconFor(const FileItem& item)
{
    const QMimeDatabase database;
    if (item.isFolder())
        return QIcon::fromTheme(QStringLiteral("folder"), qApp->style()->standardIcon(QStyle::SP_DirIcon));
    const QMimeType type = database.mimeTypeForFile(item.name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon.isNull() ? qApp->style()->standardIcon(QStyle::SP_FileIcon) : icon;
}

QString kindText(const FileItem& item)
{
    if (item.kindDescription)
        return *item.kindDescription;
    if (item.isFolder())
        return QStringLiteral("Folder");
    const QMimeDatabase database;
    const QString comment = database.mimeTypeForFile(item.name, QMimeDatabase::MatchExtension).comment();
    return comment.isEmpty() ? QStringLiteral("Document") : comment;
}

// One fact to a line. The kind is always there; size and date are left out when they are not
// known, and a folder shows no size.
QString factsText(const FileItem& item)
{
    QStringList lines{kindText(item)};
    if (item.sizeInBytes && !item.isFolder())
        lines << ByteCountFormatter::string(*item.sizeInBytes);
    if (item.modifiedAt && item.modifiedAt->isValid())
        lines << QStringLiteral("Modified %1")
                     .arg(QLocale().toString(item.modifiedAt->toLocalTime(), QLocale::LongFormat));
    return lines.join(QLatin1Char('\n'));
}

// The actions among these, in their menus and submenus, that have a shortcut for their window.
void collectShortcutActions(const QList<QAction*>& actions, QList<QAction*>& found)
{
    for (QAction* action : actions) {
        // An action with a menu only leads to its entries, and shortcuts of its own are not
        // collected. The check for duplicates matters because one action can sit in several menus.
        if (QMenu* menu = action->menu())
            collectShortcutActions(menu->actions(), found);
        else if (!action->shortcuts().isEmpty() && action->shortcutContext() == Qt::WindowShortcut &&
                 !found.contains(action))
            found.append(action);
    }
}

// The shortcuts of a window: its own actions' and those of its menu bar.
QList<QAction*> windowShortcutActions(QWidget* window)
{
    QList<QAction*> found;
    collectShortcutActions(window->actions(), found);
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        // findChildren also reaches menu bars inside child windows such as dialogs, whose
        // shortcuts do not belong to this window.
        if (bar->window() == window)
            collectShortcutActions(bar->actions(), found);
    }
    return found;
}

} // namespace

PreviewWindow& PreviewWindow::shared()
{
    auto& window = sharedWindow();
    if (!window) {
        // A window of its own (no parent), gone with the application.
        window = new PreviewWindow;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return *window;
}

PreviewWindow* PreviewWindow::sharedIfExists()
{
    return sharedWindow().data();
}

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // An open preview does not keep the application running once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(PlatformWords::preview());
    resize(720, 560);
    buildInterface();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { noteFocus(now); });
    // The signal reports later changes only, so the widget that has the focus already is noted by
    // hand.
    noteFocus(QApplication::focusWidget());
}

PreviewWindow::~PreviewWindow()
{
    // The widget's own destructor gives the focus away, after this window's parts have gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    m_loading.cancel();
}

void PreviewWindow::buildInterface()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    m_previous = new QToolButton(this);
    m_previous->setArrowType(Qt::LeftArrow);
    // The buttons, the page area and the text view take no focus, so that keys go to this window's
    // keyPressEvent and on to the pane.
    m_previous->setFocusPolicy(Qt::NoFocus);
    m_next = new QToolButton(this);
    m_next->setArrowType(Qt::RightArrow);
    m_next->setFocusPolicy(Qt::NoFocus);
    m_position = new QLabel(this);
    bar->addWidget(m_previous);
    bar->addWidget(m_position);
    bar->addWidget(m_next);
    bar->addStretch();
    layout->addLayout(bar);
    connect(m_previous, &QToolButton::clicked, this, [this] { setCurrentIndex(m_index - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentIndex(m_index + 1); });

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    auto* facts = new QWidget(m_stack);
    auto* factsLayout = new QVBoxLayout(facts);
    factsLayout->addStretch();
    m_factsIcon = new QLabel(facts);
    m_factsIcon->setAlignment(Qt::AlignCenter);
    m_factsTitle = new QLabel(facts);
    m_factsTitle->setAlignment(Qt::AlignCenter);
    m_factsTitle->setWordWrap(true);
    QFont titleFont = m_factsTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_factsTitle->setFont(titleFont);
    m_factsDetails = new QLabel(facts);
    m_factsDetails->setAlignment(Qt::AlignCenter);
    m_factsDetails->setWordWrap(true);
    factsLayout->addWidget(m_factsIcon);
    factsLayout->addWidget(m_factsTitle);
    factsLayout->addWidget(m_factsDetails);
    factsLayout->addStretch();
    m_stack->insertWidget(placeholderPage, facts);

    m_imageLabel = new QLabel(m_stack);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_stack->insertWidget(imagePage, m_imageLabel);

    m_pagesArea = new QScrollArea(m_stack);
    m_pagesArea->setFocusPolicy(Qt::NoFocus);
    m_pagesArea->setWidgetResizable(true);
    auto* pages = new QWidget(m_pagesArea);
    m_pagesLayout = new QVBoxLayout(pages);
    m_pagesLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pagesArea->setWidget(pages);
    m_stack->insertWidget(pdfPage, m_pagesArea);

    m_textView = new QPlainTextEdit(m_stack);
    m_textView->setReadOnly(true);
    m_textView->setFocusPolicy(Qt::NoFocus);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_stack->insertWidget(textPage, m_textView);
    updateNavigation();
}

void PreviewWindow::noteFocus(QWidget* now)
{
    // Null, as when the application loses the focus, and widgets of this window leave the old
    // value alone. That is how the pane stays known while the preview itself is active.
    if (now && now->window() != this)
        m_lastFocus = now;
}

void PreviewWindow::setControllerForArea(QWidget* area, PreviewController* controller)
{
    if (!area)
        return;
    if (!controller) {
        controllerAreas().remove(area);
        return;
    }
    // An area already in the table has its connection, so replacing its controller adds none. The
    // lambda uses area purely as a key, because the widget is being destroyed by then.
    if (!controllerAreas().contains(area))
        QObject::connect(area, &QObject::destroyed, [area] { controllerAreas().remove(area); });
    controllerAreas().insert(area, controller);
}

PreviewController* PreviewWindow::controllerOf(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // A widget that implements the interface itself goes before an entry in the table.
    if (auto* controller = dynamic_cast<PreviewController*>(widget))
        return controller;
    return controllerAreas().value(widget, nullptr);
}

PreviewController* PreviewWindow::controller() const
{
    // Looked up afresh on each call from a guarded pointer, so a destroyed widget gives null and
    // not a stale controller.
    return controllerOf(m_controllerWidget.data());
}

void PreviewWindow::updateController()
{
    QWidget* found = nullptr;
    // The nearest ancestor with a controller wins. parentWidget also leads from a dialog to the
    // window that owns it, so focus in a pane's dialog still finds the pane's side.
    for (QWidget* widget = m_lastFocus; widget; widget = widget->parentWidget()) {
        if (controllerOf(widget)) {
            found = widget;
            break;
        }
    }
    // Focus in a place without a controller keeps the present one, and an unchanged controller
    // keeps its index.
    if (!found || found == m_controllerWidget)
        return;
    m_controllerWidget = found;
    // The old index counted another controller's items. It is reset before the reload, which would
    // otherwise only clamp it.
    m_index = 0;
    borrowShortcuts();
    reloadData();
}

QWidget* PreviewWindow::previewedWidget() const
{
    QWidget* controller = m_controllerWidget.data();
    // The last focused widget is the closer starting point for a command, but it counts only in
    // the controller's window. If the focus was last in some other window, commands start at the
    // controller's widget.
    if (m_lastFocus && (!controller || m_lastFocus->window() == controller->window()))
        return m_lastFocus;
    return controller;
}

void PreviewWindow::borrowShortcuts()
{
    // The earlier loan is returned first, so repeated calls do not pile up actions or keep those
    // of a former window. An action deleted in the meantime has become null and is skipped.
    for (const auto& action : std::as_const(m_borrowedActions)) {
        if (action)
            removeAction(action);
    }
    m_borrowedActions.clear();
    QWidget* window = m_controllerWidget ? m_controllerWidget->window() : nullptr;
    if (!window || window == this)
        return;
    // An action of several widgets fires in the active window of any of them: added here, the window's
    // shortcuts work while this window is the active one. Their commands come back through this window's
    // link in the chain (performCommand), to the window previewed for.
    for (QAction* action : windowShortcutActions(window)) {
        addAction(action);
        m_borrowedActions.append(action);
    }
}

bool PreviewWindow::isOwnKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Arrow keys can carry KeypadModifier, which tells where a key sits and not that a modifier is
    // held down.
    const Qt::KeyboardModifiers pressed = modifiers & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Space:
        // Shift+Space still counts as the window's own key, while Ctrl+Space is left to shortcuts.
        return !(pressed & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    case Qt::Key_Escape:
        return pressed == Qt::NoModifier;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Moving the selection, or extending it.
        return (pressed & ~Qt::ShiftModifier) == Qt::NoModifier;
    default:
        return false;
    }
}

bool PreviewWindow::respondsToCommand(const QString& id) const
{
    QWidget* start = previewedWidget();
    return start && CommandRouter::shared().target(id, start);
}

void PreviewWindow::performCommand(const Command& command)
{
    QWidget* start = previewedWidget();
    if (!start)
        return;
    // Guarded pointers, because the command may close the window or delete the widget that had the
    // focus.
    const QPointer<QWidget> window = start->window();
    const QPointer<QWidget> focusBefore = window->focusWidget();
    CommandRouter::shared().perform(command, start);
    // A command that moved the focus there (a palette's field, a name field) needs the keyboard: that window
    // comes to the front and gets it. After any other this window stays active, for the next item.
    if (window && window->focusWidget() != focusBefore && isActiveWindow()) {
        // Reached only while the preview is still active, so a window that the command itself
        // activated is not covered.
        window->raise();
        window->activateWindow();
    }
}

bool PreviewWindow::validateCommand(CommandItem& item)
{
    QWidget* start = previewedWidget();
    return start && CommandRouter::shared().validate(item, start);
}

void PreviewWindow::reloadData()
{
    PreviewController* source = controller();
    m_count = source ? std::max(0, source->numberOfPreviewItems()) : 0;
    // Index 4 becomes 2 when three items are left, and 0 when there are none. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    m_index = std::clamp(m_index, 0, std::max(0, m_count - 1));
    showCurrentItem();
}

void PreviewWindow::setCurrentIndex(int index)
{
    // The arrow buttons pass their index unchecked; steps past either end stop here, as does a
    // repeat of the current index.
    if (index < 0 || index >= m_count || index == m_index)
        return;
    m_index = index;
    showCurrentItem();
}

void PreviewWindow::present()
{
    updateController();
    // Again, for shortcuts the window has changed or gained since.
    borrowShortcuts();
    // updateController reloads only when the controller changes, and the same pane may have a
    // different selection by now.
    reloadData();
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

QString PreviewWindow::shownTitle() const
{
    // showFacts sets this label for local files too, so it still holds the name while an image,
    // PDF or text page covers it.
    return m_factsTitle->text();
}

void PreviewWindow::showCurrentItem()
{
    m_loading.cancel();
    m_isLoading = false;
    // Cancelling may come too late for a load that has just finished. The new number makes its
    // completion handler ignore the result.
    ++m_generation;
    updateNavigation();
    PreviewController* source = controller();
    if (!source || m_count == 0) {
        m_item = PreviewItem();
        showPlaceholder(m_item);
        return;
    }
    const PreviewItem item = source->previewItemAt(m_index);
    // Contents already on show for the same item stay up, which saves a second load. If only facts
    // are showing, the load was cut off above or gave nothing, so it is started again. The
    // comparison needs the old m_item and must come before the assignment.
    const bool sameLocalFile = item.kind == PreviewItem::Kind::localFile && m_item == item &&
                               m_shownKind != PreviewContent::Kind::facts;
    m_item = item;
    setWindowTitle(item.item.name.isEmpty() ? PlatformWords::preview() : item.item.shownName());
    if (sameLocalFile) {
        // Sent although nothing changed, so that a reload is still answered by the signal.
        Q_EMIT contentShown();
        return;
    }
    if (item.kind == PreviewItem::Kind::placeholder) {
        showPlaceholder(item);
        return;
    }
    // The facts fill the time until the load ends, and they stay if it fails or finds nothing to
    // show.
    showFacts(item);
    if (!item.item.isFolder())
        startLoading(item.localPath);
}

void PreviewWindow::showPlaceholder(const PreviewItem& item)
{
    m_shownKind = PreviewContent::Kind::facts;
    m_factsIcon->setPixmap(item.item.path.isEmpty() ? QPixmap() : iconFor(item.item).pixmap(128, 128));
    m_factsTitle->setText(item.title);
    m_factsDetails->clear();
    m_stack->setCurrentIndex(placeholderPage);
    Q_EMIT contentShown();
}

void PreviewWindow::showFacts(const PreviewItem& item)
{
    m_shownKind = PreviewContent::Kind::facts;
    m_factsIcon->setPixmap(iconFor(item.item).pixmap(128, 128));
    m_factsTitle->setText(item.item.shownName());
    m_factsDetails->setText(factsText(item.item));
    m_stack->setCurrentIndex(placeholderPage);
    // A file's signal waits for the end of its load; a folder has no load to wait for.
    if (item.item.isFolder())
        Q_EMIT contentShown();
}

void PreviewWindow::startLoading(const QString& path)
{
    const qreal ratio = devicePixelRatioF();
    // The size is in device pixels: 720 x 560 at a ratio of 1.5 asks for 1080 x 840. The minimum
    // of 400 x 300 keeps a very small window from getting tiny contents, which are not loaded
    // again when it grows.
    const QSize box(int(std::ceil(std::max(width(), 400) * ratio)),
                    int(std::ceil(std::max(height(), 300) * ratio)));
    const quint64 generation = m_generation;
    m_isLoading = true;
    m_loading = Jobs::run(
        this, [path, box] { return PreviewContent::load(path, box); },
        [this, generation, ratio](JobResult<PreviewContent>& result) {
            // An outdated result must not touch m_isLoading either, as the flag then speaks for a
            // newer request.
            if (generation != m_generation)
                return;
            m_isLoading = false;
            // The facts page is still up and serves as the answer to a failed load.
            if (!result.hasValue()) {
                Q_EMIT contentShown();
                return;
            }
            PreviewContent content = result.get();
            // The pixels were made for the screen's density, and the ratio brings them back to
            // layout size: 1080 pixels at 1.5 take up 720.
            content.image.setDevicePixelRatio(ratio);
            for (QImage& page : content.pages)
                page.setDevicePixelRatio(ratio);
            showContent(content);
        });
}

void PreviewWindow::showContent(const PreviewContent& content)
{
    m_shownKind = content.kind;
    switch (content.kind) {
    // The facts were put up before the load started, so there is no page to switch.
    case PreviewContent::Kind::facts:
        break;
    case PreviewContent::Kind::image:
        m_imageLabel->setPixmap(QPixmap::fromImage(content.image));
        m_stack->setCurrentIndex(imagePage);
        break;
    case PreviewContent::Kind::pdf: {
        // takeAt hands over the layout item without deleting it or its label, so both are deleted
        // here, the label first because it is reached through the item.
        while (QLayoutItem* old = m_pagesLayout->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        for (const QImage& image : content.pages) {
            auto* page = new QLabel(m_pagesArea->widget());
            page->setPixmap(QPixmap::fromImage(image));
            m_pagesLayout->addWidget(page);
        }
        m_stack->setCurrentIndex(pdfPage);
        break;
    }
    case PreviewContent::Kind::text:
        m_textView->setPlainText(content.text);
        m_stack->setCurrentIndex(textPage);
        break;
    }
    Q_EMIT contentShown();
}

void PreviewWindow::updateNavigation()
{
    const bool several = m_count > 1;
    m_previous->setVisible(several);
    m_next->setVisible(several);
    m_position->setVisible(several);
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index + 1 < m_count);
    // The index counts from 0 and the label from 1: index 0 of 3 reads "1 of 3".
    m_position->setText(QStringLiteral("%1 of %2").arg(m_index + 1).arg(m_count));
}

bool PreviewWindow::event(QEvent* event)
{
    // The window's own keys come as key presses, never as shortcuts of the window previewed for.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as a key press. Otherwise a borrowed
        // action bound to Space or an arrow would take it before keyPressEvent.
        if (isOwnKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    if (PreviewController* source = controller(); source && source->handlePreviewKey(event)) {
        event->accept();
        return;
    }
    // The pane has had its chance at Escape by now, so the window closes only if the pane did not
    // handle the key.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    m_loading.cancel();
    m_isLoading = false;
    // Keeps a load that finishes late from filling the closed window.
    ++m_generation;
    QWidget::closeEvent(event);
}

void PreviewWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    const QWidget* active = QApplication::activeWindow();
    // If another window of the application is active, the user has moved on, and the focus must
    // not be pulled back to the earlier widget.
    if (!m_lastFocus || (active && active != this))
        return;
    m_lastFocus->window()->activateWindow();
    m_lastFocus->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace Pallesk
