#pragma once

#include "FileSearchQuery.h"
#include "FilterFieldCommand.h"

#include <QString>

#include <optional>

namespace Pallesk {

class PaneController;

// The window's search field as it filters the pane: the text typed (the query) and the text the rows are
// filtered by, the search bar's kind, date and size criteria while they narrow this folder's rows, the
// field's own keys (Escape empties it and closes the search, Return and Down go to the rows), Show Filter,
// and Escape in the pane (a running task, the preview, then the filter and search close). Main thread only.
class PaneFilter {
public:
    explicit PaneFilter(PaneController& pane);

    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    [[nodiscard]] const QString& query() const { return m_query; }
    void setQuery(const QString& query) { m_query = query; }
    // Empties the field and the filter ("Pallesk.PaneFilterDidChange" follows).
    void empty();
    // The field's text changed: the search filters or searches anew.
    void update();
    void show();
    bool handleFieldCommand(FilterFieldCommand command);
    void dismiss();
    [[nodiscard]] std::optional<FileSearchQuery> criteria() const;

private:
    void moveFocusToFileView();

    PaneController& m_pane;
    QString m_text;
    QString m_query;
};

} // namespace Pallesk
