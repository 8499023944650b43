/*
 * Shows the sidebar and keeps it up to date. A reload copies the stores' state on the main thread,
 * gathers disk facts in a job, and back on the main thread builds the sections and rebuilds the
 * outline, or parks them while the left button is held. Tree items carry just a section and a row
 * number into m_sections, so list and tree are replaced together in rebuildOutline. Clicks, menus
 * and drags look their item up there, then call a callback or change a store; the rows follow with
 * a later reload.
 */
#include "SidebarViewController.h"

#include "ConnectToServerViewController.h"
#include "FinderTagColors.h"
#include "LocalFileUrl.h"
#include "LocalPath.h"
#include "NotificationCenter.h"
#include "ProviderPath.h"
#include "SavedServerStore.h"
#include "ServerFilePromiseProvider.h"
#include "ServerIcon.h"
#include "Sheets.h"
#include "SidebarFavoriteStore.h"
#include "SidebarIcon.h"
#include "SidebarItemDelegate.h"
#include "SidebarOutlineView.h"
#include "SymbolIcons.h"
#include "VolumeEject.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace Pallesk {

namespace {

// Together these two numbers address an entry of m_sections. A header has row -1. They must differ
// from the delegate's roles, which are set on the same items.
constexpr int sectionRole = Qt::UserRole + 1;
constexpr int rowRole = Qt::UserRole + 2;

using Kind = SidebarLocation::Target::Kind;

// One locator is shared by all controllers. A new one takes effect at the next refreshDockerState,
// since setting it starts no probe.
SidebarViewController::DockerEngineLocator& dockerEngineLocator()
{
    static SidebarViewController::DockerEngineLocator locator;
    return locator;
}

// A local folder, never a file; a path that cannot be read is skipped.
bool isLocalFolder(const QString& path)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(LocalPath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The action an accepted drop takes: a move inside the sidebar; from elsewhere a link, else a copy, never a
// move (the source would delete its files). None: refused.
std::optional<Qt::DropAction> dropAction(const QDropEvent* event, const QObject* outline)
{
    // The source is the object the QDrag was created with, which is the outline for its own rows.
    // A drag from another application has a null source and goes on to the tests below.
    if (event->source() == outline)
        return Qt::MoveAction;
    if (event->possibleActions().testFlag(Qt::LinkAction))
        return Qt::LinkAction;
    if (event->possibleActions().testFlag(Qt::CopyAction))
        return Qt::CopyAction;
    return std::nullopt;
}

} // namespace

SidebarViewController::SidebarViewController(QWidget* parent) : SidebarViewController(Services(), parent) {}

SidebarViewController::SidebarViewController(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_outline(new SidebarOutlineView(this)),
      m_menu(new QMenu(this)), m_pendingSectionsCheck(new QTimer(this))
{
    // A single shot that is started again for as long as the button stays down: every 100 ms
    // applyPendingSections looks whether the parked sections can go in.
    m_pendingSectionsCheck->setSingleShot(true);
    m_pendingSectionsCheck->setInterval(100);
    connect(m_pendingSectionsCheck, &QTimer::timeout, this, &SidebarViewController::applyPendingSections);
    m_outline->setHeaderHidden(true);
    m_outline->setFrameShape(QFrame::NoFrame);
    m_outline->setRootIsDecorated(false);
    m_outline->setIndentation(8);
    m_outline->setUniformRowHeights(true);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setItemDelegate(new SidebarItemDelegate(m_outline));
    m_outline->setAccessibleName(QStringLiteral("Sidebar"));
    m_outline->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    m_outline->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outline);

    // itemClicked comes with the release, not with the press, so the item must survive until then;
    // applySections sees to that.
    connect(m_outline, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { locationClicked(item); });
    connect(m_outline, &QWidget::customContextMenuRequested, this, &SidebarViewController::showContextMenu);
    m_outline->onEjectClicked = [this](QTreeWidgetItem* item) {
        if (const auto* location = locationOf(item))
            ejectOrDisconnect(*location);
    };
    m_outline->dragData = [this](QTreeWidgetItem* item) { return dragData(item); };
    m_outline->validateDrop = [this](QDropEvent* event) { return validateFavoritesDrop(event); };
    m_outline->acceptDrop = [this](QDropEvent* event) { return acceptFavoritesDrop(event); };
    // Runs after the click was handled, so parked sections go in without waiting for the timer.
    m_outline->onMouseReleased = [this] { applyPendingSections(); };

    auto& center = NotificationCenter::shared();
    for (const auto& name : {Notifications::savedServersDidChange, Notifications::sidebarFavoritesDidChange,
                             Notifications::volumesDidChange})
        center.observe(name, this, [this](const Notification&) { reloadSections(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        // Desktop shares come and go without a change of the mount table.
        reloadSections();
        refreshDockerState();
    });
    // The first reload does not wait for the engine probe. The probe starts a second reload only
    // if its answer differs from m_isDockerRunning.
    reloadSections();
    refreshDockerState();
}

SidebarViewController::~SidebarViewController()
{
    m_reload.cancel();
}

QTreeWidget* SidebarViewController::outlineView() const
{
    return m_outline;
}

void SidebarViewController::setDockerEngineLocator(DockerEngineLocator locator)
{
    dockerEngineLocator() = std::move(locator);
}

// MARK: Reloading

void SidebarViewController::reloadSections()
{
    // Each reload takes a number, and a result is used only if its number is still the latest. If
    // reload 8 starts while 7 is under way, the result of 7 returns early and leaves m_isReloading
    // set, because 8 is still running.
    const quint64 generation = ++m_generation;
    m_reload.cancel();
    m_isReloading = true;
    SidebarSections::Inputs inputs;
    inputs.customFavorites = SidebarFavoriteStore::shared().customFavorites();
    inputs.servers = SavedServerStore::shared().servers();
    inputs.connectedServerProviderIDs = connectedServerProviderIDs;
    inputs.isDockerRunning = m_isDockerRunning;
    inputs.tags = FinderTagColors::finderFavoriteTagNames(nullptr);
    inputs.serverImage = [this](const SavedServer& server) { return serverImage(server); };
    // The job gets copies of just the custom list and the lister. The rest of the inputs stay with
    // the result callback, as serverImage captures this and uses the icon cache and the palette,
    // which belong to the main thread.
    m_reload = Jobs::run(
        this,
        [custom = inputs.customFavorites, lister = m_services.listVolumes] {
            return SidebarSections::gatherFacts(custom, lister);
        },
        [this, generation, inputs](JobResult<SidebarSections::Facts>& facts) {
            // A later reload supersedes this one.
            if (generation != m_generation)
                return;
            m_isReloading = false;
            // A failed job leaves the sections on screen as they are until another reload
            // succeeds.
            if (!facts.hasValue())
                return;
            // The default list was worked out from disk facts, so it is handed to the store here,
            // before the rows made from it appear. storeIndex later looks rows up in the store's
            // list.
            if (!inputs.customFavorites)
                SidebarFavoriteStore::shared().rememberDefaultFavorites(facts.get().favorites);
            applySections(SidebarSections::make(inputs, facts.get()));
        });
}

void SidebarViewController::applySections(QList<SidebarSection> sections)
{
    // A press rests on a row that the rebuild would replace, and the click would open nothing: the press
    // that activates the application starts a reload that may land before its release.
    if (m_outline->isLeftButtonHeld()) {
        // Newer sections overwrite parked ones, so at most one set waits and it is the latest.
        m_pendingSections = std::move(sections);
        m_pendingSectionsCheck->start();
        return;
    }
    rebuildOutline(std::move(sections));
}

void SidebarViewController::applyPendingSections()
{
    // A release that another window took (a sheet that opened meanwhile) leaves the outline thinking the
    // button is down; the application's own button state says otherwise.
    if (m_outline->isLeftButtonHeld()) {
        if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
            m_pendingSectionsCheck->start();
            return;
        }
        // Without this the flag would stay set until the next release on the outline, and
        // applySections would park each reload in the meantime.
        m_outline->forgetHeldLeftButton();
    }
    // Does nothing when no sections wait, which is the usual case after a click. The member is
    // emptied before the rebuild runs.
    if (auto pending = std::exchange(m_pendingSections, std::nullopt))
        rebuildOutline(std::move(*pending));
}

void SidebarViewController::rebuildOutline(QList<SidebarSection> sections)
{
    // Whatever is still parked is older than the sections given here and must not replace them
    // later. The argument is a separate value, so the reset does not touch it.
    m_pendingSections.reset();
    m_pendingSectionsCheck->stop();
    // Pointers from sectionOf and locationOf point into the old list and must not be used after
    // this line.
    m_sections = std::move(sections);
    m_outline->clear();
    QList<QTreeWidgetItem*> headers;
    for (int s = 0; s < m_sections.size(); ++s) {
        const auto& section = m_sections[s];
        auto* header = new QTreeWidgetItem(QStringList{section.title});
        header->setData(0, sectionRole, s);
        header->setData(0, rowRole, -1);
        header->setData(0, SidebarItemDelegate::isHeaderRole, true);
        // Headers cannot be selected. A click on one still arrives at locationClicked, which finds
        // no location for it and stops.
        header->setFlags(section.isFavorites ? Qt::ItemIsEnabled | Qt::ItemIsDropEnabled : Qt::ItemIsEnabled);
        for (int r = 0; r < section.locations.size(); ++r) {
            const auto& location = section.locations[r];
            auto* row = new QTreeWidgetItem(header, QStringList{location.title});
            row->setData(0, sectionRole, s);
            row->setData(0, rowRole, r);
            row->setData(0, Qt::DecorationRole, rowIcon(location.icon));
            if (location.toolTip)
                row->setData(0, Qt::ToolTipRole, *location.toolTip);
            row->setData(0, SidebarItemDelegate::isEjectableRole, location.isEjectable);
            if (location.isEjectable) {
                row->setData(0, SidebarItemDelegate::ejectTitleRole, location.ejectTitle());
                // What the button says to assistive technology: "Eject NAME", "Disconnect from NAME".
                row->setData(0, Qt::AccessibleDescriptionRole, location.ejectVerb() + u' ' + location.title);
            }
            // Only rows with a favourite get the drag flag, the same condition that dragData
            // checks again.
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (location.favorite)
                flags |= Qt::ItemIsDragEnabled;
            row->setFlags(flags);
        }
        headers.append(header);
    }
    // The tree takes ownership of the headers and their rows. They must be in the tree before
    // expandAll, because the view keeps the expanded state.
    m_outline->addTopLevelItems(headers);
    // A section the user collapsed opens again at every reload.
    m_outline->expandAll();
    // Emitted last, so that listeners find the tree and m_sections in agreement.
    Q_EMIT sectionsReloaded();
}

QIcon SidebarViewController::rowIcon(const SidebarIcon& given)
{
    // Symbols take the accent colour (the selection's text colour on a selected row); theme icons, tag dots
    // and ready images are shown as they are.
    const SidebarIcon icon = given.shown();
    // Anything other than a symbol that SymbolIcons can draw is returned as it is and not cached.
    if (icon.kind() != SidebarIcon::Kind::symbol || !SymbolIcons::hasSymbol(icon.name()))
        return icon.icon();
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor selected = palette().color(QPalette::HighlightedText);
    // Both colours are part of the key, so a palette change draws new icons instead of reusing old
    // ones. The "symbol|" prefix keeps these entries apart from the "server|" entries in the same
    // cache.
    const QString key =
        QStringLiteral("symbol|%1|%2|%3").arg(icon.name()).arg(accent.rgba()).arg(selected.rgba());
    auto found = m_icons.constFind(key);
    if (found == m_icons.constEnd()) {
        const int side = SidebarItemDelegate::iconSide;
        const qreal ratio = devicePixelRatioF();
        QIcon drawn;
        drawn.addPixmap(SymbolIcons::tintedIcon(icon.name(), accent, side).pixmap(QSize(side, side), ratio));
        // The second pixmap is registered for the Selected mode, so one icon serves a row in both
        // states.
        drawn.addPixmap(SymbolIcons::tintedIcon(icon.name(), selected, side).pixmap(QSize(side, side), ratio),
                        QIcon::Selected);
        found = m_icons.insert(key, drawn);
    }
    return *found;
}

QIcon SidebarViewController::serverImage(const SavedServer& server)
{
    // Servers without an icon of their own share one cached picture for each kind of destination.
    // A chosen icon adds its symbol, its colour and the highlight colour to the key, so changing
    // one of them leads to a new picture.
    QString key = QStringLiteral("server|") + server.destination.kind();
    if (server.icon)
        key += u'|' + server.icon->symbolName + u'|' + ServerIcon::rawValue(server.icon->color) + u'|' +
               QString::number(palette().color(QPalette::Highlight).rgba());
    auto found = m_icons.constFind(key);
    if (found == m_icons.constEnd())
        found = m_icons.insert(key, QIcon(ServerIcon::imageForServer(server, 15)));
    return *found;
}

void SidebarViewController::refreshDockerState()
{
    // The same numbering as in reloadSections: the answer of an earlier probe is dropped once a
    // later one has started.
    const quint64 probe = ++m_dockerProbe;
    // The locator is copied into the job, so replacing it meanwhile does not affect a probe under
    // way. Without a locator the answer is that no engine runs.
    Jobs::run(
        this, [locator = dockerEngineLocator()] { return locator ? locator() : false; },
        [this, probe](JobResult<bool>& found) {
            if (probe != m_dockerProbe)
                return;
            // A probe that failed counts as no running engine.
            const bool running = found.hasValue() && found.get();
            // An unchanged answer starts no reload, so coming back to the application does not
            // reload twice for nothing.
            if (running == m_isDockerRunning)
                return;
            m_isDockerRunning = running;
            reloadSections();
        });
}

// MARK: Items

const SidebarSection* SidebarViewController::sectionOf(const QTreeWidgetItem* item) const
{
    // Only headers carry row -1. An item without the role would convert to 0 and is therefore
    // refused too.
    if (!item || item->data(0, rowRole).toInt() != -1)
        return nullptr;
    const int s = item->data(0, sectionRole).toInt();
    return s >= 0 && s < m_sections.size() ? &m_sections[s] : nullptr;
}

const SidebarLocation* SidebarViewController::locationOf(const QTreeWidgetItem* item) const
{
    // The check for a valid value matters because a missing one converts to 0, and the item would
    // pass for the first row of the first section.
    if (!item || !item->data(0, rowRole).isValid())
        return nullptr;
    const int s = item->data(0, sectionRole).toInt();
    const int r = item->data(0, rowRole).toInt();
    // Row -1 fails here, so a header yields null. The pointer returned is good until the next
    // rebuildOutline.
    if (s < 0 || s >= m_sections.size() || r < 0 || r >= m_sections[s].locations.size())
        return nullptr;
    return &m_sections[s].locations[r];
}

QTreeWidgetItem* SidebarViewController::itemFor(const QString& sectionTitle, int row) const
{
    for (int s = 0; s < m_outline->topLevelItemCount(); ++s) {
        auto* header = m_outline->topLevelItem(s);
        if (header->text(0) != sectionTitle)
            continue;
        // A negative row asks for the header itself. A row past the end gives null, as does a
        // title that no section has.
        if (row < 0)
            return header;
        return row < header->childCount() ? header->child(row) : nullptr;
    }
    return nullptr;
}

int SidebarViewController::favoritesSectionIndex() const
{
    for (int s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].isFavorites)
            return s;
    }
    // This is also the answer before the first reload has delivered its sections.
    return -1;
}

