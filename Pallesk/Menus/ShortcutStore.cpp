/*
 * Links three tables by a command's path of titles: the registered commands, their items in the
 * open bars, and the user's overrides. The overrides are loaded on construction; apply() then
 * registers the commands from the first bar and matches the items of each bar by the same path.
 * setShortcut and restoreDefaults update both the overrides and the live items before save()
 * writes the table and posts the notification. Items and windows are held weakly, so those of
 * closed windows stay in the lists as null entries that the loops skip.
 */
#include "ShortcutStore.h"

#include "MainThread.h"
#include "NotificationCenter.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>

namespace Pallesk {

namespace {

const QString separator = QStringLiteral(" \u203A ");

bool fillsItself(const QMenu* menu)
{
    return menu->property(ShortcutStore::fillsItselfProperty).toBool();
}

// Submenus whose title changed after users had saved shortcuts for their items under the old one: the old
// path of titles and the present one.
const std::pair<QString, QString> retitledSubmenus[] = {
    {QStringLiteral("Commands \u203A Compress"), QStringLiteral("Commands \u203A Compress As")},
};

// The id under which the command stored as id is found now.
QString presentID(const QString& id)
{
    // "Commands › Compress › X" becomes "Commands › Compress As › X". The separator belongs to the
    // test: without it the present path, which also begins with "Commands › Compress", would match
    // and be rewritten again.
    for (const auto& [old, present] : retitledSubmenus) {
        if (id.startsWith(old + separator))
            return present + id.mid(old.size());
    }
    return id;
}

} // namespace

ShortcutStore& ShortcutStore::shared()
{
    static ShortcutStore* store = new ShortcutStore();
    return *store;
}

ShortcutStore::ShortcutStore(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    load();
}

void ShortcutStore::load()
{
    // Anything but a JSON object leaves every default in place; the stored value stays until the next save.
    const auto data = m_defaults.data(defaultsKey);
    if (!data)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    QHash<QString, std::optional<KeyboardShortcut>> custom;
    QHash<QString, std::optional<KeyboardShortcut>> underOldTitles;
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        std::optional<KeyboardShortcut> shortcut;
        // A stored null is an entry in its own right: it stays an empty optional, meaning the user
        // took the shortcut away.
        if (!entry.value().isNull()) {
            shortcut = KeyboardShortcut::fromJson(entry.value());
            // One unreadable entry abandons the whole load. The entries are gathered in local
            // tables, so m_customShortcuts is still empty then and not half filled.
            if (!shortcut)
                return;
        }
        const QString id = presentID(entry.key());
        (id == entry.key() ? custom : underOldTitles).insert(id, shortcut);
    }
    // Saved under a submenu's old title, a shortcut moves to its present one unless one is stored there too;
    // the next save stores it under the present title.
    for (auto entry = underOldTitles.cbegin(); entry != underOldTitles.cend(); ++entry) {
        if (!custom.contains(entry.key()))
            custom.insert(entry.key(), entry.value());
    }
    m_customShortcuts = std::move(custom);
}

void ShortcutStore::save()
{
    QJsonObject object;
    // An empty optional is written as null, which load() tells apart from a missing entry.
    for (auto entry = m_customShortcuts.begin(); entry != m_customShortcuts.end(); ++entry)
        object.insert(entry.key(), entry.value() ? entry.value()->toJson() : QJsonValue(QJsonValue::Null));
    m_defaults.setData(defaultsKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
    NotificationCenter::shared().post(Notifications::shortcutsDidChange, this);
}

void ShortcutStore::apply(QMenuBar* bar)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!bar)
        return;
    // Registration has to come first. It records each item's present shortcut as the default,
    // which would be the user's override if the loop below had already run, and that loop skips
    // ids that are not registered.
    if (!m_registered) {
        m_registered = true;
        for (auto* top : bar->actions()) {
            if (top->menu())
                registerCommands(top->menu(), top->menu()->title(), {});
        }
    }
    // This bar's item of each command: the first item with the command's path of titles.
    QHash<QString, QAction*> items;
    for (auto* top : bar->actions()) {
        if (top->menu())
            collectItems(top->menu(), {top->menu()->title()}, items);
    }
    for (auto item = items.begin(); item != items.end(); ++item) {
        // An item that only a later bar has is left alone, as commands come from the first bar.
        if (!m_indexByID.contains(item.key()))
            continue;
        (void)KeyboardShortcuts::extraKeys(item.value());
        m_items[item.key()].append(item.value());
        // No entry leaves the shortcut the item was built with; an entry holding an empty optional
        // is applied too, and clears it.
        if (const auto custom = m_customShortcuts.constFind(item.key());
            custom != m_customShortcuts.constEnd())
            KeyboardShortcuts::apply(item.value(), *custom);
    }
    // The window is remembered so that isReservedKey can look through its own actions.
    if (auto* window = bar->parentWidget())
        m_windows.append(window);
}

