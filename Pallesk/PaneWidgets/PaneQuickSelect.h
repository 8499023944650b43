#pragma once

#include "FileItem.h"
#include "QuickSelectCommand.h"
#include "QuickSelectPaletteView.h"
#include "QuickSelectPattern.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

namespace Pallesk {

class Defaults;
class PaneViewController;

// The pane's side of quick select: shows the palette over the file list, turns each command into a
// selection of the shown items (against the selection taken when the palette opened, never a previewed
// one), previews the highlighted match command in the pane's one selection model (so every view follows)
// and scrolls to the first match, keeps the preview on the end of editing, restores the opening selection on
// Escape, and records the text of a match command as a recent pattern. A navigation other than a reload,
// closing the tab and opening quick open close it without touching the selection. Nothing is a package on
// this system, so files and folders split on isDirectory. Main thread only.
class PaneQuickSelect : public QObject {
    Q_OBJECT
public:
    explicit PaneQuickSelect(PaneViewController& pane, Defaults& defaults);
    ~PaneQuickSelect() override;

    [[nodiscard]] QuickSelectPaletteView* palette() const { return m_palette; }
    void present();
    void dismiss();

    // The rows a command selects, ascending, against the selection at opening (paths, found among the items
    // shown now).
    [[nodiscard]] QList<int> selection(std::optional<QuickSelectCommand> command,
                                       const QuickSelectPattern& pattern, const QSet<QString>& opening) const;
    // The rows of the shown items the pattern matches, in display order. Worked out once per pattern, day
    // and change of the rows, so the palette's rows, the preview and the chosen command share one pass over
    // the items.
    [[nodiscard]] const QList<int>& matchingRows(const QuickSelectPattern& pattern) const;
    [[nodiscard]] QuickSelectPaletteView::Matches matchingItems(const QuickSelectPattern& pattern) const;

    // Selects exactly these rows and scrolls to the first item the pattern matches.
    void apply(const QList<int>& rows, const QuickSelectPattern* pattern);

private:
    void perform(QuickSelectCommand command, const QuickSelectPattern& pattern, const QSet<QString>& opening);

    PaneViewController& m_pane;
    Defaults& m_defaults;
    QPointer<QuickSelectPaletteView> m_palette;
    // Dropped whenever the pane's rows change.
    struct MatchCache {
        QuickSelectPattern pattern;
        QDate day;
        QList<int> rows;
    };
    mutable std::optional<MatchCache> m_matches;
};

} // namespace Pallesk
