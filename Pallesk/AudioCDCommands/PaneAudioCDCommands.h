#pragma once

#include "AudioCDVolume.h"
#include "FileItem.h"
#include "HookList.h"
#include "ImportAudioCDViewController.h"
#include "PaneCommandSet.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

namespace Pallesk {

class PaneCommandHost;
class PaneController;

// The audio-CD commands of a pane (every pane carries the set). Import CD… imports the CD of this pane (its
// selected track files alone when any are selected, else the whole disc), else the other pane's, else the
// first mounted CD, whole; Import Track… (the track number in the command's tag) one track of this pane's CD.
// Only panes on this computer's files have a CD. Validation reads the CD cache only (AudioCDVolumes), so
// the main thread never waits for a drive: the first selected item's CD is read when it is selected, and a
// read that lands with another answer validates open menus and palettes again (CommandRouter). The pane's
// listings of a CD's root show its tracks under their album titles once the disc was looked up (the pane is
// reloaded when the lookup lands); no file is renamed. Main thread only.
class PaneAudioCDCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit PaneAudioCDCommands(PaneCommandHost& host);
    ~PaneAudioCDCommands() override;

    // Adds the set for every pane made afterwards.
    static void registerCommandSet();

    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void updateItem(CommandItem& item) const override;
    void perform(const Command& command) override;
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;
    // A click beside the rows of a folder on a CD: the CD's own menu (Import CD…, Get Info, the copy
    // entries, Eject) in place of the folder menu. Its tracks keep the item menu.
    [[nodiscard]] std::optional<QList<ContextMenuEntry>> replacingMenuEntries() const override;

    // The CD that holds the pane's first selected item, or its folder; none for other providers, or while
    // the CD cache has not read it yet.
    [[nodiscard]] static std::optional<AudioCDVolume> audioCDVolume(const PaneCommandHost& host);
    // The numbers of the selected track files; none when no track file is selected.
    [[nodiscard]] static std::optional<QSet<int>> selectedAudioCDTrackNumbers(const PaneCommandHost& host);
    // "Import Track…", "Import k Tracks…" or "Import CD…".
    [[nodiscard]] static QString importAudioCDMenuTitle(const PaneCommandHost& host);
    // The CD Import CD… imports: this pane's, the other pane's, then a mounted one.
    [[nodiscard]] std::optional<AudioCDVolume> findAudioCD() const;
    // The items with display names of the release's titles when folder is a CD root whose disc was looked
    // up ("3 Intro.aiff"); else as they are (a lookup is started and the pane reloaded when it finds a
    // release).
    [[nodiscard]] QList<FileItem> applyAudioCDTrackTitles(QList<FileItem> items, const QString& folder);
    // The sheet being shown, for tests.
    [[nodiscard]] ImportAudioCDViewController* sheet() const { return m_sheet; }

private:
    void presentSheet(const AudioCDVolume& volume, std::optional<QSet<int>> trackNumbers);
    void volumeDidRead(const QString& path);
    void readSelectedItemsCD();
    void lookUpTitles(const AudioCDVolume& volume);

    PaneCommandHost& m_host;
    PaneController* m_controller = nullptr;
    // The tracks' album titles given to the pane's listings (its listing decorator).
    HookList<QList<FileItem>(QList<FileItem>, const QString&)>::Registration m_trackTitles;
    QPointer<ImportAudioCDViewController> m_sheet;
    // The folder whose last listing passed without titles because its CD was not known yet.
    QString m_untitledFolder;
    // The CD root whose lookup this pane waits for.
    QString m_lookingUpRoot;
};

} // namespace Pallesk
