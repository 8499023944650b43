/*
 * Drives a stack of settings pages from a list of rows, both filled in the order of allPanes. The
 * constructor gives the stack empty placeholders, and selectPane() makes the real page when a pane
 * is first chosen. A click in the list and a call from code both end in selectPane(), which also
 * stores the choice that the next run opens with. Hiding the window stores its position, and
 * showing or activating it refreshes the model that makePage() hands to three of the four pages.
 */
#include "SettingsWindowController.h"

#include "AboutSettingsPane.h"
#include "Defaults.h"
#include "GeneralSettingsPane.h"
#include "KeyboardSettingsPane.h"
#include "MainThread.h"
#include "NotificationsSettingsPane.h"
#include "SettingsIcon.h"
#include "SettingsModel.h"
#include "ShortcutStore.h"
#include "SystemColors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>

namespace Pallesk {

namespace {

constexpr QSize windowSize(680, 500);
constexpr int sidebarWidth = 190;
constexpr int iconSide = 20;

QString symbolName(SettingsWindowController::Pane pane)
{
    using Pane = SettingsWindowController::Pane;
    switch (pane) {
    case Pane::general:
        return QStringLiteral("gearshape.fill");
    case Pane::notifications:
        return QStringLiteral("bell.badge.fill");
    case Pane::keyboard:
        return QStringLiteral("keyboard.fill");
    // About leaves the switch and uses the final return, so the function has a result on each path
    // and the compiler can still warn about an enumerator with no case.
    case Pane::about:
        break;
    }
    return QStringLiteral("info");
}

QColor iconColor(SettingsWindowController::Pane pane)
{
    using Pane = SettingsWindowController::Pane;
    switch (pane) {
    case Pane::notifications:
        return QColor(SystemColors::red);
    case Pane::about:
        return QColor(SystemColors::blue);
    case Pane::general:
    case Pane::keyboard:
        break;
    }
    return QColor(SystemColors::gray);
}

int indexOf(SettingsWindowController::Pane pane)
{
    // The enumerators count from 0 in the order of allPanes, so general is 0 and about is 3.
    // Reordering one without the other would make a row open the wrong page.
    return int(pane);
}

// A page that scrolls when it is taller than the window.
QWidget* scrolling(QWidget* page)
{
    // The scroll area takes ownership of the page. Being resizable, it stretches the page to the
    // viewport instead of leaving it at its own size.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

} // namespace

QString SettingsWindowController::rawValue(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("general");
    case Pane::notifications:
        return QStringLiteral("notifications");
    case Pane::keyboard:
        return QStringLiteral("keyboard");
    case Pane::about:
        break;
    }
    return QStringLiteral("about");
}

// Searches through rawValue(), so both directions share one set of names. The match is exact:
// "general" is found, while "General" or an empty text gives none and leaves the default to the
// caller.
std::optional<SettingsWindowController::Pane> SettingsWindowController::paneFromRawValue(const QString& text)
{
    for (const auto pane : allPanes) {
        if (rawValue(pane) == text)
            return pane;
    }
    return std::nullopt;
}

QString SettingsWindowController::title(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("General");
    case Pane::notifications:
        return QStringLiteral("Notifications");
    case Pane::keyboard:
        return QStringLiteral("Keyboard");
    case Pane::about:
        break;
    }
    return QStringLiteral("About");
}

SettingsWindowController& SettingsWindowController::shared()
{
    // A QPointer turns null when its window is destroyed, so a later call makes a new window
    // instead of returning a dangling reference.
    static QPointer<SettingsWindowController> window;
    if (!window)
        window = new SettingsWindowController(std::make_unique<SettingsModel>(), ShortcutStore::shared());
    return *window;
}

