/*
 * Joins one pane to the CD cache, the disc info store and the import sheet. Commands and menus
 * take their disc from cached answers, found by audioCDVolume for a pane and by findAudioCD across
 * panes and mounted discs. Folder listings pass through applyAudioCDTrackTitles, which sets
 * display names or, when the data is not there yet, remembers the folder or starts a lookup. The
 * later answer reloads the pane, and the listing then goes through the same function with the data
 * at hand.
 */
#include "PaneAudioCDCommands.h"

#include "AudioCDCommands.h"
#include "AudioCDInfoStore.h"
#include "AudioCDVolumes.h"
#include "CommandRouter.h"
#include "ImportAudioCDViewController.h"
#include "LocalFileSystemProvider.h"
#include "MainMenuItems.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "PaneController.h"

#include <QHash>
#include <QTimer>

namespace Pallesk {

namespace {

namespace C = AudioCDCommands;

const QString setName = QStringLiteral("audiocd.import");

bool isLocal(const PaneCommandHost& host)
{
    // Casting a null provider gives null too, so a pane without one counts as not local.
    return dynamic_cast<const LocalFileSystemProvider*>(host.provider().get()) != nullptr;
}

std::optional<AudioCDVolume> knownVolume(const QString& path)
{
    // The cache answers on two levels: an empty outer value means the path has not been read, an
    // empty inner one that it was read and holds no CD. Both become "no CD" here;
    // applyAudioCDTrackTitles asks the cache itself because it must tell them apart.
    const auto known = AudioCDVolumes::shared().cached(path);
    return known ? *known : std::nullopt;
}

} // namespace

PaneAudioCDCommands::PaneAudioCDCommands(PaneCommandHost& host)
    : m_host(host), m_controller(host.paneController())
{
    if (m_controller) {
        m_trackTitles =
            m_controller->listingDecorators.add([this](QList<FileItem> items, const QString& folder) {
                return applyAudioCDTrackTitles(std::move(items), folder);
            });
    }
    connect(&AudioCDVolumes::shared(), &AudioCDVolumes::didRead, this, &PaneAudioCDCommands::volumeDidRead);
    // A read that finds a CD (or finds it gone) enables or disables Import CD… in a menu or palette that is
    // open by then.
    connect(&AudioCDVolumes::shared(), &AudioCDVolumes::answerChanged, this,
            [] { CommandRouter::shared().commandStatesDidChange(); });
    // The selected item's CD is read as soon as it is selected, so that it is known when a menu opens.
    if (m_controller)
        connect(m_controller, &PaneController::selectionChanged, this, [this] { readSelectedItemsCD(); });
}

PaneAudioCDCommands::~PaneAudioCDCommands()
{
    // Closes a sheet that is still up when its pane's commands go. The finished connection still
    // fires, as QObject cuts its connections only in its own destructor, which runs after this
    // body.
    if (m_sheet)
        m_sheet->reject();
}

void PaneAudioCDCommands::registerCommandSet()
{
    PaneCommandSets::Registration registration{setName, QString(), [](PaneCommandHost& host) {
                                                   return std::make_unique<PaneAudioCDCommands>(host);
                                               }};
    registration.mainMenuItems.append({.menu = MainMenus::audioCD,
                                       .order = 10,
                                       .title = QStringLiteral("Import CD…"),
                                       .commandID = C::importAudioCD});
    PaneCommandSets::add(std::move(registration));
}

// The audio-CD import of the feature list (PresentFeatures).
void registerAudioCDCommands()
{
    PaneAudioCDCommands::registerCommandSet();
}

bool PaneAudioCDCommands::handles(const QString& id) const
{
    return id == C::importAudioCD || id == C::importAudioCDTrack;
}

bool PaneAudioCDCommands::isEnabled(const QString& id) const
{
    // This command can be enabled by a disc outside this pane, while the track command below needs
    // this pane's own, since its tag is a track number on that disc.
    if (id == C::importAudioCD)
        return findAudioCD().has_value();
    if (id == C::importAudioCDTrack)
        return audioCDVolume(m_host).has_value();
    return false;
}

void PaneAudioCDCommands::updateItem(CommandItem& item) const
{
    if (item.id == C::importAudioCD)
        item.title = importAudioCDMenuTitle(m_host);
}

void PaneAudioCDCommands::perform(const Command& command)
{
    if (command.id == C::importAudioCD) {
        const auto volume = findAudioCD();
        if (!volume)
            return;
        const auto own = audioCDVolume(m_host);
        // The pane's selection means something only on its own disc. When the volume came from the
        // other pane or the mounted discs, no numbers are passed and the whole CD is imported.
        presentSheet(*volume, own && *own == *volume ? selectedAudioCDTrackNumbers(m_host) : std::nullopt);
    } else if (command.id == C::importAudioCDTrack) {
        if (const auto volume = audioCDVolume(m_host))
            presentSheet(*volume, QSet<int>{command.tag});
    }
}

QList<ContextMenuEntry> PaneAudioCDCommands::contextMenuEntries() const
{
    if (!audioCDVolume(m_host))
        return {};
    return {ContextMenuEntry::command(importAudioCDMenuTitle(m_host), C::importAudioCD)
                .inGroup(ContextMenuGroups::itemOpen, 20)};
}

std::optional<QList<ContextMenuEntry>> PaneAudioCDCommands::replacingMenuEntries() const
{
    // Without a selection audioCDVolume judges the current folder, so this menu appears only when
    // that folder is known to be on a CD.
    if (m_host.hasSelection() || !audioCDVolume(m_host))
        return std::nullopt;
    using E = ContextMenuEntry;
    return QList<E>{E::command(QStringLiteral("Import CD…"), C::importAudioCD),
                    E::separator(),
                    E::command(QStringLiteral("Get Info"), PaneCommands::getInfo),
                    E::groupPlace(ContextMenuGroups::copySection),
                    E::separator(),
                    E::command(QStringLiteral("Eject"), PaneCommands::ejectVolume)};
}

std::optional<AudioCDVolume> PaneAudioCDCommands::audioCDVolume(const PaneCommandHost& host)
{
    if (!isLocal(host))
        return std::nullopt;
    // The first selected item alone decides; the current folder counts only when nothing is
    // selected.
    const QList<FileItem> selected = host.selectedItems();
    return knownVolume(selected.isEmpty() ? host.currentPath() : selected.first().path);
}

std::optional<QSet<int>> PaneAudioCDCommands::selectedAudioCDTrackNumbers(const PaneCommandHost& host)
{
    const auto volume = audioCDVolume(host);
    if (!volume)
        return std::nullopt;
    const QStringList paths = host.selectedItemPaths();
    const QSet<QString> selected(paths.cbegin(), paths.cend());
    QSet<int> numbers;
    for (const auto& track : volume->tracks) {
        // Matching goes by path, so selected files that are no tracks drop out: tracks 2 and 5
        // plus some other file give {2, 5}. If nothing matches, the result is none rather than an
        // empty set, which perform passes on as the whole disc.
        if (selected.contains(track.path))
            numbers.insert(track.number);
    }
    return numbers.isEmpty() ? std::nullopt : std::optional<QSet<int>>(numbers);
}

QString PaneAudioCDCommands::importAudioCDMenuTitle(const PaneCommandHost& host)
{
    const qsizetype count = selectedAudioCDTrackNumbers(host).value_or(QSet<int>()).size();
    if (count == 1)
        return QStringLiteral("Import Track\u2026");
    if (count > 1)
        return QStringLiteral("Import %1 Tracks\u2026").arg(count);
    return QStringLiteral("Import CD\u2026");
}

std::optional<AudioCDVolume> PaneAudioCDCommands::findAudioCD() const
{
    if (auto own = audioCDVolume(m_host))
        return own;
    // The other pane is asked by the same rule, its selection first and then its folder, before
    // falling back to a mounted disc.
    if (const PaneCommandHost* other = m_host.otherPane()) {
        if (auto theirs = audioCDVolume(*other))
            return theirs;
    }
    const auto mounted = AudioCDVolumes::shared().cachedMounted();
    return mounted ? *mounted : std::nullopt;
}

QList<FileItem> PaneAudioCDCommands::applyAudioCDTrackTitles(QList<FileItem> items, const QString& folder)
{
    if (!isLocal(m_host))
        return items;
    const auto known = AudioCDVolumes::shared().cached(folder);
    if (!known) {
        // Not read yet: volumeDidRead compares this folder with the path of each finished read and
        // makes up for the missing titles.
        m_untitledFolder = folder;
        return items;
    }
    // Only the listing of the disc's root gets titles; a folder further down on the CD passes
    // unchanged.
    if (!*known || (*known)->rootPath != folder)
        return items;
    const AudioCDVolume& volume = **known;
    const auto cached = AudioCDInfoStore::shared().cachedInfo(volume);
    if (!cached || !cached->release) {
        // Info without a release is an answer as well, so it starts no lookup. Otherwise a disc
        // with no known release would be looked up again at every listing.
        if (!cached)
            lookUpTitles(volume);
        return items;
    }
    QHash<int, QString> titles;
    for (const auto& track : cached->release->tracks) {
        // The first title for a number wins; a plain insert would let a later duplicate replace
        // it. The path table below keeps the same rule.
        if (!titles.contains(track.number))
            titles.insert(track.number, track.title);
    }
    QHash<QString, int> numbers;
    for (const auto& track : volume.tracks) {
        if (!numbers.contains(track.path))
            numbers.insert(track.path, track.number);
    }
    for (FileItem& item : items) {
        const auto number = numbers.constFind(item.path);
        if (number == numbers.cend())
            continue;
        const auto title = titles.constFind(*number);
        if (title == titles.cend())
            continue;
        // The file's own extension is put back after the title: track 3 titled "Intro" in "Track
        // 3.aiff" shows as "3 Intro.aiff". A dot at position 0 starts a hidden name, not an
        // extension. Only displayName is set, so name and path still point to the real file.
        const qsizetype dot = item.name.lastIndexOf(u'.');
        const QString extension = dot > 0 ? item.name.mid(dot) : QString();
        item.displayName = QString::number(*number) + u' ' + *title + extension;
    }
    return items;
}

void PaneAudioCDCommands::lookUpTitles(const AudioCDVolume& volume)
{
    // Listings repeated while the lookup runs must not start it again; the answer clears the mark.
    if (m_lookingUpRoot == volume.rootPath)
        return;
    m_lookingUpRoot = volume.rootPath;
    AudioCDInfoStore::shared().info(volume, this, [this, root = volume.rootPath](const AudioCDInfo& info) {
        m_lookingUpRoot.clear();
        // The pane may have moved to another folder meanwhile, and without a release a reload
        // would add no titles.
        if (info.release && m_host.currentPath() == root)
            m_host.reloadFolder();
    });
}

void PaneAudioCDCommands::volumeDidRead(const QString& path)
{
    if (m_untitledFolder.isEmpty() || path != m_untitledFolder)
        return;
    // Cleared before the checks below, so one finished read is used up even if the pane has left
    // the folder.
    m_untitledFolder.clear();
    if (m_host.currentPath() != path || !isLocal(m_host))
        return;
    const auto volume = knownVolume(path);
    if (!volume || volume->rootPath != path)
        return;
    const auto cached = AudioCDInfoStore::shared().cachedInfo(*volume);
    // With the release already cached a reload is enough. With no info at all a lookup starts and
    // reloads the pane itself; info without a release leaves the listing as it is.
    if (cached && cached->release)
        m_host.reloadFolder();
    else if (!cached)
        lookUpTitles(*volume);
}

void PaneAudioCDCommands::readSelectedItemsCD()
{
    if (!isLocal(m_host))
        return;
    const QList<int> rows = m_host.selectedRows();
    if (rows.isEmpty())
        return;
    const QList<FileItem> items = m_host.items();
    // The answer is dropped: the call is made so that the cache reads this item's CD. The row is
    // checked against the items because the two lists are fetched separately.
    if (rows.first() >= 0 && rows.first() < items.size())
        (void)AudioCDVolumes::shared().cached(items.at(rows.first()).path);
}

void PaneAudioCDCommands::presentSheet(const AudioCDVolume& volume, std::optional<QSet<int>> trackNumbers)
{
    // One sheet at a time (a closed one may wait for its deletion).
    if (m_sheet && m_sheet->isVisible())
        return;
    auto* sheet = new ImportAudioCDViewController(volume, std::move(trackNumbers), m_host.window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [view = QPointer<QWidget>(m_host.fileView())] {
        // Runs on the next turn of the event loop, after the sheet has finished closing. The file
        // view may be gone by then, so the pointer is tested again.
        QTimer::singleShot(0, view, [view] {
            if (!view)
                return;
            view->window()->activateWindow();
            view->setFocus(Qt::OtherFocusReason);
        });
    });
    m_sheet = sheet;
    // Returns at once; the sheet deletes itself on closing, which also empties the QPointer.
    sheet->open();
}

} // namespace Pallesk