// MARK: Clicks, eject and the context menu

void SidebarViewController::locationClicked(QTreeWidgetItem* item)
{
    const auto* found = locationOf(item);
    if (!found)
        return;
    // The callbacks may reload the sidebar: they get a copy.
    const SidebarLocation location = *found;
    const auto& target = location.target;
    switch (target.kind) {
    case Kind::folder:
        if (onSelectLocation)
            onSelectLocation(target.path);
        break;
    case Kind::server:
        if (onSelectServer)
            onSelectServer(target.server);
        break;
    case Kind::serverFolder:
        if (onSelectServerFolder)
            onSelectServerFolder(target.server, target.path);
        break;
    case Kind::tag:
        if (onSelectTag)
            onSelectTag(target.tag);
        break;
    case Kind::docker:
        if (onSelectDocker)
            onSelectDocker(target.path);
        break;
    }
}

void SidebarViewController::ejectOrDisconnect(const SidebarLocation& location)
{
    if (!location.isEjectable)
        return;
    // The eject button and the menu entry both end here. A server row disconnects through the
    // callback; a folder row needs the volume that makeLocationsSection stored with it.
    if (location.target.kind == Kind::folder && location.volume)
        VolumeEject::eject(*location.volume, location.title, window());
    else if (location.target.kind == Kind::server && onDisconnectServer)
        onDisconnectServer(location.target.server);
}

