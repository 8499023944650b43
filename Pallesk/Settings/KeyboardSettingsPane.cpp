/*
 * Turns the shortcut store's commands into rows of a title, a restore button and a recorder, and
 * sends each edit back to the store. Typing in the search field runs rebuildList, which replaces
 * the whole list and makes the matching rows again through makeRow. A change of shortcuts runs
 * updateRows instead, which keeps the widgets and reads the store again. Recorded shortcuts go
 * through recordShortcut, which may ask before it writes. m_rows and m_groupTitles describe the
 * list now in the scroll area and are replaced together with it.
 */
#include "KeyboardSettingsPane.h"

#include "NotificationCenter.h"
#include "SettingsSection.h"
#include "Sheets.h"
#include "ShortcutRecorderButton.h"
#include "ShortcutStore.h"
#include "SymbolIcons.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

constexpr int recorderWidth = 130;

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

} // namespace

KeyboardSettingsPane::KeyboardSettingsPane(ShortcutStore& store, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    auto* layout = new QVBoxLayout(this);
    m_searchField = new QLineEdit;
    m_searchField->setPlaceholderText(QStringLiteral("Search Commands"));
    m_searchField->setClearButtonEnabled(true);
    layout->addWidget(m_searchField);

    auto intro = SettingsSection::add(layout, QString());
    auto* introRow = new QWidget;
    auto* introLayout = new QHBoxLayout(introRow);
    introLayout->setContentsMargins(0, 0, 0, 0);
    auto* hint =
        new QLabel(QStringLiteral("Click a shortcut and type the new one.\nBackspace or Delete removes it, "
                                  "and Escape keeps it as it was."));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    introLayout->addWidget(hint, 1);
    m_restoreDefaults = new QPushButton(QStringLiteral("Restore Defaults"));
    introLayout->addWidget(m_restoreDefaults, 0, Qt::AlignVCenter);
    intro.form->addRow(introRow);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);

    connect(m_searchField, &QLineEdit::textChanged, this, &KeyboardSettingsPane::rebuildList);
    connect(m_restoreDefaults, &QPushButton::clicked, this, [this] { m_store.restoreDefaults(); });
    NotificationCenter::shared().observe(Notifications::shortcutsDidChange, this,
                                         [this](const Notification&) { updateRows(); });
    rebuildList();
}

// The query is tried on the title, then the submenu path, then the shortcut the command has now,
// as it is displayed. An empty query lists every command; with any other, a command without a
// shortcut can be found by its title or path alone.
bool KeyboardSettingsPane::matches(const ShortcutCommand& command, const QString& query) const
{
    if (query.isEmpty())
        return true;
    if (command.title.contains(query, Qt::CaseInsensitive))
        return true;
    if (command.submenuPath && command.submenuPath->contains(query, Qt::CaseInsensitive))
        return true;
    const auto shortcut = m_store.shortcut(command);
    return shortcut && shortcut->displayString().contains(query, Qt::CaseInsensitive);
}

void KeyboardSettingsPane::rebuildList()
{
    // Blanks at the ends do not count; the menu's own title is not searched.
    const QString query = m_searchField->text().trimmed();
    // The old rows point at widgets that setWidget deletes below, so they are dropped here and
    // makeRow fills the list again.
    m_rows.clear();
    m_groupTitles.clear();
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    QHash<QString, SettingsSection::Section> groups;
    for (const auto& command : m_store.commands()) {
        if (!matches(command, query))
            continue;
        // The section is looked up by menu title, not compared with the previous command's, so
        // commands of one menu share a section even when others come between them: File, Edit,
        // File gives two sections, File and Edit. A menu without a match gets none.
        auto group = groups.constFind(command.menuTitle);
        if (group == groups.constEnd()) {
            group = groups.insert(command.menuTitle, SettingsSection::add(listLayout, command.menuTitle));
            m_groupTitles.append(command.menuTitle);
        }
        auto* label = new QWidget;
        auto* labelLayout = new QVBoxLayout(label);
        labelLayout->setContentsMargins(0, 0, 0, 0);
        labelLayout->setSpacing(0);
        auto* title = new QLabel(command.title);
        title->setTextFormat(Qt::PlainText);
        labelLayout->addWidget(title);
        if (command.submenuPath)
            labelLayout->addWidget(SettingsSection::secondaryLabel(*command.submenuPath));
        group->form->addRow(label, makeRow(command));
    }
    listLayout->addStretch();
    // The scroll area takes ownership of the new list and deletes the previous one, with its
    // recorders and buttons.
    m_scroll->setWidget(list);
    m_list = list;
    // makeRow sets neither the recorder's shortcut nor the restore button's visibility and tool
    // tip; they are filled in here.
    updateRows();
}

