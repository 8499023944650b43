/*
 * Turns the text of the field into rows and reacts to the row that is highlighted or chosen. Each
 * update parses the text, rebuilds m_rows and makes one view per row in the same order, so a row
 * index from the base class addresses m_rows directly. Previewing and performing parse the field
 * again instead of keeping a pattern, so they use the text as it stands at that moment. The
 * closures may be unset; each is tested before it is called.
 */
#include "QuickSelectPaletteView.h"

#include "LocalPath.h"
#include "PaletteRowView.h"
#include "SymbolIcons.h"

#include <QLineEdit>
#include <QLocale>

namespace Pallesk {

namespace {

using Row = QuickSelectPaletteView::Row;

Row textRow(Row::Type type, const QString& text)
{
    Row row;
    row.type = type;
    row.text = text;
    return row;
}

Row commandRow(QuickSelectCommand command)
{
    Row row;
    row.type = Row::Type::command;
    row.command = command;
    return row;
}

// Only spaces and tabs count as blank: two spaces still show the rows of an empty field, while any
// other character makes the text a pattern.
bool hasText(const QString& text)
{
    for (const QChar character : text) {
        if (character != u' ' && character != u'\t')
            return true;
    }
    return false;
}

} // namespace

QuickSelectPaletteView::QuickSelectPaletteView(QStringList recentTexts, QWidget* parent)
    : PaletteView(QStringLiteral("checklist"), QStringLiteral("Quick Select: *.jpg, kind:image size:>10MB"),
                  QStringLiteral("Quick Select"), parent),
      m_recentTexts(std::move(recentTexts))
{}

void QuickSelectPaletteView::updateRows()
{
    const QuickSelectPattern pattern(field()->text());
    // m_rows has to be replaced before the views are reloaded and the preview runs, because the
    // highlighted index is looked up in it.
    m_rows = makeRows(pattern);
    QList<PaletteRowView*> views;
    for (const auto& row : std::as_const(m_rows))
        views.append(makeRowView(row));
    reloadRowViews(views);
    // Needed even when the highlight stays on the same row: the pattern has changed with the text,
    // so the preview must be sent again.
    previewHighlightedCommand();
}

QList<Row> QuickSelectPaletteView::makeRows(const QuickSelectPattern& pattern) const
{
    QList<Row> rows;
    if (!hasText(field()->text())) {
        rows.append(textRow(Row::Type::header, QStringLiteral("Commands")));
        for (const auto command : QuickSelectCommands::all()) {
            if (!QuickSelectCommands::usesPattern(command))
                rows.append(commandRow(command));
        }
        if (!m_recentTexts.isEmpty()) {
            rows.append(textRow(Row::Type::header, QStringLiteral("Recent")));
            for (const auto& text : m_recentTexts.mid(0, recentRows))
                rows.append(textRow(Row::Type::recent, text));
        }
        return rows;
    }
    // One unreadable word is enough to stop here: the items are not searched and no command row is
    // offered, so a partly read pattern can't be performed. Two problem words a and b appear as
    // “a”, “b” in the note.
    if (!pattern.problems.isEmpty()) {
        rows.append(
            textRow(Row::Type::note, QStringLiteral("Pallesk can’t read “") +
                                         pattern.problems.join(QStringLiteral("”, “")) +
                                         QStringLiteral("”. Try kind:image, size:>10MB or date:week.")));
        return rows;
    }
    // Without the closure the count stays 0 and the note below is shown.
    const Matches matches = matchingItems ? matchingItems(pattern) : Matches();
    if (matches.count == 0) {
        rows.append(textRow(Row::Type::note, QStringLiteral("Nothing here matches.")));
        return rows;
    }
    rows.append(textRow(Row::Type::header, QStringLiteral("Commands")));
    for (const auto command : QuickSelectCommands::all()) {
        if (QuickSelectCommands::usesPattern(command))
            rows.append(commandRow(command));
    }
    const QLocale locale;
    rows.append(textRow(Row::Type::header, matches.count == 1 ? QStringLiteral("1 Match")
                                                              : locale.toString(qint64(matches.count)) +
                                                                    QStringLiteral(" Matches")));
    // The cap is applied here too, so a closure that returns more than matchRows items can't
    // lengthen the list.
    for (const auto& item : matches.first.mid(0, matchRows)) {
        Row row;
        row.type = Row::Type::match;
        row.item = item;
        rows.append(row);
    }
    // The remainder comes from the full count, not from the rows listed: 11 matches show 8 items
    // and "and 3 more".
    if (matches.count > matchRows)
        rows.append(textRow(Row::Type::note, QStringLiteral("and ") +
                                                 locale.toString(qint64(matches.count - matchRows)) +
                                                 QStringLiteral(" more")));
    return rows;
}

PaletteRowView* QuickSelectPaletteView::makeRowView(const Row& row) const
{
    switch (row.type) {
    case Row::Type::header:
        return PaletteRowView::header(row.text);
    case Row::Type::note:
        return PaletteRowView::note(row.text);
    case Row::Type::command:
        // The last argument is true for command and recent rows, the two kinds chooseRow acts on,
        // and false for matches.
        return new PaletteRowView(QuickSelectCommands::title(row.command), {},
                                  SymbolIcons::icon(QuickSelectCommands::symbolName(row.command)), QString(),
                                  QString(), true);
    case Row::Type::recent:
        return new PaletteRowView(row.text, {}, SymbolIcons::icon(QStringLiteral("clock.arrow.circlepath")),
                                  QString(), QString(), true);
    case Row::Type::match:
        return new PaletteRowView(row.item.displayName.value_or(LocalPath::visibleText(row.item.name)), {},
                                  icon ? icon(row.item) : QIcon(), QString(), QString(), false);
    }
    return PaletteRowView::note(row.text);
}

void QuickSelectPaletteView::highlightDidChange()
{
    previewHighlightedCommand();
}

void QuickSelectPaletteView::previewHighlightedCommand()
{
    // Stays empty when the highlight is missing or on any row but a match command. onPreview is
    // still called then, which lets the receiver drop an earlier preview.
    std::optional<QuickSelectCommand> previewed;
    if (const auto index = highlightedIndex(); index && *index < int(m_rows.size())) {
        const Row& row = m_rows.at(*index);
        if (row.type == Row::Type::command && QuickSelectCommands::usesPattern(row.command))
            previewed = row.command;
    }
    if (onPreview)
        onPreview(previewed, QuickSelectPattern(field()->text()));
}

void QuickSelectPaletteView::chooseRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    // A copy, not a reference: updateRows replaces m_rows, and a reference into the old list would
    // dangle.
    const Row row = m_rows.at(index);
    if (row.type == Row::Type::command) {
        setClosing();
        if (onPerform)
            onPerform(row.command, QuickSelectPattern(field()->text()));
    } else if (row.type == Row::Type::recent) {
        // A recent pattern only fills the field and rebuilds the rows; the user then picks a match
        // command for it.
        field()->setText(row.text);
        field()->setCursorPosition(int(row.text.size()));
        updateRows();
    }
}

void QuickSelectPaletteView::cancel()
{
    if (onCancel)
        onCancel();
}

void QuickSelectPaletteView::endEditing()
{
    if (onKeep)
        onKeep();
}

} // namespace Pallesk