void SidebarViewController::showContextMenu(const QPoint& position)
{
    // The item is null over empty space. The menu then stays empty and is not shown.
    menuNeedsUpdate(m_outline->itemAt(position));
    if (!m_menu->isEmpty())
        m_menu->popup(m_outline->viewport()->mapToGlobal(position));
}

void SidebarViewController::menuNeedsUpdate(QTreeWidgetItem* item)
{
    // The menu is reused for each request, so the actions of the previous one must go first.
    m_menu->clear();
    if (const auto* section = sectionOf(item)) {
        if (section->isFavorites) {
            auto* restore = m_menu->addAction(QStringLiteral("Restore Default Favorites"), this,
                                              [] { SidebarFavoriteStore::shared().restoreDefaults(); });
            // There is something to restore only when a custom list is stored.
            restore->setEnabled(SidebarFavoriteStore::shared().customFavorites().has_value());
        }
        return;
    }
    const auto* found = locationOf(item);
    if (!found)
        return;
    // A copy, because a reload may replace m_sections while the menu is open and the actions below
    // run later.
    const SidebarLocation location = *found;
    // A favourite offers removal and nothing else, even when it is a folder on a server; editing
    // belongs to the server's own row.
    if (location.favorite) {
        m_menu->addAction(QStringLiteral("Remove from Sidebar"), this, [favorite = *location.favorite] {
            SidebarFavoriteStore::shared().removeFavorite(favorite);
        });
        return;
    }
    if (location.isEjectable)
        m_menu->addAction(location.ejectTitle(), this, [this, location] { ejectOrDisconnect(location); });
    if (location.target.kind != Kind::server)
        return;
    // The actions keep the id and look the server up when chosen. They then work on its current
    // settings, and do nothing if it has been removed in the meantime.
    const QUuid id = location.target.server.id;
    m_menu->addAction(QStringLiteral("Edit…"), this, [this, id] {
        if (const auto server = SavedServerStore::shared().server(id))
            (new ConnectToServerViewController(*server, window()))->present();
    });
    m_menu->addAction(QStringLiteral("Duplicate…"), this, [this, id] {
        if (const auto server = SavedServerStore::shared().server(id))
            ConnectToServerViewController::duplicating(*server, window())->present();
    });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Remove from Sidebar"), this, [this, id] {
        if (const auto server = SavedServerStore::shared().server(id))
            confirmRemoveServer(*server);
    });
}