SettingsWindowController::SettingsWindowController(std::unique_ptr<SettingsModel> model, ShortcutStore& store,
                                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_model(std::move(model)), m_store(store)
{
    setObjectName(QStringLiteral("SettingsWindow"));
    // The desktop's key that closes a window (Ctrl+W).
    auto* closing = new QShortcut(QKeySequence::Close, this);
    connect(closing, &QShortcut::activated, this, &QWidget::close);
    setFixedSize(windowSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageList = new QListWidget;
    m_pageList->setFixedWidth(sidebarWidth);
    m_pageList->setIconSize(QSize(iconSide, iconSide));
    m_pageList->setFrameShape(QFrame::NoFrame);
    for (const auto pane : allPanes) {
        // Naming the list as parent also appends the item, which is what ties the row numbers to
        // the order of allPanes.
        auto* item = new QListWidgetItem(title(pane), m_pageList);
        // The icon is a widget that is drawn into a pixmap and dropped at the end of the loop
        // body. No layout sizes it, so it needs the resize() before grab().
        SettingsIcon icon(symbolName(pane), iconColor(pane), iconSide);
        icon.resize(iconSide, iconSide);
        item->setIcon(QIcon(icon.grab()));
        item->setSizeHint(QSize(sidebarWidth, iconSide + 10));
    }
    layout->addWidget(m_pageList);
    m_pages = new QStackedWidget;
    // One empty widget for each pane lets a page be put at its own index whichever pane is opened
    // first. The entries of m_pageWidgets stay null, which marks the pages as not made yet.
    for (int index = 0; index < int(allPanes.size()); ++index)
        m_pages->addWidget(new QWidget);
    layout->addWidget(m_pages, 1);

    Defaults& defaults = Defaults::standard();
    // This position lasts when there is no primary screen. Otherwise the centring below replaces
    // it: on a 1920 × 1080 area at 0,0 the centres are (959, 539) and (339, 249), so the window
    // goes to (620, 290).
    if (const auto frame = defaults.dictionary(frameKey)) {
        move(frame->value(QStringLiteral("x")).toInt(), frame->value(QStringLiteral("y")).toInt());
    }
    // Each run opens centred, whatever the kept frame says.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A list without a current row reports -1, which the range check drops.
    connect(m_pageList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(allPanes.size()))
            selectPane(allPanes.at(row));
    });
    // Missing or unknown stored text opens General. The list and the stack must be filled by now,
    // as selectPane() uses both.
    selectPane(paneFromRawValue(defaults.string(paneKey).value_or(QString())).value_or(Pane::general));
}

// Defined here because the header just declares SettingsModel, and unique_ptr needs the complete
// type to delete it.
SettingsWindowController::~SettingsWindowController() = default;

QWidget* SettingsWindowController::makePage(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return scrolling(new GeneralSettingsPane(*m_model));
    case Pane::notifications:
        return scrolling(new NotificationsSettingsPane(*m_model));
    case Pane::keyboard:
        return new KeyboardSettingsPane(m_store);
    case Pane::about:
        break;
    }
    return scrolling(new AboutSettingsPane(*m_model));
}

void SettingsWindowController::selectPane(Pane pane)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const int index = indexOf(pane);
    auto& page = m_pageWidgets.at(index);
    // The Keyboard page starts over each time: empty search, nothing pending.
    if (pane == Pane::keyboard && page && (m_selectedPane != pane || !isVisible())) {
        delete page;
    }
    if (!page) {
        page = makePage(pane);
        QWidget* placeholder = m_pages->widget(index);
        m_pages->insertWidget(index, page);
        m_pages->removeWidget(placeholder);
        delete placeholder;
    }
    // Changing the row below signals back into selectPane() with the same pane. That inner call
    // finds the row already in place, so it goes no deeper.
    m_selectedPane = pane;
    m_pages->setCurrentIndex(index);
    if (m_pageList->currentRow() != index)
        m_pageList->setCurrentRow(index);
    setWindowTitle(title(pane));
    Defaults::standard().setString(paneKey, rawValue(pane));
}

// Undoes the wrapping by scrolling(), so the caller gets the pane itself. A page that is no scroll
// area is returned as it is.
QWidget* SettingsWindowController::currentPage() const
{
    QWidget* page = m_pageWidgets.at(indexOf(m_selectedPane));
    if (auto* scroll = qobject_cast<QScrollArea*>(page))
        return scroll->widget();
    return page;
}

void SettingsWindowController::refreshModel()
{
    m_model->refreshMenuBarIcon();
    m_model->refreshNotificationsBlocked();
}

// The model is refreshed before show(), so the window doesn't first appear with old values.
// Activation may then refresh it once more through changeEvent().
void SettingsWindowController::showWindow()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    refreshModel();
    show();
    raise();
    activateWindow();
}

void SettingsWindowController::changeEvent(QEvent* event)
{
    // The event comes on losing activation as well as on gaining it; isActiveWindow() keeps the
    // second case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshModel();
    QWidget::changeEvent(event);
}

void SettingsWindowController::hideEvent(QHideEvent* event)
{
    // Closing hides the window, so this runs then too. The constructor reads back x and y alone,
    // as the size is fixed.
    Defaults::standard().setDictionary(frameKey, QJsonObject{{QStringLiteral("x"), x()},
                                                             {QStringLiteral("y"), y()},
                                                             {QStringLiteral("width"), width()},
                                                             {QStringLiteral("height"), height()}});
    QWidget::hideEvent(event);
}

} // namespace Pallesk
