#pragma once

#include "Defaults.h"
#include "KeyboardShortcut.h"
#include "ShortcutCommand.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Pallesk {

// The user's own shortcuts for the commands of the main menu. Every main window has a menu bar of its own,
// all built alike: the first bar given to apply() registers the commands, with the shortcuts they were built
// with as their defaults, and every bar (that one and each later one) gets the stored shortcuts at once. A
// change is set on the item in every open bar, saved under "KeyboardShortcuts" (a JSON object from command
// id to {"key", "modifierRawValue"} or null for a shortcut taken away; ids the menu does not have are kept;
// an id saved under a submenu's former title is read as the same command under its present one) and
// announced with "Pallesk.ShortcutsDidChange". The items' own key handling fires the commands.
//
// Submenus that fill themselves as they open (Open With, Recent Folders, Servers, New from Template,
// Workspaces) carry fillsItselfProperty and are never walked. Only an item's first shortcut is the user's;
// the desktop's extra keys that some items have (Delete, Backspace, Alt+arrows) stay with them. Main thread
// only.
class ShortcutStore : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultsKey = QStringLiteral("KeyboardShortcuts");
    // Set (true) on a menu whose items are made each time it opens.
    static constexpr const char* fillsItselfProperty = "palleskFillsItself";

    static ShortcutStore& shared();
    explicit ShortcutStore(Defaults& defaults = Defaults::standard(), QObject* parent = nullptr);

    // Registers the commands from the first bar, then puts the stored shortcuts on this bar's items.
    void apply(QMenuBar* bar);

    [[nodiscard]] const QList<ShortcutCommand>& commands() const { return m_commands; }
    [[nodiscard]] std::optional<ShortcutCommand> command(const QString& id) const;
    // Command id -> the user's shortcut, or none for a shortcut taken away.
    [[nodiscard]] const QHash<QString, std::optional<KeyboardShortcut>>& customShortcuts() const
    {
        return m_customShortcuts;
    }
    [[nodiscard]] bool hasCustomShortcut(const QString& id) const { return m_customShortcuts.contains(id); }

    // What the command's item has now; none without an item or a shortcut.
    [[nodiscard]] std::optional<KeyboardShortcut> shortcut(const ShortcutCommand& command) const;
    // The first command in menu order, other than leftOut, whose item has that shortcut now.
    [[nodiscard]] std::optional<ShortcutCommand> conflictingCommand(const KeyboardShortcut& shortcut,
                                                                    const ShortcutCommand& leftOut) const;
    // Whether a key that no user setting moves has the shortcut: an extra key of another item, or a key of
    // the window without a menu item. Two actions with one shortcut both stop working, so such keys are
    // refused rather than shared.
    [[nodiscard]] bool isReservedKey(const KeyboardShortcut& shortcut, const ShortcutCommand& leftOut) const;

    // Records, applies and saves one change; none takes the shortcut away.
    void setShortcut(const std::optional<KeyboardShortcut>& shortcut, const ShortcutCommand& command);
    // Puts every command back to its default, drops every entry and saves.
    void restoreDefaults();

private:
    void registerCommands(QMenu* menu, const QString& menuTitle, const QStringList& submenuTitles);
    void collectItems(QMenu* menu, const QStringList& path, QHash<QString, QAction*>& items) const;
    void applyToItems(const QString& id, const std::optional<KeyboardShortcut>& shortcut);
    [[nodiscard]] QAction* firstItem(const QString& id) const;
    void load();
    void save();

    Defaults& m_defaults;
    bool m_registered = false;
    QList<ShortcutCommand> m_commands;
    QHash<QString, int> m_indexByID;
    // Per command, its item in each bar.
    QHash<QString, QList<QPointer<QAction>>> m_items;
    QList<QPointer<QWidget>> m_windows;
    QHash<QString, std::optional<KeyboardShortcut>> m_customShortcuts;
};

} // namespace Pallesk