// Besides building the widgets, this appends to m_rows, so that list keeps the order of the
// store's commands.
QWidget* KeyboardSettingsPane::makeRow(const ShortcutCommand& command)
{
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addStretch();
    Row row{command, new QPushButton, new ShortcutRecorderButton};
    row.restore->setFlat(true);
    row.restore->setIcon(SymbolIcons::icon(QStringLiteral("arrow.uturn.backward")));
    row.restore->setAccessibleName(QStringLiteral("Restore Default Shortcut"));
    row.recorder->setFixedWidth(recorderWidth);
    row.recorder->setAccessibleName(QStringLiteral("Shortcut for ") + command.title);
    layout->addWidget(row.restore);
    layout->addWidget(row.recorder);
    // The command is looked up by id at the click, and if the store does not find it nothing
    // changes. A default of none is written like any other and leaves the command without a
    // shortcut.
    const QString id = command.id;
    connect(row.restore, &QPushButton::clicked, this, [this, id] {
        if (const auto registered = m_store.command(id))
            m_store.setShortcut(registered->defaultShortcut, *registered);
    });
    // The callbacks hold their own copy of the command, because they outlive the reference passed
    // in.
    row.recorder->accepts = [this, command](const KeyboardShortcut& shortcut) {
        return !m_store.isReservedKey(shortcut, command);
    };
    row.recorder->onRecord = [this, command](const std::optional<KeyboardShortcut>& shortcut) {
        recordShortcut(command, shortcut);
    };
    m_rows.append(row);
    return content;
}

// Brings the present rows in line with the store without filtering again, so a row found by its
// shortcut stays listed after that shortcut changes, until the search text is next edited. Calling
// rebuildList here would delete the very widget just used.
void KeyboardSettingsPane::updateRows()
{
    m_restoreDefaults->setEnabled(!m_store.customShortcuts().isEmpty());
    for (const auto& row : std::as_const(m_rows)) {
        row.recorder->setShortcut(m_store.shortcut(row.command));
        const bool changed = m_store.hasCustomShortcut(row.command.id);
        row.restore->setVisible(changed);
        const auto& defaultShortcut = row.command.defaultShortcut;
        row.restore->setToolTip(
            QStringLiteral("Use Pallesk\u2019s shortcut: ") +
            (defaultShortcut ? defaultShortcut->displayString() : QStringLiteral("none")));
    }
}

void KeyboardSettingsPane::recordShortcut(const ShortcutCommand& command,
                                          const std::optional<KeyboardShortcut>& shortcut)
{
    // Taking a shortcut away never asks.
    if (!shortcut) {
        m_store.setShortcut(std::nullopt, command);
        return;
    }
    const auto other = m_store.conflictingCommand(*shortcut, command);
    if (!other) {
        m_store.setShortcut(shortcut, command);
        return;
    }
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    // Both texts are filled in by one arg call, so a percent sign and digit inside a command's
    // title are not taken for a placeholder.
    alert.messageText =
        QStringLiteral("%1 is used by %2.").arg(quoted(shortcut->displayString()), quoted(other->title));
    alert.informativeText = QStringLiteral("%1 will have no shortcut.").arg(quoted(other->title));
    alert.buttons = {QStringLiteral("Use for %1").arg(quoted(command.title)), QStringLiteral("Cancel")};
    alert.cancelButton = 1;
    // If the page is gone when the answer comes, this pointer reads null and nothing is written.
    const QPointer<KeyboardSettingsPane> self(this);
    // Button 0 is the “Use for” button and 1 is Cancel; any answer but 0 leaves both commands as
    // they were.
    m_confirmation = Sheets::showAlert(this, alert, [self, command, other = *other, shortcut](int button) {
        if (!self || button != 0)
            return;
        // The other command gives the shortcut up first, so at no point do both hold it.
        self->m_store.setShortcut(std::nullopt, other);
        self->m_store.setShortcut(shortcut, command);
    });
}

QStringList KeyboardSettingsPane::listedCommandIDs() const
{
    QStringList ids;
    for (const auto& row : m_rows)
        ids.append(row.command.id);
    return ids;
}

QStringList KeyboardSettingsPane::groupTitles() const
{
    return m_groupTitles;
}

// Searches the listed rows, so a command that the search has filtered out gives null. The pointer
// is good until the next rebuildList.
ShortcutRecorderButton* KeyboardSettingsPane::recorder(const QString& id) const
{
    for (const auto& row : m_rows) {
        if (row.command.id == id)
            return row.recorder;
    }
    return nullptr;
}

QPushButton* KeyboardSettingsPane::restoreButton(const QString& id) const
{
    for (const auto& row : m_rows) {
        if (row.command.id == id)
            return row.restore;
    }
    return nullptr;
}

} // namespace Pallesk
