#pragma once

#include "Jobs.h"
#include "OpenApplications.h"
#include "SavedServer.h"
#include "StandardLocation.h"

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPainter;
class QRectF;
class QSystemTrayIcon;

namespace Pallesk {

class AppDelegate;

// Pallesk's item in the desktop's tray, with a menu that reaches the program's places without a window
// first: Pallesk and New Window; the standard places; the saved servers and Connect to Server…; the
// applications with windows on the desktop (X11 with a window manager that lists them); Settings… and Quit.
// The menu is filled afresh each time it opens; the places (the standard folders and the cloud folders) are
// looked for on the pool and fill in when found, also while the menu is open. A place opens in the frontmost
// window (one is opened when there is none): in its active pane, or in a new tab after the selected one when
// "OpensMenuBarItemsInNewTab" is set. The other way is the submenu at the end of the place's section ("Open
// in New Tab", or "Open in Current Tab" under the setting), whose items are titled "Documents in New Tab"
// and so on: trays show menus that cannot change while a key is held, and the window manager takes Alt with
// a click. The item shows while the "Pallesk" setting is true or absent and a tray exists; so shown, it keeps
// the application running without windows. Main thread.
class StatusMenuController : public QObject {
    Q_OBJECT
public:
    static inline const QString opensInNewTabKey = QStringLiteral("OpensMenuBarItemsInNewTab");
    static inline const QString visibilityKey = QStringLiteral("Pallesk");

    // What a place item opens.
    struct Destination {
        enum class Place { folder, server };
        Place place = Place::folder;
        QString path;
        SavedServer server;
        bool opensInNewTab = false;
    };

    explicit StatusMenuController(AppDelegate& delegate, QObject* parent = nullptr);
    ~StatusMenuController() override;

    // Gives the tray item its image and menu and shows it as the setting says.
    void install();
    [[nodiscard]] QSystemTrayIcon* statusItem() const { return m_statusItem; }
    [[nodiscard]] QMenu* menu() const { return m_menu; }

    // The settings' "Show Pallesk in the menu bar".
    [[nodiscard]] bool isShown() const;
    void setShown(bool shown);

    // Empties the menu and fills it again, and looks for the places again.
    void menuNeedsUpdate();
    // The places the Favorites section shows, as last found.
    [[nodiscard]] const QList<StandardLocation>& places() const { return m_places; }
    // Opens the destination in the frontmost window (opening one first when there is none).
    void open(const Destination& destination);

    // The applications on the desktop; tests replace it.
    std::function<std::optional<QList<OpenApplication>>()> openApplications;
    std::function<bool(const OpenApplication&)> activateApplication;

    // The tray's picture: a ring around six arms, each sweeping half a turn, drawn in color into rect.
    static void paintStatusImage(QPainter& painter, const QRectF& rect, const QColor& color);
    [[nodiscard]] static QIcon statusImage(const QColor& color);

private:
    void fill();
    void findPlaces();
    void addPlaceItems(const QString& title, const QIcon& icon, const Destination& destination,
                       QMenu* alternates);
    void addAlternatesMenu(QMenu* alternates, bool opensInNewTab);
    void addOpenApplications();
    void updateVisibility();
    void showPallesk();

    AppDelegate& m_delegate;
    QSystemTrayIcon* m_statusItem;
    QMenu* m_menu;
    // The other way of the Favorites' and the Servers' items; kept across fillings, so that refilling an
    // open menu never deletes an open submenu.
    std::unique_ptr<QMenu> m_favoriteAlternates;
    std::unique_ptr<QMenu> m_serverAlternates;
    QList<StandardLocation> m_places;
    JobHandle m_placesJob;
    quint64 m_placesGeneration = 0;
    QTimer m_trayLookup;
};

} // namespace Pallesk
