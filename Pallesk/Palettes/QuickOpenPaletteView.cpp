/*
 * Fills the palette from the typed text in one of two modes. Ordinary text is matched against the
 * given items, and folders found by the background search join them later; text that looks like a
 * path lists the entries of its parent folder and offers to go to the path. Each change passes
 * through updateRows() and showRows(), which keeps m_rows in step with the row views. Background
 * results are checked against the current text or a generation number, so late ones are dropped.
 * Choosing an item calls onPerform at once, while choosing a path looks it up first and then calls
 * onGoToPath.
 */
#include "QuickOpenPaletteView.h"

#include "LocalPath.h"
#include "PaletteRowView.h"
#include "ProviderPath.h"
#include "SpotlightFolderSearch.h"
#include "SymbolIcons.h"
#include "TextTrimming.h"
#include "TypedPath.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QLineEdit>

#include <algorithm>

namespace Pallesk {

namespace {

using Row = QuickOpenPaletteView::Row;

// Built once on first use. Numeric mode puts "disk2" before "disk10", and case is ignored.
const QCollator& standardCollator()
{
    static const QCollator collator = [] {
        QCollator made;
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

Row headerRow(const QString& text)
{
    Row row;
    row.type = Row::Type::header;
    row.text = text;
    return row;
}

Row noteRow(const QString& text)
{
    Row row;
    row.type = Row::Type::note;
    row.text = text;
    return row;
}

Row itemRow(const QuickOpenItem& item, const QList<qint64>& offsets)
{
    Row row;
    row.type = Row::Type::item;
    row.item = item;
    row.matchedOffsets = offsets;
    return row;
}

// A package is a directory on disk but counts as a file here: it sorts after the folders, gets no
// slash on completion and is shown in its parent folder when chosen.
bool isFolder(const FileItem& item)
{
    return item.isDirectory && !item.isPackage;
}

QStringList components(const QString& path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

QuickOpenPaletteView::QuickOpenPaletteView(Inputs inputs, QWidget* parent)
    : PaletteView(QStringLiteral("magnifyingglass"),
                  QStringLiteral("Find a folder, server, workspace or command, or type a path"),
                  QStringLiteral("Quick Open"), parent),
      m_inputs(std::move(inputs))
{
    if (m_inputs.folderIndex)
        m_spotlightSearch = std::make_unique<SpotlightFolderSearch>(m_inputs.folderIndex);
}

// Cancels both tasks again, as the palette may be destroyed without stopWork() having been called.
QuickOpenPaletteView::~QuickOpenPaletteView()
{
    m_listingTask.cancel();
    m_goTask.cancel();
}

// Used for matching and for telling the mode. The path code reads the field's raw text instead, so
// spaces at the ends of a typed name still count there.
QString QuickOpenPaletteView::trimmedText() const
{
    return trimmingWhitespaces(field()->text(), TrimmedWhitespace::spacesAndTabs);
}

void QuickOpenPaletteView::setText(const QString& text)
{
    field()->setText(text);
    if (window())
        field()->setFocus(Qt::OtherFocusReason);
    field()->setCursorPosition(int(field()->text().size()));
    updateRows();
}

// Without a provider even "/usr" is treated as ordinary text, so the path functions have a
// provider whenever this holds.
bool QuickOpenPaletteView::isPathMode() const
{
    return m_inputs.pathProvider && TypedPath::looksLikePath(trimmedText());
}

std::optional<QString> QuickOpenPaletteView::resolvedPath(const QString& text) const
{
    if (!m_inputs.pathProvider)
        return std::nullopt;
    // "~" stands for the home folder on the provider's side, which for a remote provider is not
    // this machine's home.
    const QString home =
        m_inputs.pathProvider->isLocal() ? QDir::homePath() : m_inputs.pathProvider->homePath();
    // Blank text is resolved as "."; other text is passed on untrimmed.
    const QString typed =
        trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs).isEmpty() ? QStringLiteral(".") : text;
    return TypedPath::absolutePath(typed, home, m_inputs.currentPath);
}

void QuickOpenPaletteView::setSources(QList<QuickOpenItem> recentFolders, QList<QuickOpenItem> items)
{
    m_inputs.recentFolders = std::move(recentFolders);
    m_inputs.items = std::move(items);
    // In path mode the new sources are just stored, since path rows do not use them; the next
    // updateRows() on ordinary text picks them up.
    if (isClosing() || isPathMode())
        return;
    // The highlight is kept by position, not by item.
    showRows(rowsForText(trimmedText()), highlightedIndex());
}

void QuickOpenPaletteView::stopWork()
{
    // Marking the palette as closing comes first, so focus changes from here on are not reported
    // as the end of editing. Raising the generations also drops results that were already on their
    // way when their task was cancelled.
    setClosing();
    if (m_spotlightSearch)
        m_spotlightSearch->stop();
    m_listingTask.cancel();
    ++m_listingGeneration;
    m_goTask.cancel();
    ++m_goGeneration;
}

void QuickOpenPaletteView::updateRows()
{
    const QString text = trimmedText();
    // Found folders and the path problem belong to the previous text, so they go before any rows
    // are built. The pending lookup goes too; otherwise it could still navigate after the user has
    // typed on. A running folder listing is left alone, as it may still serve the new text.
    m_foundFolders.clear();
    m_pathProblem.reset();
    m_goTask.cancel();
    ++m_goGeneration;
    if (isPathMode()) {
        if (m_spotlightSearch)
            m_spotlightSearch->stop();
        // Shows what the last listing offers right away; listTypedFolder() replaces the rows once
        // a new listing arrives.
        showPathRows(std::nullopt);
        listTypedFolder();
        return;
    }
    showRows(rowsForText(text), std::nullopt);
    if (!m_spotlightSearch)
        return;
    // Text of one character would match far too many folders, so the search needs at least two.
    if (FuzzyMatch::characters(text).size() < 2) {
        m_spotlightSearch->stop();
        return;
    }
    const QPointer<QuickOpenPaletteView> palette(this);
    // The text is captured with the request, so that foldersFound() can tell whether the answer
    // still fits the field.
    m_spotlightSearch->start(text, [palette, text](const QStringList& paths) {
        if (palette)
            palette->foldersFound(text, paths);
    });
}

QList<Row> QuickOpenPaletteView::rowsForText(const QString& text) const
{
    QList<Row> rows;
    if (text.isEmpty()) {
        const auto recent = m_inputs.recentFolders.mid(0, recentFolderRows);
        if (!recent.isEmpty()) {
            rows.append(headerRow(QStringLiteral("Recent Folders")));
            for (const auto& item : recent)
                rows.append(itemRow(item, {}));
        }
        rows.append(noteRow(QStringLiteral("Type a few letters of a folder, server, workspace or command, or "
                                           "a path starting with / or ~.")));
        return rows;
    }
    struct Ranked {
        qsizetype index;
        qint64 rank;
        QList<qint64> offsets;
    };
    QList<Ranked> ranked;
    for (qsizetype index = 0; index < m_inputs.items.size(); ++index) {
        const auto& item = m_inputs.items.at(index);
        // The bonus can outweigh a better match: a score of 90 with a rankBonus of 20 ranks at
        // 110, ahead of a plain 100.
        if (const auto match = FuzzyMatch::match(text, item.title))
            ranked.append({index, match->score + item.rankBonus, match->matchedOffsets});
    }
    const auto& items = m_inputs.items;
    // Higher ranks come first, then the lower kind, then the title in collation order. Items equal
    // in all three keep their order in m_inputs.items.
    std::stable_sort(ranked.begin(), ranked.end(), [&items](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        const auto& first = items.at(a.index);
        const auto& second = items.at(b.index);
        if (first.kind != second.kind)
            return int(first.kind) < int(second.kind);
        return standardCollator().compare(first.title, second.title) < 0;
    });
    for (const auto& match : ranked.mid(0, rankedRows))
        rows.append(itemRow(items.at(match.index), match.offsets));
    if (!m_foundFolders.isEmpty()) {
        rows.append(headerRow(QStringLiteral("Other Folders")));
        for (const auto& [item, offsets] : m_foundFolders)
            rows.append(itemRow(item, offsets));
    }
    // Reached with no rows just when neither the items nor the found folders match.
    if (rows.isEmpty())
        rows.append(noteRow(QStringLiteral("Nothing matches “") + text + QStringLiteral("”.")));
    return rows;
}

void QuickOpenPaletteView::foldersFound(const QString& text, const QStringList& paths)
{
    if (trimmedText() != text || isClosing())
        return;
    auto found = rankFoundFolders(text, paths);
    // An empty result leaves the present rows and highlight untouched.
    if (found.isEmpty())
        return;
    m_foundFolders = std::move(found);
    // Found folders are appended below the ranked items, so the highlighted index still names the
    // same item. If the "Nothing matches" note stood alone there was no highlight, and the first
    // found folder, at index 1 under its header, receives it.
    showRows(rowsForText(text), highlightedIndex());
}

QList<std::pair<QuickOpenItem, QList<qint64>>>
QuickOpenPaletteView::rankFoundFolders(const QString& text, const QStringList& paths) const
{
    // Holds the folders of all items, including those the text does not match, so such a folder is
    // not offered under "Other Folders" either.
    QSet<QString> offered;
    for (const auto& item : m_inputs.items) {
        if (item.folderPath)
            offered.insert(*item.folderPath);
    }
    // The trailing slash keeps a sibling such as "/Users/annex" from counting as inside
    // "/Users/ann".
    const QString homePrefix = QDir::homePath() + u'/';
    struct Ranked {
        QString path;
        qint64 rank;
        QList<qint64> offsets;
    };
    QList<Ranked> ranked;
    for (const QString& path : paths) {
        if (offered.contains(path))
            continue;
        const QStringList parts = components(path);
        // One component with a leading dot is enough, so "/Users/ann/.cache/plans" is left out
        // along with everything below a hidden folder.
        if (std::any_of(parts.cbegin(), parts.cend(),
                        [](const QString& part) { return part.startsWith(u'.'); }))
            continue;
        const auto match = FuzzyMatch::match(text, ProviderPath::lastComponent(path));
        if (!match)
            continue;
        // Favours folders in the home folder and shallow ones. With the home at "/Users/ann",
        // "/Users/ann/Work/Plans" gets 500 - 4 * 20 = 420 on top of its score, while
        // "/Volumes/Disk/Plans" gets -60.
        const qint64 rank =
            match->score + (path.startsWith(homePrefix) ? 500 : 0) - 20 * qint64(parts.size());
        ranked.append({path, rank, match->matchedOffsets});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.rank > b.rank; });
    QList<std::pair<QuickOpenItem, QList<qint64>>> result;
    for (const auto& folder : ranked.mid(0, foundFolderRows)) {
        if (m_inputs.makeFolderItem)
            result.append({m_inputs.makeFolderItem(folder.path), folder.offsets});
    }
    return result;
}

// m_rows and the views have to match index by index, because chooseRow() and completeText() look
// up the highlighted view's index in m_rows. Rows should therefore be replaced through here and
// not by reloadRowViews() alone.
void QuickOpenPaletteView::showRows(const QList<Row>& rows, std::optional<int> keep)
{
    m_rows = rows;
    QList<PaletteRowView*> views;
    for (const auto& row : std::as_const(m_rows))
        views.append(makeRowView(row));
    reloadRowViews(views, keep);
}

QList<Row> QuickOpenPaletteView::pathRows() const
{
    const QString raw = field()->text();
    const auto goTo = resolvedPath(raw);
    if (!goTo)
        return {};
    const TypedPath split(raw);
    QList<Row> rows;
    const int typedLength = int(FuzzyMatch::characters(split.typedName).size());
    for (const auto& entry : matchingEntries(split.parentText, split.typedName).mid(0, entryRows)) {
        Row row;
        row.type = Row::Type::pathEntry;
        row.entry = entry;
        row.typedNameLength = typedLength;
        rows.append(row);
    }
    Row goRow;
    goRow.type = Row::Type::goToPath;
    goRow.text = *goTo;
    // The first choosable row gets the default highlight. With no name typed after the folder,
    // Return therefore goes to the folder itself; once a name is begun, it takes the first
    // matching entry, or the "Go to" row when nothing matches.
    if (split.typedName.isEmpty())
        rows.prepend(goRow);
    else
        rows.append(goRow);
    if (m_pathProblem)
        rows.append(noteRow(*m_pathProblem));
    return rows;
}

void QuickOpenPaletteView::showPathRows(std::optional<int> keep)
{
    showRows(pathRows(), keep);
}

QList<FileItem> QuickOpenPaletteView::matchingEntries(const QString& parentText,
                                                      const QString& typedName) const
{
    // The entries held may still be those of the folder typed before, while the new listing runs;
    // they are offered only if the typed parent resolves to the folder they came from.
    if (!m_listedFolderPath || !m_inputs.pathProvider || resolvedPath(parentText) != m_listedFolderPath)
        return {};
    // Matches the start of the name without regard to case, so "do" finds "Documents" and
    // "Downloads". An empty name matches every entry without a leading dot; hidden ones appear
    // once the typed name starts with a dot.
    const QString prefix = typedName.toLower();
    const bool showsHidden = typedName.startsWith(u'.');
    QList<FileItem> entries;
    for (const auto& entry : m_listedEntries) {
        if (entry.name.startsWith(u'.') && !showsHidden)
            continue;
        if (entry.name.toLower().startsWith(prefix))
            entries.append(entry);
    }
    return entries;
}

void QuickOpenPaletteView::listTypedFolder()
{
    const auto folder = resolvedPath(TypedPath(field()->text()).parentText);
    // Typing on within the same folder starts no new listing, as matchingEntries() filters the
    // entries already held.
    if (!folder || folder == m_requestedFolderPath)
        return;
    m_requestedFolderPath = folder;
    m_listingTask.cancel();
    const quint64 generation = ++m_listingGeneration;
    const FileSystemProviderPtr provider = m_inputs.pathProvider;
    const QString path = *folder;
    // The work captures the provider and the path by value and does not touch the view; the
    // members change in the second function, after the generation check.
    m_listingTask = Jobs::run(
        this, [provider, path] { return provider->contentsOfFolder(path); },
        [this, generation, path](JobResult<QList<FileItem>>& result) {
            if (generation != m_listingGeneration || result.isCancelled())
                return;
            // Recorded for a failed listing too, with no entries, which leaves the "Go to" row as
            // the one choice.
            m_listedFolderPath = path;
            m_listedEntries.clear();
            if (result.hasValue()) {
                m_listedEntries = result.get();
                std::stable_sort(m_listedEntries.begin(), m_listedEntries.end(),
                                 [](const FileItem& a, const FileItem& b) {
                                     if (isFolder(a) != isFolder(b))
                                         return isFolder(a);
                                     return standardCollator().compare(a.name, b.name) < 0;
                                 });
            }
            // The text may have turned into ordinary text while the listing ran; the entries are
            // then kept, but the rows on screen stay.
            if (isPathMode())
                showPathRows(std::nullopt);
        });
}

void QuickOpenPaletteView::visitPath(const QString& path)
{
    if (!m_inputs.pathProvider)
        return;
    // A newer choice replaces a lookup still running, and the raised generation drops the older
    // answer should it arrive after all.
    m_goTask.cancel();
    const quint64 generation = ++m_goGeneration;
    const FileSystemProviderPtr provider = m_inputs.pathProvider;
    m_goTask = Jobs::run(
        this, [provider, path] { return provider->item(path); },
        [this, generation, path, provider](JobResult<FileItem>& result) {
            if (generation != m_goGeneration || result.isCancelled())
                return;
            if (result.hasValue()) {
                if (isClosing())
                    return;
                const FileItem item = result.get();
                // Called before onGoToPath, so that a focus change made by the callback does not
                // also report the end of editing.
                stopWork();
                if (!onGoToPath)
                    return;
                // A folder is opened itself. For a file or package the parent is opened and the
                // path passed as second argument; a path without a parent falls back to the
                // provider's root.
                if (isFolder(item))
                    onGoToPath(path, std::nullopt);
                else
                    onGoToPath(ProviderPath::parent(path).value_or(provider->rootPath()), path);
                return;
            }
            const QString shown = provider->isLocal() ? QuickOpenItem::tildeAbbreviated(path) : path;
            // A failed lookup leaves the palette open for correction. The note goes below the
            // other rows, so the highlighted index stays valid, and the next updateRows() removes
            // it.
            m_pathProblem = QStringLiteral("There’s no folder or file at “") + shown + QStringLiteral("”.");
            showPathRows(highlightedIndex());
        });
}

void QuickOpenPaletteView::chooseRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    // Copied rather than referenced, so the row outlives a replacement of m_rows by the callbacks.
    // An item ends the palette's work at once, whereas the path rows keep it going until
    // visitPath() has found the path.
    const Row row = m_rows.at(index);
    switch (row.type) {
    case Row::Type::item:
        stopWork();
        if (onPerform)
            onPerform(row.item);
        break;
    case Row::Type::goToPath:
        visitPath(row.text);
        break;
    case Row::Type::pathEntry:
        visitPath(row.entry.path);
        break;
    case Row::Type::header:
    case Row::Type::note:
        break;
    }
}

void QuickOpenPaletteView::cancel()
{
    if (onClose)
        onClose();
}

void QuickOpenPaletteView::endEditing()
{
    if (onClose)
        onClose();
}

// Tab takes the highlighted entry whole; with another row highlighted it extends the name to what
// all matching entries share, and beeps if there is nothing to share. The typed parent text is
// kept, so "~/Wo" with the folder "Work" highlighted becomes "~/Work/", and the added slash makes
// updateRows() list that folder next.
void QuickOpenPaletteView::completeText()
{
    if (!m_inputs.pathProvider || !isPathMode())
        return;
    const TypedPath split(field()->text());
    QString completed;
    if (const auto index = highlightedIndex();
        index && *index < int(m_rows.size()) && m_rows.at(*index).type == Row::Type::pathEntry) {
        const FileItem& entry = m_rows.at(*index).entry;
        completed = split.parentText + entry.name + (isFolder(entry) ? QStringLiteral("/") : QString());
    } else {
        const auto entries = matchingEntries(split.parentText, split.typedName);
        QStringList names;
        for (const auto& entry : entries)
            names.append(entry.name);
        const auto prefix = TypedPath::commonPrefix(names);
        if (!prefix) {
            QApplication::beep();
            return;
        }
        completed = split.parentText + *prefix +
                    (entries.size() == 1 && isFolder(entries.first()) ? QStringLiteral("/") : QString());
    }
    field()->setText(completed);
    field()->setCursorPosition(int(completed.size()));
    updateRows();
}

// Returns a view without a parent; reloadRowViews() gives it one and with it an owner.
PaletteRowView* QuickOpenPaletteView::makeRowView(const Row& row)
{
    switch (row.type) {
    case Row::Type::header:
        return PaletteRowView::header(row.text);
    case Row::Type::note:
        return PaletteRowView::note(row.text);
    case Row::Type::item:
        return new PaletteRowView(row.item.title, row.matchedOffsets, row.item.image,
                                  row.item.detail.value_or(QString()), row.item.shortcut.value_or(QString()),
                                  true);
    case Row::Type::goToPath: {
        // "Go to" rows come from pathRows(), which returns none without a provider, so
        // displayName() below has a provider to ask.
        const bool isLocal = m_inputs.pathProvider && m_inputs.pathProvider->isLocal();
        const QString shown = isLocal ? QuickOpenItem::tildeAbbreviated(row.text) : row.text;
        return new PaletteRowView(
            QStringLiteral("Go to ") + shown, {}, SymbolIcons::icon(QStringLiteral("arrow.right.circle")),
            isLocal ? QString() : m_inputs.pathProvider->displayName(), QString(), true);
    }
    case Row::Type::pathEntry: {
        QList<qint64> offsets;
        const qsizetype length = FuzzyMatch::characters(row.entry.name).size();
        // Entries match by prefix, so the bold characters are the first ones: three typed
        // characters give offsets 0, 1 and 2. The smaller length caps them when the name is
        // shorter than the typed count.
        for (qint64 offset = 0; offset < std::min<qint64>(length, row.typedNameLength); ++offset)
            offsets.append(offset);
        // Control and bidirectional characters of a listed name show as marks.
        return new PaletteRowView(LocalPath::visibleText(row.entry.name), offsets, entryIcon(row.entry),
                                  QString(), QString(), true);
    }
    }
    return PaletteRowView::note(row.text);
}

QIcon QuickOpenPaletteView::entryIcon(const FileItem& entry)
{
    return m_icons.icon(entry, m_inputs.pathProvider && m_inputs.pathProvider->isLocal());
}

} // namespace Pallesk