void SidebarViewController::confirmRemoveServer(const SavedServer& server)
{
    // Removing deletes the saved connection and its keyring passwords at once: it asks first.
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Remove \u201C%1\u201D from the sidebar?").arg(server.displayName());
    alert.informativeText = QStringLiteral("Its saved connection and the passwords kept for it are deleted.");
    alert.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    // Index 1 of the list above is Cancel, so Return and Escape both leave the server in place.
    alert.defaultButton = 1;
    alert.cancelButton = 1;
    const QUuid id = server.id;
    // The handler receives the index of the button, with 0 for Remove. It captures just the id,
    // since the reference to the server may not outlive this call.
    Sheets::showAlert(window(), alert, [id](int button) {
        if (button != 0)
            return;
        if (const auto current = SavedServerStore::shared().server(id))
            SavedServerStore::shared().remove(*current);
    });
}

// MARK: Drag and drop

QMimeData* SidebarViewController::dragData(const QTreeWidgetItem* item) const
{
    const auto* location = locationOf(item);
    // Only favourites can be dragged. A null result makes startDrag give up before it creates a
    // drag; otherwise the drag takes over the new object.
    if (!location || !location->favorite)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(favoriteType, QJsonDocument(location->favorite->toJson()).toJson(QJsonDocument::Compact));
    return data;
}

