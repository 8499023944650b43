/*
 * Previews and applies selections by pattern or by kind in the pane's file list. present records
 * the selection at opening in an Opening that the palette's callbacks share, and selection works
 * out each command's result from that record and not from the last preview. apply then puts the
 * rows into the controller. Matching rows are kept for the last pattern used and forgotten when
 * the model changes, so counting, previewing and performing share one pass over the items.
 */
#include "PaneQuickSelect.h"

#include "Defaults.h"
#include "FileListModel.h"
#include "PaneController.h"
#include "PaneViewController.h"
#include "QuickSelectPaletteView.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTimeZone>

namespace Pallesk {

namespace {

using SelectionRanges::Run;
using SelectionRanges::Runs;

// A package is a directory on disk but counts as a file here: selectFiles takes it and
// selectFolders leaves it.
bool isFolder(const FileItem& item)
{
    return item.isDirectory && !item.isPackage;
}

// The rows of items for which keeps holds.
template <typename Keeps> Runs runsWhere(const QList<FileItem>& items, Keeps keeps)
{
    // Neighbouring rows are joined, so the runs come out ascending with a gap between any two.
    // Rows 0, 1 and 4 give 0 to 1 and 4 to 4; both ends belong to the run.
    Runs runs;
    for (int row = 0; row < int(items.size()); ++row) {
        if (!keeps(items.at(row)))
            continue;
        if (!runs.isEmpty() && runs.last().bottom == row - 1)
            runs.last().bottom = row;
        else
            runs.append(Run{row, row});
    }
    return runs;
}

} // namespace

PaneQuickSelect::Opening::Opening(QList<FileItem> shown, Runs runs)
    : m_shown(std::move(shown)), m_runs(std::move(runs))
{}

// Gives the opening selection as rows of the list shown now. m_shown shares the list's storage, so
// a later change to the list has to move to other storage, and equal addresses with equal sizes
// mean equal rows. After a change the rows are found again by path: files that are gone drop out
// and new ones are not selected.
Runs PaneQuickSelect::Opening::runsIn(const QList<FileItem>& shown) const
{
    // The same list (shared, unchanged since): the same rows.
    if (shown.constData() == m_shown.constData() && shown.size() == m_shown.size())
        return m_runs;
    if (m_runs.isEmpty())
        return {};
    const QSet<QString>& selected = paths();
    return runsWhere(shown, [&](const FileItem& item) { return selected.contains(item.path); });
}

const QSet<QString>& PaneQuickSelect::Opening::paths() const
{
    // Worked out on first need and then kept, since an unchanged list never asks for it.
    if (!m_paths) {
        QSet<QString> paths;
        paths.reserve(SelectionRanges::rowCount(m_runs));
        for (const Run& run : m_runs) {
            for (int row = run.top; row <= run.bottom && row < m_shown.size(); ++row)
                paths.insert(m_shown.at(row).path);
        }
        m_paths = std::move(paths);
    }
    return *m_paths;
}

PaneQuickSelect::PaneQuickSelect(PaneViewController& pane, Defaults& defaults)
    : m_pane(pane), m_defaults(defaults)
{
    const auto* model = &pane.controller().model();
    // The cached runs are row numbers, so they mean nothing once rows move, come, go or change
    // their data.
    const auto forget = [this] { m_matches.reset(); };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
}

PaneQuickSelect::~PaneQuickSelect()
{
    if (m_palette)
        m_palette->setClosing();
}

// With no items nothing opens, and a palette already open just takes the focus back.
void PaneQuickSelect::present()
{
    if (m_pane.items().isEmpty())
        return;
    if (m_palette) {
        m_palette->beginEditing();
        return;
    }
    m_pane.dismissQuickOpen();
    // One record for the three closures that read it, so its paths are worked out at most once.
    const auto opening = std::make_shared<const Opening>(m_pane.items(), m_pane.controller().selectedRuns());
    auto* palette = new QuickSelectPaletteView(QuickSelectPattern::recentPatterns(m_defaults));
    const QPointer<PaneViewController> pane(&m_pane);
    palette->matchingItems = [pane](const QuickSelectPattern& pattern) {
        return pane ? pane->quickSelect().matchingItems(pattern) : QuickSelectPaletteView::Matches();
    };
    palette->icon = [pane](const FileItem& item) {
        return pane ? pane->controller().fileTypeResolver().icon(item, pane->provider()->isLocal()) : QIcon();
    };
    // Without a command the preview restores the opening selection and does not scroll.
    palette->onPreview = [pane, opening](std::optional<QuickSelectCommand> command,
                                         const QuickSelectPattern& pattern) {
        if (!pane)
            return;
        auto& quickSelect = pane->quickSelect();
        quickSelect.apply(quickSelect.selection(command, pattern, *opening), command ? &pattern : nullptr);
    };
    palette->onPerform = [pane, opening](QuickSelectCommand command, const QuickSelectPattern& pattern) {
        if (pane)
            pane->quickSelect().perform(command, pattern, *opening);
    };
    palette->onKeep = [pane] {
        if (pane)
            pane->dismissQuickSelect();
    };
    // Undoes the previews by putting the opening selection back before the palette closes.
    palette->onCancel = [pane, opening] {
        if (!pane)
            return;
        auto& quickSelect = pane->quickSelect();
        quickSelect.apply(quickSelect.selection(std::nullopt, QuickSelectPattern(), *opening), nullptr);
        pane->dismissQuickSelect();
    };
    m_palette = palette;
    m_pane.placePalette(palette);
    palette->beginEditing();
}

void PaneQuickSelect::dismiss()
{
    if (!m_palette)
        return;
    QPointer<QuickSelectPaletteView> palette = m_palette;
    // Cleared first, so a nested call returns at once.
    m_palette = nullptr;
    m_matches.reset();
    palette->setClosing();
    palette->hide();
    palette->setParent(nullptr);
    // Deleted later and not at once, because this can run inside one of the palette's callbacks,
    // whose closure holds the Opening still in use.
    palette->deleteLater();
    m_pane.focusCurrentFileView();
}

// The reference points into the cache, so it holds only until a call with another pattern or day,
// or a change of the model. Callers that need the runs longer copy them, as selection does by
// returning a value.
const Runs& PaneQuickSelect::matchingRuns(const QuickSelectPattern& pattern) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // matches is given the current time, so the local day is part of the key: after midnight the
    // rows are worked out again.
    const QDate day = now.toTimeZone(zone).date();
    if (m_matches && m_matches->pattern == pattern && m_matches->day == day)
        return m_matches->runs;
    MatchCache cache{pattern, day, {}, 0};
    cache.runs =
        runsWhere(m_pane.items(), [&](const FileItem& item) { return pattern.matches(item, now, zone); });
    cache.count = SelectionRanges::rowCount(cache.runs);
    m_matches = std::move(cache);
    return m_matches->runs;
}

