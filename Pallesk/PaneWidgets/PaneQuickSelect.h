#pragma once

#include "FileItem.h"
#include "QuickSelectCommand.h"
#include "QuickSelectPaletteView.h"
#include "QuickSelectPattern.h"
#include "SelectionRanges.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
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

    // The selection when the palette opened: the paths of the items selected then. While the pane shows
    // the same rows (their list is still the one shown at opening) it is read as those rows, so a large
    // selection is never hashed path by path; the paths are worked out only once the rows have changed (a
    // reload while the palette is open).
    class Opening {
    public:
        Opening(QList<FileItem> shown, SelectionRanges::Runs runs);
        // The rows of the items shown now whose paths were selected at opening.
        [[nodiscard]] SelectionRanges::Runs runsIn(const QList<FileItem>& shown) const;

    private:
        [[nodiscard]] const QSet<QString>& paths() const;

        QList<FileItem> m_shown;
        SelectionRanges::Runs m_runs;
        mutable std::optional<QSet<QString>> m_paths;
    };

    [[nodiscard]] QuickSelectPaletteView* palette() const { return m_palette; }
    void present();
    void dismiss();

    // The rows a command selects against the selection at opening (found among the items shown now).
    [[nodiscard]] SelectionRanges::Runs selection(std::optional<QuickSelectCommand> command,
                                                  const QuickSelectPattern& pattern,
                                                  const Opening& opening) const;
    // The rows of the shown items the pattern matches, in display order. Worked out once per pattern, day
    // and change of the rows, so the palette's rows, the preview and the chosen command share one pass over
    // the items.
    [[nodiscard]] const SelectionRanges::Runs& matchingRuns(const QuickSelectPattern& pattern) const;
    [[nodiscard]] QuickSelectPaletteView::Matches matchingItems(const QuickSelectPattern& pattern) const;

    // Selects exactly these rows and scrolls to the first item the pattern matches.
    void apply(const SelectionRanges::Runs& rows, const QuickSelectPattern* pattern);

private:
    void perform(QuickSelectCommand command, const QuickSelectPattern& pattern, const Opening& opening);

    PaneViewController& m_pane;
    Defaults& m_defaults;
    QPointer<QuickSelectPaletteView> m_palette;
    // Dropped whenever the pane's rows change.
    struct MatchCache {
        QuickSelectPattern pattern;
        QDate day;
        SelectionRanges::Runs runs;
        qsizetype count = 0;
    };
    mutable std::optional<MatchCache> m_matches;
};

} // namespace Pallesk
