#pragma once

#include "FileItem.h"
#include "QuickSelectCommand.h"
#include "QuickSelectPaletteView.h"
#include "QuickSelectPattern.h"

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

    [[nodiscard]] QSet<QString> selection(std::optional<QuickSelectCommand> command,
                                          const QuickSelectPattern& pattern,
                                          const QSet<QString>& opening) const;
    [[nodiscard]] QList<FileItem> matchingItems(const QuickSelectPattern& pattern) const;

    // Selects the shown items of paths (alone) and scrolls to the first item the pattern matches.
    void apply(const QSet<QString>& paths, const QuickSelectPattern* pattern);

private:
    void perform(QuickSelectCommand command, const QuickSelectPattern& pattern, const QSet<QString>& opening);

    PaneViewController& m_pane;
    Defaults& m_defaults;
    QPointer<QuickSelectPaletteView> m_palette;
};

} // namespace Pallesk
