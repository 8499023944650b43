#pragma once

#include "FileSearchQuery.h"
#include "PaneSearch.h"

#include <functional>
#include <optional>

namespace Pallesk {

class PaneController;

// The pane as its search sees it: the pane controller's listing and filter state, and the pane's search bar.
// The bar's choices (shown, scope, criteria, enabled scopes, spinner) are kept here too, so the search works
// the same before the pane's view exists; once the view attaches its bar widget (through the calls of a
// Bar), the widget shows those choices and its user's changes come back through barDidChange, announced by
// onUserChange. Main thread only.
class PaneSearchHost final : public PaneSearch::Host {
public:
    using Scope = PaneSearch::Scope;

    explicit PaneSearchHost(PaneController& pane);
    ~PaneSearchHost() override;

    // The bar widget of the pane's view, as the host drives it. Each call may find the widget gone.
    struct Bar {
        std::function<void(Scope scope, bool searchesContents)> reset;
        std::function<void(bool subfoldersEnabled, bool thisComputerEnabled)> configureScopes;
        std::function<void(bool shown)> setShown;
        std::function<void(Scope scope)> setScope;
        std::function<void(bool running)> setSpinnerRunning;
        // The host lets go of the widget: it must stop calling barDidChange.
        std::function<void()> detach;
    };
    // Attaches the bar; it takes the current choices at once.
    void attachBar(Bar bar);
    // The user picked another scope or criterion in the attached bar.
    void barDidChange(Scope scope, const FileSearchQuery& criteria);
    // The user picked another scope segment or pop-up value in the bar.
    std::function<void()> onUserChange;

    // Kind, date or size narrows the matches.
    [[nodiscard]] bool barHasFilters() const;
    [[nodiscard]] bool isSpinnerRunning() const { return m_spinnerRunning; }
    [[nodiscard]] bool isScopeEnabled(Scope scope) const;
    // The centred message over the pane's list when a search found nothing; absent hides it.
    [[nodiscard]] const std::optional<QString>& noResultsMessage() const { return m_noResultsMessage; }

    // The pane.
    [[nodiscard]] FileSystemProviderPtr provider() const override;
    [[nodiscard]] QString currentPath() const override;
    [[nodiscard]] std::optional<QString> connectingServerName() const override;
    [[nodiscard]] QString folderName(const QString& path) const override;
    [[nodiscard]] QString filterQuery() const override;
    void setFilterText(const QString& text) override;
    void setLoadedItems(const QList<FileItem>& items) override;
    void reloadItems(bool keepsSelection) override;
    void reloadFolder() override;
    void updateColumns() override;
    void focusFilterField() override;
    [[nodiscard]] qsizetype displayedItemCount() const override;
    void setNoResultsMessage(const std::optional<QString>& message) override;
    [[nodiscard]] bool showsTaggedItemsRoot() const override;

    // The search bar.
    [[nodiscard]] bool isBarShown() const override { return m_barShown; }
    void setBarShown(bool shown) override;
    [[nodiscard]] Scope barScope() const override { return m_scope; }
    void setBarScope(Scope scope) override;
    void resetBar(Scope scope, bool searchesContents) override;
    void configureBarScopes(bool subfoldersEnabled, bool thisComputerEnabled) override;
    [[nodiscard]] FileSearchQuery barCriteria() const override { return m_criteria; }
    void setSpinnerRunning(bool running) override;

private:
    void detachBar();

    PaneController& m_pane;
    std::optional<Bar> m_bar;
    bool m_barShown = false;
    Scope m_scope = Scope::thisFolder;
    FileSearchQuery m_criteria;
    bool m_subfoldersEnabled = true;
    bool m_thisComputerEnabled = true;
    bool m_spinnerRunning = false;
    std::optional<QString> m_noResultsMessage;
};

} // namespace Pallesk
