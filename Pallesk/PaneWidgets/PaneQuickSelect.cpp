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

bool isFolder(const FileItem& item)
{
    return item.isDirectory && !item.isPackage;
}

} // namespace

PaneQuickSelect::PaneQuickSelect(PaneViewController& pane, Defaults& defaults)
    : m_pane(pane), m_defaults(defaults)
{
    const auto* model = &pane.controller().model();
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

void PaneQuickSelect::present()
{
    if (m_pane.items().isEmpty())
        return;
    if (m_palette) {
        m_palette->beginEditing();
        return;
    }
    m_pane.dismissQuickOpen();
    const QSet<QString> opening = m_pane.selectedPaths();
    auto* palette = new QuickSelectPaletteView(QuickSelectPattern::recentPatterns(m_defaults));
    const QPointer<PaneViewController> pane(&m_pane);
    palette->matchingItems = [pane](const QuickSelectPattern& pattern) {
        return pane ? pane->quickSelect().matchingItems(pattern) : QuickSelectPaletteView::Matches();
    };
    palette->icon = [pane](const FileItem& item) {
        return pane ? pane->controller().fileTypeResolver().icon(item, pane->provider()->isLocal()) : QIcon();
    };
    palette->onPreview = [pane, opening](std::optional<QuickSelectCommand> command,
                                         const QuickSelectPattern& pattern) {
        if (!pane)
            return;
        auto& quickSelect = pane->quickSelect();
        quickSelect.apply(quickSelect.selection(command, pattern, opening), command ? &pattern : nullptr);
    };
    palette->onPerform = [pane, opening](QuickSelectCommand command, const QuickSelectPattern& pattern) {
        if (pane)
            pane->quickSelect().perform(command, pattern, opening);
    };
    palette->onKeep = [pane] {
        if (pane)
            pane->dismissQuickSelect();
    };
    palette->onCancel = [pane, opening] {
        if (!pane)
            return;
        auto& quickSelect = pane->quickSelect();
        quickSelect.apply(quickSelect.selection(std::nullopt, QuickSelectPattern(), opening), nullptr);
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
    m_palette = nullptr;
    m_matches.reset();
    palette->setClosing();
    palette->hide();
    palette->setParent(nullptr);
    palette->deleteLater();
    m_pane.focusCurrentFileView();
}

const QList<int>& PaneQuickSelect::matchingRows(const QuickSelectPattern& pattern) const
{
    const auto& items = m_pane.items();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate day = now.toTimeZone(zone).date();
    if (m_matches && m_matches->pattern == pattern && m_matches->day == day)
        return m_matches->rows;
    MatchCache cache{pattern, day, {}};
    for (int row = 0; row < int(items.size()); ++row) {
        if (pattern.matches(items.at(row), now, zone))
            cache.rows.append(row);
    }
    m_matches = std::move(cache);
    return m_matches->rows;
}

QuickSelectPaletteView::Matches PaneQuickSelect::matchingItems(const QuickSelectPattern& pattern) const
{
    const QList<int>& rows = matchingRows(pattern);
    QuickSelectPaletteView::Matches matches;
    matches.count = rows.size();
    const auto& items = m_pane.items();
    for (const int row : rows.mid(0, QuickSelectPaletteView::matchRows))
        matches.first.append(items.at(row));
    return matches;
}

QList<int> PaneQuickSelect::selection(std::optional<QuickSelectCommand> command,
                                      const QuickSelectPattern& pattern, const QSet<QString>& opening) const
{
    const auto& items = m_pane.items();
    const int count = int(items.size());
    auto rowsWhere = [&](const auto& keeps) {
        QList<int> rows;
        for (int row = 0; row < count; ++row) {
            if (keeps(row))
                rows.append(row);
        }
        return rows;
    };
    auto wasSelected = [&](int row) { return opening.contains(items.at(row).path); };
    if (!command)
        return opening.isEmpty() ? QList<int>() : rowsWhere(wasSelected);
    switch (*command) {
    case QuickSelectCommand::selectAll:
        return rowsWhere([](int) { return true; });
    case QuickSelectCommand::deselectAll:
        return {};
    case QuickSelectCommand::invertSelection:
        return rowsWhere([&](int row) { return !wasSelected(row); });
    case QuickSelectCommand::selectFiles:
    case QuickSelectCommand::selectFolders: {
        const bool folders = *command == QuickSelectCommand::selectFolders;
        return rowsWhere([&](int row) { return isFolder(items.at(row)) == folders; });
    }
    case QuickSelectCommand::selectMatches:
        return matchingRows(pattern);
    case QuickSelectCommand::addMatches:
    case QuickSelectCommand::removeMatches: {
        // Both lists are ascending: one walk through the matches decides every row.
        const QList<int>& matches = matchingRows(pattern);
        const bool adds = *command == QuickSelectCommand::addMatches;
        qsizetype next = 0;
        return rowsWhere([&](int row) {
            const bool matched = next < matches.size() && matches.at(next) == row;
            if (matched)
                ++next;
            return adds ? matched || wasSelected(row) : !matched && wasSelected(row);
        });
    }
    }
    return {};
}

void PaneQuickSelect::apply(const QList<int>& rows, const QuickSelectPattern* pattern)
{
    m_pane.controller().selectRows(rows);
    if (!pattern)
        return;
    if (const QList<int>& matches = matchingRows(*pattern); !matches.isEmpty())
        m_pane.scrollToRow(matches.first());
}

void PaneQuickSelect::perform(QuickSelectCommand command, const QuickSelectPattern& pattern,
                              const QSet<QString>& opening)
{
    const bool usesPattern = QuickSelectCommands::usesPattern(command);
    if (usesPattern && m_palette)
        QuickSelectPattern::recordRecentPattern(m_palette->field()->text(), m_defaults);
    apply(selection(command, pattern, opening), usesPattern ? &pattern : nullptr);
    m_pane.dismissQuickSelect();
}

} // namespace Pallesk
