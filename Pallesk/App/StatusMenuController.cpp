/*
 * Keeps a tray item whose menu is rebuilt from the current settings, saved servers, open
 * applications and the places last found. Showing the menu fills it at once from m_places and
 * starts a background search; a result that differs replaces m_places and fills the menu again.
 * Each place gets two actions, one for the preferred way and one for the other, and both end in
 * open. A timer looks for a tray while the setting asks for the item and only the tray is missing.
 */
#include "StatusMenuController.h"

#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "LocalFileUrl.h"
#include "MainThread.h"
#include "PaneTabsViewController.h"
#include "SavedServerStore.h"
#include "ServerIcon.h"
#include "SettingsWindowController.h"
#include "StandardLocation.h"

#include <QApplication>
#include <QCursor>
#include <QList>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSystemTrayIcon>

#include <cmath>
#include <numbers>

namespace Pallesk {

namespace {

// Without a window icon the drawn picture stands in, in the palette's text colour.
QIcon applicationIcon()
{
    const QIcon window = QApplication::windowIcon();
    return window.isNull() ? StatusMenuController::statusImage(QApplication::palette().color(QPalette::Text))
                           : window;
}

} // namespace

StatusMenuController::StatusMenuController(AppDelegate& delegate, QObject* parent)
    : QObject(parent), m_delegate(delegate), m_statusItem(new QSystemTrayIcon(this)), m_menu(new QMenu),
      m_favoriteAlternates(std::make_unique<QMenu>()), m_serverAlternates(std::make_unique<QMenu>())
{
    // fill reads this function anew each time, so a replacement takes effect at the next filling.
    openApplications = [] { return OpenApplications::list(); };
    activateApplication = [](const OpenApplication& application) {
        return OpenApplications::activate(application);
    };
    m_trayLookup.setInterval(2000);
    connect(&m_trayLookup, &QTimer::timeout, this, [this] {
        // The timer repeats until updateVisibility finds the tray, or the setting off, and stops
        // it.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            updateVisibility();
    });
}

StatusMenuController::~StatusMenuController()
{
    m_placesJob.cancel();
    // The tray item is a child object and outlives this body, so it lets go of the menu before the
    // menu is deleted. The menu is deleted by hand because it has no parent: a menu's parent must
    // be a widget.
    m_statusItem->setContextMenu(nullptr);
    delete m_menu;
}

void StatusMenuController::install()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    m_statusItem->setIcon(statusImage(QApplication::palette().color(QPalette::WindowText)));
    m_statusItem->setToolTip(QStringLiteral("Pallesk"));
    m_menu->setTitle(QStringLiteral("Pallesk"));
    connect(m_menu, &QMenu::aboutToShow, this, &StatusMenuController::menuNeedsUpdate);
    m_statusItem->setContextMenu(m_menu);
    // A click on the item opens the menu too (trays differ in which button they pass on).
    connect(m_statusItem, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    m_menu->popup(QCursor::pos());
            });
    updateVisibility();
    // Searches ahead, so the first opening may already have its places.
    findPlaces();
}

bool StatusMenuController::isShown() const
{
    return Defaults::standard().boolean(visibilityKey).value_or(true);
}

void StatusMenuController::setShown(bool shown)
{
    Defaults::standard().setBoolean(visibilityKey, shown);
    updateVisibility();
}

void StatusMenuController::updateVisibility()
{
    // Qt docks the item once a tray appears; until then nothing keeps the application running without
    // windows. A tray that starts after Pallesk (the desktop's session starting) is looked for again.
    const bool shown = isShown();
    const bool inTray = shown && QSystemTrayIcon::isSystemTrayAvailable();
    m_statusItem->setVisible(inTray);
    // The delegate is told inTray, not the setting alone: with the setting on but no tray there is
    // no item to reach the program by.
    m_delegate.setKeptReachableByStatusItem(inTray);
    if (shown && !inTray)
        m_trayLookup.start();
    else
        m_trayLookup.stop();
}

// MARK: The menu

