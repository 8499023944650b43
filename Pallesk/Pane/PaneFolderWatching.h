#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include <memory>
#include <optional>

namespace Pallesk {

class FolderWatcher;
class PaneController;
class TaggedItemsSearch;
struct Notification;

// Keeps the pane's listing true to outside changes: the shown folder of this computer is watched
// (FolderWatcher), a shown tag's items are followed (TaggedItemsSearch), and the application's notices of
// changed folders ("Pallesk.FileSystemDidChange") and of a volume about to go ("Pallesk.VolumeWillUnmount")
// are heard. A change lists the folder again as a live refresh: deferred while an inline rename runs, and
// repeated once the running listing lands when one runs (it may have read the folder before the change).
// Main thread only.
class PaneFolderWatching {
public:
    explicit PaneFolderWatching(PaneController& pane);
    ~PaneFolderWatching();

    // Hears the application's notices (the pane starts), and no longer (it is torn down).
    void start();
    void stop();
    // Watches what the pane shows now (after every applied listing).
    void update();

    // A change of the watched folder.
    void folderDidChange();
    // A listing landed: the folder is listed again when it changed meanwhile and is still the one shown.
    void listingDidLand();
    // The inline rename ended; a live refresh that waited for it runs now.
    void inlineRenameDidEnd();
    void fileSystemDidChange(const Notification& notification);
    void volumeWillUnmount(const QString& volumePath);

    [[nodiscard]] bool hasDeferredLiveRefresh() const { return m_hasDeferredLiveRefresh; }
    [[nodiscard]] FolderWatcher* folderWatcher() const { return m_folderWatcher.get(); }
    // The search that keeps a shown tag's items up to date (at a tag's folder only).
    [[nodiscard]] TaggedItemsSearch* taggedItemsSearch() const { return m_taggedItemsSearch.get(); }

    [[nodiscard]] static bool isLocalDirectory(const QString& path);
    // The path itself when it is a folder of this computer, else its nearest ancestor that is.
    [[nodiscard]] static QString nearestExistingFolder(const QString& path);

private:
    void updateTaggedItemsSearch();

    PaneController& m_pane;
    std::unique_ptr<FolderWatcher> m_folderWatcher;
    std::unique_ptr<TaggedItemsSearch> m_taggedItemsSearch;
    QString m_taggedItemsTagName;
    bool m_hasDeferredLiveRefresh = false;
    // The watched folder that changed while a listing ran.
    std::optional<QString> m_changedWhileLoading;
    QList<QMetaObject::Connection> m_observers;
};

} // namespace Pallesk
