#pragma once

#include "KeyboardShortcut.h"
#include "ShortcutCommand.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Pallesk {

class ShortcutRecorderButton;
class ShortcutStore;

// The Keyboard page of the Settings window: every command of the main menu grouped by its menu, with a
// search over titles, submenu paths and shortcuts, a recorder per command, a button that gives a changed
// command its default back, and Restore Defaults. Recording a shortcut that another command has asks first
// ("“Ctrl+Alt+N” is used by “New File”."); confirming takes it away from that command. A shortcut held by a
// key no setting moves (an item's extra key, a key of the window) is refused with a beep. The page keeps no
// shortcut data of its own: the rows follow "Pallesk.ShortcutsDidChange" in place. Made afresh each time
// the page is chosen. Main thread only.
class KeyboardSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardSettingsPane(ShortcutStore& store, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* searchField() const { return m_searchField; }
    [[nodiscard]] QPushButton* restoreDefaultsButton() const { return m_restoreDefaults; }
    // The listed commands' ids, in order; and each listed row's parts.
    [[nodiscard]] QStringList listedCommandIDs() const;
    [[nodiscard]] QStringList groupTitles() const;
    [[nodiscard]] ShortcutRecorderButton* recorder(const QString& id) const;
    [[nodiscard]] QPushButton* restoreButton(const QString& id) const;
    // The confirmation of a shortcut that another command has, while it is shown.
    [[nodiscard]] QMessageBox* confirmation() const { return m_confirmation; }

private:
    struct Row {
        ShortcutCommand command;
        QPushButton* restore = nullptr;
        ShortcutRecorderButton* recorder = nullptr;
    };

    void rebuildList();
    void updateRows();
    [[nodiscard]] bool matches(const ShortcutCommand& command, const QString& query) const;
    void recordShortcut(const ShortcutCommand& command, const std::optional<KeyboardShortcut>& shortcut);
    [[nodiscard]] QWidget* makeRow(const ShortcutCommand& command);

    ShortcutStore& m_store;
    QLineEdit* m_searchField = nullptr;
    QPushButton* m_restoreDefaults = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QStringList m_groupTitles;
    QList<Row> m_rows;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace Pallesk