void StatusMenuController::menuNeedsUpdate()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Shows the places already known first, so the menu doesn't wait for the search.
    fill();
    findPlaces();
}

void StatusMenuController::findPlaces()
{
    // The cloud folders need the mount table, the desktop's GVfs folder and the home folder: never the
    // main thread's work. A later search supersedes an earlier one.
    const quint64 generation = ++m_placesGeneration;
    m_placesJob.cancel();
    m_placesJob = Jobs::run(
        this, [] { return StandardLocation::sidebarLocations(); },
        [this, generation](JobResult<QList<StandardLocation>>& found) {
            // If search 4 delivers after search 5 began, its captured 4 differs from
            // m_placesGeneration and the result is dropped. A failed search keeps the earlier
            // places, and an equal result spares an open menu the refill.
            if (generation != m_placesGeneration || !found.hasValue() || found.get() == m_places)
                return;
            m_places = found.get();
            // An open menu shows them at once (a tray that draws the menu itself shows it as changed).
            fill();
        });
}

void StatusMenuController::fill()
{
    // Clearing deletes the menu's own actions. The two submenus belong to their unique_ptr
    // members, as addMenu takes no ownership, so only their entries go and addAlternatesMenu puts
    // them back.
    m_menu->clear();
    m_favoriteAlternates->clear();
    m_serverAlternates->clear();
    auto* pallesk =
        m_menu->addAction(applicationIcon(), QStringLiteral("Pallesk"), this, [this] { showPallesk(); });
    pallesk->setIconVisibleInMenu(true);
    m_menu->addAction(QStringLiteral("New Window"), this, [this] { m_delegate.openNewMainWindow(); });
    m_menu->addSeparator();

    // Read once per filling, so the items, their alternates and the submenu titles agree.
    const bool opensInNewTab = Defaults::standard().boolean(opensInNewTabKey).value_or(false);
    m_menu->addSection(QStringLiteral("Favorites"));
    for (const auto& location : std::as_const(m_places))
        addPlaceItems(location.title, location.icon.icon(),
                      {Destination::Place::folder, location.path, {}, opensInNewTab},
                      m_favoriteAlternates.get());
    addAlternatesMenu(m_favoriteAlternates.get(), opensInNewTab);
    m_menu->addSeparator();

    m_menu->addSection(QStringLiteral("Servers"));
    // The destination's values follow the member order of the struct: place, path, server,
    // opensInNewTab. Reordering the members means changing both calls here.
    for (const auto& server : SavedServerStore::shared().servers())
        addPlaceItems(server.displayName(), QIcon(ServerIcon::imageForServer(server, 13)),
                      {Destination::Place::server, {}, server, opensInNewTab}, m_serverAlternates.get());
    addAlternatesMenu(m_serverAlternates.get(), opensInNewTab);
    m_menu->addAction(QStringLiteral("Connect to Server…"), this,
                      [this] { m_delegate.activeBrowserViewController()->presentConnectToServer(); });

    addOpenApplications();
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Settings…"), this,
                      [] { SettingsWindowController::shared().showWindow(); });
    m_menu->addAction(QStringLiteral("Quit Pallesk"), this, [this] { m_delegate.requestQuit(); });
}

void StatusMenuController::addPlaceItems(const QString& title, const QIcon& icon,
                                         const Destination& destination, QMenu* alternates)
{
    // The action holds its own copy of the destination, since m_places can be replaced after the
    // menu is filled.
    auto* item = m_menu->addAction(icon, title, this, [this, destination] { open(destination); });
    item->setIconVisibleInMenu(true);
    // The same place the other way, in the section's submenu.
    Destination other = destination;
    // With opensInNewTab false, "Documents" opens in the current tab and its alternate is
    // "Documents in New Tab"; with true the alternate is "Documents in Current Tab".
    other.opensInNewTab = !destination.opensInNewTab;
    const QString suffix =
        destination.opensInNewTab ? QStringLiteral(" in Current Tab") : QStringLiteral(" in New Tab");
    auto* alternate = alternates->addAction(icon, title + suffix, this, [this, other] { open(other); });
    alternate->setIconVisibleInMenu(true);
}