// The count covers all matches, while the list stops at matchRows items. The count is read after
// matchingRuns, which has filled the cache by then.
QuickSelectPaletteView::Matches PaneQuickSelect::matchingItems(const QuickSelectPattern& pattern) const
{
    const Runs& runs = matchingRuns(pattern);
    QuickSelectPaletteView::Matches matches;
    matches.count = m_matches->count;
    const auto& items = m_pane.items();
    for (const Run& run : runs) {
        for (int row = run.top; row <= run.bottom && matches.first.size() < QuickSelectPaletteView::matchRows;
             ++row)
            matches.first.append(items.at(row));
        if (matches.first.size() == QuickSelectPaletteView::matchRows)
            break;
    }
    return matches;
}

Runs PaneQuickSelect::selection(std::optional<QuickSelectCommand> command, const QuickSelectPattern& pattern,
                                const Opening& opening) const
{
    const auto& items = m_pane.items();
    const Runs opened = opening.runsIn(items);
    if (!command)
        return opened;
    // The bottom row is included, so ten items give 0 to 9. An empty list must give no run, since
    // 0 to -1 is not a valid one.
    const Runs all = items.isEmpty() ? Runs() : Runs{Run{0, int(items.size()) - 1}};
    switch (*command) {
    case QuickSelectCommand::selectAll:
        return all;
    case QuickSelectCommand::deselectAll:
        return {};
    case QuickSelectCommand::invertSelection:
        // With ten rows and 2 to 4 selected at opening, the result is 0 to 1 and 5 to 9.
        return SelectionRanges::subtracted(all, opened);
    case QuickSelectCommand::selectFiles:
    case QuickSelectCommand::selectFolders: {
        const bool folders = *command == QuickSelectCommand::selectFolders;
        return runsWhere(items, [folders](const FileItem& item) { return isFolder(item) == folders; });
    }
    case QuickSelectCommand::selectMatches:
        return matchingRuns(pattern);
    // Both commands start from the opening selection, so switching between them in the preview
    // does not add up their effects.
    case QuickSelectCommand::addMatches:
        return SelectionRanges::united(opened, matchingRuns(pattern));
    case QuickSelectCommand::removeMatches:
        return SelectionRanges::subtracted(opened, matchingRuns(pattern));
    }
    return {};
}

// A pattern also scrolls to its first matching row. That is the first match and not the first
// selected row, so removeMatches shows a row it has taken out.
void PaneQuickSelect::apply(const Runs& rows, const QuickSelectPattern* pattern)
{
    m_pane.controller().selectRuns(rows);
    if (!pattern)
        return;
    if (const Runs& matches = matchingRuns(*pattern); !matches.isEmpty())
        m_pane.scrollToRow(matches.first().top);
}

void PaneQuickSelect::perform(QuickSelectCommand command, const QuickSelectPattern& pattern,
                              const Opening& opening)
{
    const bool usesPattern = QuickSelectCommands::usesPattern(command);
    // The text is read from the field while the palette is still set; dismissing clears m_palette.
    if (usesPattern && m_palette)
        QuickSelectPattern::recordRecentPattern(m_palette->field()->text(), m_defaults);
    // Applied again even after a preview, so the result does not depend on a preview having run.
    apply(selection(command, pattern, opening), usesPattern ? &pattern : nullptr);
    m_pane.dismissQuickSelect();
}

} // namespace Pallesk