std::optional<SidebarFavorite> SidebarViewController::serverFolderFavorite(const QJsonObject& object) const
{
    const auto providerID = object.value(QStringLiteral("providerID"));
    const auto path = object.value(QStringLiteral("path"));
    if (!providerID.isString() || !path.isString())
        return std::nullopt;
    // A dragged folder names its server by provider id, while a favourite stores the saved
    // server's own id. A provider with no saved server cannot become a favourite.
    const auto server = SavedServerStore::shared().serverForProviderID(providerID.toString());
    if (!server)
        return std::nullopt;
    return SidebarFavorite::serverFolder(server->id, path.toString());
}

QList<SidebarFavorite> SidebarViewController::favoritesFromMimeData(const QMimeData* data) const
{
    if (!data)
        return {};
    // The formats are tried from the most specific to the most general: a row of the sidebar, then
    // folders on a server, then file URLs. One that yields nothing usable falls through to the
    // next.
    if (data->hasFormat(favoriteType)) {
        const auto document = QJsonDocument::fromJson(data->data(favoriteType));
        if (const auto favorite = SidebarFavorite::fromJson(document.object()))
            return {*favorite};
    }
    QList<SidebarFavorite> favorites;
    const QString serverFolders = ServerFilePromiseProvider::folderType;
    if (data->hasFormat(serverFolders)) {
        const auto document = QJsonDocument::fromJson(data->data(serverFolders));
        // Accepts a list of entries or a single object. Data that is not valid JSON becomes one
        // empty object, which serverFolderFavorite rejects for its missing strings.
        const QJsonArray entries = document.isArray() ? document.array() : QJsonArray{document.object()};
        for (const auto& entry : entries) {
            if (const auto favorite = serverFolderFavorite(entry.toObject()))
                favorites.append(*favorite);
        }
        // Entries that could not be used are left out without refusing the rest: of two folders,
        // one from an unsaved server, the other is still added.
        if (!favorites.isEmpty())
            return favorites;
    }
    for (const auto& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = LocalFileUrl::toPath(url);
        // Files are passed over, so a drag of one folder and two files yields one favourite.
        if (!path.isEmpty() && isLocalFolder(path))
            favorites.append(SidebarFavorite::folder(ProviderPath::normalize(path)));
    }
    return favorites;
}