void StatusMenuController::addAlternatesMenu(QMenu* alternates, bool opensInNewTab)
{
    // A section without items, such as Favorites before the first search has ended, gets no
    // submenu entry.
    if (alternates->isEmpty())
        return;
    alternates->setTitle(opensInNewTab ? QStringLiteral("Open in Current Tab")
                                       : QStringLiteral("Open in New Tab"));
    m_menu->addMenu(alternates);
}

void StatusMenuController::addOpenApplications()
{
    // No value, also when no function is set, leaves the section out; an empty list still shows
    // its heading.
    const auto applications = openApplications ? openApplications() : std::nullopt;
    if (!applications)
        return;
    m_menu->addSeparator();
    m_menu->addSection(QStringLiteral("Open Apps"));
    for (const auto& application : *applications) {
        // The copied application keeps its window list as it was at this filling. The program's
        // own entry goes through the delegate instead of the window manager.
        auto* item = m_menu->addAction(application.icon, application.name, this, [this, application] {
            if (application.isThisApplication)
                showPallesk();
            else if (activateApplication)
                activateApplication(application);
        });
        item->setIconVisibleInMenu(true);
        item->setCheckable(true);
        // A click toggles the mark too, but the next filling sets it from isActive again.
        item->setChecked(application.isActive);
    }
}

// MARK: Actions

void StatusMenuController::showPallesk()
{
    (void)m_delegate.activeBrowserViewController();
}

void StatusMenuController::open(const Destination& destination)
{
    // The frontmost window first, whatever the place: one opens when there is none.
    BrowserSplitViewController* browser = m_delegate.activeBrowserViewController();
    DualPaneViewController* dualPane = browser->dualPaneViewController();
    // For a new tab a server takes two steps, the tab first and then the server, while a folder
    // needs one openURLs call.
    if (destination.place == Destination::Place::server) {
        if (destination.opensInNewTab)
            dualPane->activeTabs()->openNewTab();
        browser->openSavedServer(destination.server, std::nullopt);
        return;
    }
    if (destination.opensInNewTab)
        dualPane->openURLs({LocalFileUrl::fromPath(destination.path)}, dualPane->activeTabs());
    else
        dualPane->showLocalFolder(destination.path);
}

// MARK: The picture

void StatusMenuController::paintStatusImage(QPainter& painter, const QRectF& rect, const QColor& color)
{
    // Only the width is read, so rect should be square. With w = 100 the ring's stroke lies 40.5
    // to 47.5 from the centre, inside the edge at 50, and the arms' round ends reach 42.5, so they
    // join the ring.
    const qreal w = rect.width();
    const QPointF centre = rect.topLeft() + QPointF(0.5 * w, 0.5 * w);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 0.07 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawEllipse(centre, 0.44 * w, 0.44 * w);
    QPainterPath arms;
    for (int k = 0; k < 6; ++k) {
        const qreal start = k * 60.0;
        arms.moveTo(centre);
        for (int i = 1; i <= 40; ++i) {
            // t drives both angle and distance, which bends the arm into a spiral. For k = 1 and i
            // = 20, t is 0.5: the angle is 60 + 90 = 150 degrees and the distance 0.2 w, a point
            // about 0.173 w left of the centre and 0.1 w above it.
            const qreal t = i / 40.0;
            const qreal angle = (start + t * 180.0) * std::numbers::pi / 180.0;
            // Counter-clockwise, as on a surface whose y grows upwards.
            arms.lineTo(centre + QPointF(std::cos(angle), -std::sin(angle)) * (t * 0.4 * w));
        }
    }
    painter.setPen(QPen(color, 0.05 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(arms);
    painter.restore();
}

QIcon StatusMenuController::statusImage(const QColor& color)
{
    QIcon icon;
    // Each size is drawn rather than scaled, so the strokes keep their share: the ring's is 1.12
    // pixels wide at 16 and 4.48 at 64.
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        // A new pixmap's contents are undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintStatusImage(painter, QRectF(0, 0, side, side), color);
        // Painting must end before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Pallesk
