#pragma once

#include "FileItem.h"
#include "FileSearch.h"
#include "FileSearchQuery.h"
#include "FileSystemProvider.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace Pallesk {

class Defaults;

// The pane's search behind its search bar: filtering the shown folder by name (this folder), or a delayed,
// cancellable FileSearch of the folder's subfolders or of the whole computer whose results become the
// pane's listing, with the texts around it (the status summary, the message when nothing was found and the
// location of each result). Headless: the pane and its bar are reached through Host. Main thread only.
class PaneSearch : public QObject {
    Q_OBJECT
public:
    // The bar's scope segments, in their order.
    enum class Scope { thisFolder, subfolders, thisMac };

    // What the search needs of its pane and of the pane's search bar.
    class Host {
    public:
        virtual ~Host() = default;

        // The pane.
        [[nodiscard]] virtual FileSystemProviderPtr provider() const = 0;
        [[nodiscard]] virtual QString currentPath() const = 0;
        [[nodiscard]] virtual std::optional<QString> connectingServerName() const = 0;
        [[nodiscard]] virtual QString folderName(const QString& path) const = 0;
        // The raw text of the window's search field for this pane.
        [[nodiscard]] virtual QString filterQuery() const = 0;
        // The name filter that the pane's listing applies.
        virtual void setFilterText(const QString& text) = 0;
        // The items the pane lists (the folder's, or the search results).
        virtual void setLoadedItems(const QList<FileItem>& items) = 0;
        // Rebuilds the shown items from the loaded ones, keeping the selection or selecting nothing.
        virtual void reloadItems(bool keepsSelection) = 0;
        // Lists the current folder again (navigation with the reload intent).
        virtual void reloadFolder() = 0;
        // Shows or hides the location column (the pane asks isShowingSearchResults()).
        virtual void updateColumns() = 0;
        virtual void focusFilterField() = 0;
        // How many items the pane shows.
        [[nodiscard]] virtual qsizetype displayedItemCount() const = 0;
        // The centred message over the list; absent hides it.
        virtual void setNoResultsMessage(const std::optional<QString>& message) = 0;
        // The pane shows the root of the tagged items.
        [[nodiscard]] virtual bool showsTaggedItemsRoot() const { return false; }

        // The search bar.
        [[nodiscard]] virtual bool isBarShown() const = 0;
        // Shows the bar (its collapse constraint off) or hides it (collapsed).
        virtual void setBarShown(bool shown) = 0;
        [[nodiscard]] virtual Scope barScope() const = 0;
        virtual void setBarScope(Scope scope) = 0;
        // Clears the text and criteria, sets the contents choice and the scope, stops the spinner.
        virtual void resetBar(Scope scope, bool searchesContents) = 0;
        virtual void configureBarScopes(bool subfoldersEnabled, bool thisComputerEnabled) = 0;
        // The bar's contents choice, kind, date and size.
        [[nodiscard]] virtual FileSearchQuery barCriteria() const = 0;
        virtual void setSpinnerRunning(bool running) = 0;
    };

    explicit PaneSearch(Host& host, QObject* parent = nullptr);
    PaneSearch(Host& host, Defaults& defaults, QObject* parent = nullptr);
    ~PaneSearch() override;

    // The delay before a search starts after the last change: 0.3 seconds for a local provider, 0.6 for
    // any other.
    [[nodiscard]] static std::chrono::milliseconds startDelay(const FileSystemProvider& provider);
    // This computer's provider can be searched; any other local one cannot; one that is not local can,
    // unless it lists managed objects.
    [[nodiscard]] static bool canSearchSubfolders(const FileSystemProvider& provider);
    [[nodiscard]] bool canSearchSubfolders() const;

    // The Find command.
    void showSearch();
    // The window's search field changed (the pane stored its text first).
    void updateFilter();
    // The user changed the bar's scope or a criterion.
    void searchCriteriaDidChange();
    void runSearch();
    // Closes the bar and shows the folder again.
    void closeSearch();
    // Stops the search and its pending start (navigation to another folder).
    void stopFileSearch();
    // A reload of the same folder while results are shown refreshes them.
    void refreshResults();

    [[nodiscard]] bool isShowingSearchResults() const;
    [[nodiscard]] const FileSearch* fileSearch() const { return m_fileSearch.get(); }
    [[nodiscard]] bool hasPendingStart() const { return m_delay.isActive(); }

    // The status summary; absent without a search.
    [[nodiscard]] std::optional<QString> searchStatusText() const;
    // The location column's text for a result row.
    [[nodiscard]] QString searchResultLocation(const FileItem& item) const;

    // The texts, from the facts they depend on. Counts are grouped as the user's locale groups digits.
    // The status summary of a search, given its results so far (absent before the first).
    [[nodiscard]] static QString statusText(const std::optional<FileSearch::Results>& results,
                                            const FileSearchQuery& query, qsizetype displayedCount);
    // The message shown when a finished search found nothing; absent otherwise.
    [[nodiscard]] static std::optional<QString> noResultsMessage(const FileSearch::Results& results,
                                                                 const FileSearchQuery& query,
                                                                 bool isThisComputersProvider,
                                                                 const QString& folderLabel);
    // searchScope is the running search's scope, absent without a search.
    [[nodiscard]] static QString resultLocation(const FileItem& item,
                                                std::optional<FileSearchQuery::Scope> searchScope,
                                                const QString& currentPath, const QString& folderLabel,
                                                bool isLocalProvider, const QString& homePath);

private:
    void startFileSearch(const FileSearchQuery& query);
    void searchDidUpdate(const FileSearch::Results& results);
    void updateNoResultsLabel(const FileSearch::Results& results);
    void openBar(Scope scope);
    [[nodiscard]] bool isThisComputersProvider() const;
    [[nodiscard]] QString trimmedFilterQuery() const;
    [[nodiscard]] QString folderLabel() const;

    Host& m_host;
    Defaults& m_defaults;
    std::unique_ptr<FileSearch> m_fileSearch;
    QTimer m_delay;
    FileSearchQuery m_pendingQuery;
};

} // namespace Pallesk