std::optional<int> SidebarViewController::dropIndex(const QPoint& position) const
{
    const int favorites = favoritesSectionIndex();
    if (favorites < 0)
        return std::nullopt;
    const auto* item = m_outline->itemAt(position);
    if (!item || item->data(0, sectionRole).toInt() != favorites)
        return std::nullopt;
    // The result is a place between rows, from 0 to count. With four rows, the lower half of row 3
    // gives 4 and its upper half gives 3, while row 1 gives 1 wherever the pointer is on it.
    const int count = int(m_sections[favorites].locations.size());
    const int row = item->data(0, rowRole).toInt();
    if (row < 0)
        return count; // onto the section: the end
    // On a row: before it; the lower half of the last row is the end.
    if (row == count - 1 && position.y() > m_outline->visualItemRect(item).center().y())
        return count;
    return row;
}

std::optional<qsizetype> SidebarViewController::storeIndex(int childIndex) const
{
    const int favorites = favoritesSectionIndex();
    // childIndex equal to the number of rows is the end position that dropIndex can return. It has
    // no row to look up and so gives none.
    if (favorites < 0 || childIndex < 0 || childIndex >= m_sections[favorites].locations.size())
        return std::nullopt;
    const auto& favorite = m_sections[favorites].locations[childIndex].favorite;
    if (!favorite)
        return std::nullopt;
    // Rows are not numbered like the store, which also holds favourites that got no row. If the
    // store has A, B and C and B is hidden, dropping before row 1 must insert before C, at index 2
    // and not 1.
    return SidebarFavoriteStore::index(*favorite, SidebarFavoriteStore::shared().favorites());
}

std::optional<int> SidebarViewController::validateFavoritesDrop(QDropEvent* event) const
{
    const QPoint position = event->position().toPoint();
    const auto index = dropIndex(position);
    // Refused unless the position lies in Favorites and the data holds at least one usable entry.
    if (!index || favoritesFromMimeData(event->mimeData()).isEmpty())
        return std::nullopt;
    const auto action = dropAction(event, m_outline);
    if (!action)
        return std::nullopt;
    // updateDropLine accepts the event with the action set here, so it must be set before a line
    // is returned.
    event->setDropAction(*action);
    // The insertion line: above the row the drop goes before, else below the section's last row.
    auto* header = m_outline->topLevelItem(favoritesSectionIndex());
    // Child numbers match the rows of m_sections because rebuildOutline creates both in the same
    // order. With three rows, index 1 gives the top of the second row and index 3 the bottom of
    // the third.
    if (*index < header->childCount())
        return m_outline->visualItemRect(header->child(*index)).top();
    // With no rows in the section the line goes under its header.
    const auto* last = header->childCount() > 0 ? header->child(header->childCount() - 1) : header;
    return m_outline->visualItemRect(last).bottom();
}

bool SidebarViewController::acceptFavoritesDrop(QDropEvent* event)
{
    // Everything is worked out again from the drop event itself; nothing is carried over from the
    // last validateFavoritesDrop.
    const auto index = dropIndex(event->position().toPoint());
    const auto action = dropAction(event, m_outline);
    if (!index || !action)
        return false;
    const auto favorites = favoritesFromMimeData(event->mimeData());
    if (favorites.isEmpty())
        return false;
    // Set before the event is accepted in dropEvent, so the source is told a link, copy or move as
    // chosen here and not the action it proposed.
    event->setDropAction(*action);
    // None (the end) puts them after every stored entry, hidden ones too.
    SidebarFavoriteStore::shared().insertFavorites(favorites, storeIndex(*index));
    return true;
}

} // namespace Pallesk
