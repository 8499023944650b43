#pragma once

#include "FileSearchQuery.h"
#include "PaneSearchScope.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QToolButton;

namespace Pallesk {

class ProgressSpinner;

// The strip at the top of a pane while the user searches: where to search (this folder, its subfolders or
// the whole computer) and what narrows the matches (name or contents, kind, date modified, size). It only
// holds the choices and reports the user's changes through onChange; the pane adds the typed text and runs
// the search or the folder filter. Main thread only.
class PaneSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit PaneSearchBar(QWidget* parent = nullptr);

    // Called after the user changed the scope or a criterion (never after a change made in code).
    std::function<void()> onChange;

    [[nodiscard]] PaneSearchScope scope() const { return m_scope; }
    // Selects the scope's segment; the contents choice is enabled only beyond this folder while contents
    // can be read.
    void setScope(PaneSearchScope scope);

    // The narrowing choices; the bar never sets their text or scope.
    [[nodiscard]] const FileSearchQuery& criteria() const { return m_criteria; }
    [[nodiscard]] bool readsContents() const { return m_readsContents; }

    // Starts afresh: empty criteria with the given contents choice, every pop-up at its first item, the
    // scope set, the spinner stopped.
    void reset(PaneSearchScope scope, bool searchesContents);
    // Enables the Subfolders and This Computer segments by what the pane's provider allows.
    void configureScopes(bool subfoldersAllowed, bool readsContents);
    // True when kind, date or size narrows the matches (the contents choice does not count).
    [[nodiscard]] bool hasFilters() const;

    [[nodiscard]] ProgressSpinner* spinner() const { return m_spinner; }

    // The controls, for the pane's focus chain and for tests.
    [[nodiscard]] QToolButton* scopeSegment(PaneSearchScope scope) const;
    [[nodiscard]] QComboBox* contentsPopUp() const { return m_contentsPopUp; }
    [[nodiscard]] QComboBox* kindPopUp() const { return m_kindPopUp; }
    [[nodiscard]] QComboBox* modifiedPopUp() const { return m_modifiedPopUp; }
    [[nodiscard]] QComboBox* sizePopUp() const { return m_sizePopUp; }

private:
    void scopeChanged(int segment);
    void criterionChanged(QComboBox* sender, int index);
    void updateContentsPopUp();

    PaneSearchScope m_scope = PaneSearchScope::thisFolder;
    FileSearchQuery m_criteria;
    bool m_readsContents = true;
    QButtonGroup* m_scopeControl = nullptr;
    QComboBox* m_contentsPopUp = nullptr;
    QComboBox* m_kindPopUp = nullptr;
    QComboBox* m_modifiedPopUp = nullptr;
    QComboBox* m_sizePopUp = nullptr;
    ProgressSpinner* m_spinner = nullptr;
};

} // namespace Pallesk
