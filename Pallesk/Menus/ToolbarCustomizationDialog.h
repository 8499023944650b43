#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;

namespace Pallesk {

// The palette in which the user arranges a toolbar: the items shown, in order, and the items that can be
// added (spaces any number of times, every other item once). Each change is reported at once, so the toolbar
// follows while the palette is open.
class ToolbarCustomizationDialog : public QDialog {
    Q_OBJECT
public:
    ToolbarCustomizationDialog(QStringList current, QStringList defaultItems, QStringList allowedItems,
                               QWidget* parent = nullptr);

    [[nodiscard]] QStringList currentItems() const;
    // Labels and icons of the items.
    std::function<QString(const QString& identifier)> labelForItem;

    [[nodiscard]] QListWidget* shownList() const { return m_shown; }
    [[nodiscard]] QListWidget* availableList() const { return m_available; }

    // The commands of the palette's buttons.
    void addSelected();
    void removeSelected();
    void moveSelected(int offset);
    void restoreDefaults();

Q_SIGNALS:
    void layoutChanged(const QStringList& items);

private:
    void fill(const QStringList& shown);
    void changed();
    void updateButtons();
    [[nodiscard]] QString label(const QString& identifier) const;

    QStringList m_defaultItems;
    QStringList m_allowedItems;
    QListWidget* m_shown = nullptr;
    QListWidget* m_available = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};

} // namespace Pallesk
