#include "PaneQuickSelect.h"

#include "Defaults.h"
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
{}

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
        return pane ? pane->quickSelect().matchingItems(pattern) : QList<FileItem>();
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
        pane->quickSelect().apply(opening, nullptr);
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
    palette->setClosing();
    palette->hide();
    palette->setParent(nullptr);
    palette->deleteLater();
    m_pane.focusCurrentFileView();
}

QList<FileItem> PaneQuickSelect::matchingItems(const QuickSelectPattern& pattern) const
{
    QList<FileItem> matches;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const auto& item : m_pane.items()) {
        if (pattern.matches(item, now, zone))
            matches.append(item);
    }
    return matches;
}

QSet<QString> PaneQuickSelect::selection(std::optional<QuickSelectCommand> command,
                                         const QuickSelectPattern& pattern,
                                         const QSet<QString>& opening) const
{
    if (!command)
        return opening;
    const auto& items = m_pane.items();
    QSet<QString> all;
    for (const auto& item : items)
        all.insert(item.path);
    auto matches = [&] {
        QSet<QString> paths;
        for (const auto& item : matchingItems(pattern))
            paths.insert(item.path);
        return paths;
    };
    QSet<QString> result;
    switch (*command) {
    case QuickSelectCommand::selectAll:
        return all;
    case QuickSelectCommand::deselectAll:
        return {};
    case QuickSelectCommand::invertSelection:
        return all.subtract(opening);
    case QuickSelectCommand::selectFiles:
    case QuickSelectCommand::selectFolders:
        for (const auto& item : items) {
            if (isFolder(item) == (*command == QuickSelectCommand::selectFolders))
                result.insert(item.path);
        }
        return result;
    case QuickSelectCommand::selectMatches:
        return matches();
    case QuickSelectCommand::addMatches:
        return QSet<QString>(opening).unite(matches());
    case QuickSelectCommand::removeMatches:
        return QSet<QString>(opening).subtract(matches());
    }
    return opening;
}

void PaneQuickSelect::apply(const QSet<QString>& paths, const QuickSelectPattern* pattern)
{
    const auto& items = m_pane.items();
    QList<int> rows;
    std::optional<int> firstMatch;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (int row = 0; row < int(items.size()); ++row) {
        if (paths.contains(items.at(row).path))
            rows.append(row);
        if (pattern && !firstMatch && pattern->matches(items.at(row), now, zone))
            firstMatch = row;
    }
    m_pane.controller().selectRows(rows);
    if (firstMatch)
        m_pane.scrollToRow(*firstMatch);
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