// Walks the menu depth first, so m_commands ends up in menu order, which conflictingCommand relies
// on to find the first match.
void ShortcutStore::registerCommands(QMenu* menu, const QString& menuTitle, const QStringList& submenuTitles)
{
    if (fillsItself(menu))
        return;
    for (auto* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (auto* submenu = item->menu()) {
            registerCommands(submenu, menuTitle, submenuTitles + QStringList{item->text()});
            continue;
        }
        const QString id =
            (QStringList{menuTitle} + submenuTitles + QStringList{item->text()}).join(separator);
        // Of two items with the same path of titles the first one counts. collectItems decides the
        // same way, so the command and its item agree.
        if (m_indexByID.contains(id))
            continue;
        // The size before the append is the position the command is about to take: the first gets
        // 0, the second 1.
        m_indexByID.insert(id, int(m_commands.size()));
        const auto path =
            submenuTitles.isEmpty() ? std::nullopt : std::optional(submenuTitles.join(separator));
        m_commands.append({id, item->text(), menuTitle, path, KeyboardShortcut::of(item)});
    }
}

// Must build ids exactly as registerCommands does, or items would not find their command. Here the
// path already starts with the top-level title, which registerCommands receives separately.
void ShortcutStore::collectItems(QMenu* menu, const QStringList& path, QHash<QString, QAction*>& items) const
{
    if (fillsItself(menu))
        return;
    for (auto* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (auto* submenu = item->menu()) {
            collectItems(submenu, path + QStringList{item->text()}, items);
            continue;
        }
        const QString id = (path + QStringList{item->text()}).join(separator);
        if (!items.contains(id))
            items.insert(id, item);
    }
}

std::optional<ShortcutCommand> ShortcutStore::command(const QString& id) const
{
    const auto index = m_indexByID.constFind(id);
    if (index == m_indexByID.constEnd())
        return std::nullopt;
    return m_commands.at(*index);
}

QAction* ShortcutStore::firstItem(const QString& id) const
{
    // Every bar's item of a command carries the same shortcut, so the first one still alive speaks
    // for all. With no window left the answer is null.
    for (const auto& item : m_items.value(id)) {
        if (item)
            return item;
    }
    return nullptr;
}

std::optional<KeyboardShortcut> ShortcutStore::shortcut(const ShortcutCommand& command) const
{
    return KeyboardShortcut::of(firstItem(command.id));
}

std::optional<ShortcutCommand> ShortcutStore::conflictingCommand(const KeyboardShortcut& shortcut,
                                                                 const ShortcutCommand& leftOut) const
{
    for (const auto& command : m_commands) {
        if (command.id == leftOut.id)
            continue;
        // Compares what the items have now, not the stored overrides. A command without a shortcut
        // gives an empty optional, which equals no shortcut.
        if (KeyboardShortcut::of(firstItem(command.id)) == shortcut)
            return command;
    }
    return std::nullopt;
}

bool ShortcutStore::isReservedKey(const KeyboardShortcut& shortcut, const ShortcutCommand& leftOut) const
{
    const QKeySequence keys = shortcut.sequence();
    if (keys.isEmpty())
        return false;
    // Collects the items of all commands, leftOut's included, so that the window scan below passes
    // over them; their first shortcuts are conflictingCommand's concern. The set must be complete
    // before that scan starts.
    QSet<const QAction*> commandItems;
    for (const auto& command : m_commands) {
        for (const auto& item : m_items.value(command.id)) {
            if (!item)
                continue;
            commandItems.insert(item);
            // Extra keys of leftOut itself do not count against it.
            if (command.id != leftOut.id && KeyboardShortcuts::extraKeys(item).contains(keys))
                return true;
        }
    }
    for (const auto& window : m_windows) {
        if (!window)
            continue;
        for (const auto* action : window->actions()) {
            if (!commandItems.contains(action) && action->shortcuts().contains(keys))
                return true;
        }
    }
    return false;
}

void ShortcutStore::applyToItems(const QString& id, const std::optional<KeyboardShortcut>& shortcut)
{
    for (const auto& item : m_items.value(id)) {
        if (item)
            KeyboardShortcuts::apply(item, shortcut);
    }
}

void ShortcutStore::setShortcut(const std::optional<KeyboardShortcut>& shortcut,
                                const ShortcutCommand& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // The registered default is preferred to the one in the argument, which is the caller's copy
    // and serves only for an unregistered id.
    const auto registered = this->command(command.id);
    const auto defaultShortcut = registered ? registered->defaultShortcut : command.defaultShortcut;
    // Choosing the default drops the entry instead of storing an equal one. If the default is
    // Ctrl+D, choosing Ctrl+D removes the entry, while choosing none stores an empty optional; for
    // a command built without a shortcut, choosing none removes the entry.
    if (shortcut == defaultShortcut)
        m_customShortcuts.remove(command.id);
    else
        m_customShortcuts.insert(command.id, shortcut);
    applyToItems(command.id, shortcut);
    save();
}

void ShortcutStore::restoreDefaults()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // The overrides tell which items need resetting, so they are cleared only after this loop.
    // Entries for ids the menu lacks have no items to reset but are dropped as well.
    for (const auto& command : m_commands) {
        if (m_customShortcuts.contains(command.id))
            applyToItems(command.id, command.defaultShortcut);
    }
    m_customShortcuts.clear();
    save();
}

} // namespace Pallesk
