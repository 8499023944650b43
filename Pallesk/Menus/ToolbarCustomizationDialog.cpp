/*
 * Lets the user arrange toolbar items in two lists, those shown and those that can be added, and
 * reports each edit at once through layoutChanged. Buttons, double clicks and drags alter the
 * shown list and end in changed(), which reads the identifiers back, rebuilds both lists with
 * fill() and emits the new layout. Restoring the defaults calls fill() and emits directly. The
 * shown list widget itself holds the current layout; no separate copy is kept in step with it.
 */
#include "ToolbarCustomizationDialog.h"

#include "MainToolbarItems.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {
// Each row carries its identifier under this role, as the label is only for display and cannot be
// turned back into one.
constexpr int identifierRole = Qt::UserRole;

QListWidgetItem* makeItem(const QString& identifier, const QString& label)
{
    auto* item = new QListWidgetItem(label);
    item->setData(identifierRole, identifier);
    return item;
}
} // namespace

ToolbarCustomizationDialog::ToolbarCustomizationDialog(QStringList current, QStringList defaultItems,
                                                       QStringList allowedItems, QWidget* parent)
    : QDialog(parent), m_defaultItems(std::move(defaultItems)), m_allowedItems(std::move(allowedItems))
{
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    m_shown = new QListWidget(this);
    m_shown->setAccessibleName(QStringLiteral("Toolbar items"));
    m_shown->setDragDropMode(QAbstractItemView::InternalMove);
    m_available = new QListWidget(this);
    m_available->setAccessibleName(QStringLiteral("Available items"));

    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_up = new QPushButton(QStringLiteral("Move Up"), this);
    m_down = new QPushButton(QStringLiteral("Move Down"), this);
    auto* defaults = new QPushButton(QStringLiteral("Use Default Set"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Done"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Shown in the toolbar:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Items you can add:"), this), 0, 2);
    grid->addWidget(m_shown, 1, 0);
    auto* middle = new QVBoxLayout;
    for (auto* button : {m_add, m_remove, m_up, m_down})
        middle->addWidget(button);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_available, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(defaults);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    connect(m_add, &QPushButton::clicked, this, &ToolbarCustomizationDialog::addSelected);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &ToolbarCustomizationDialog::addSelected);
    connect(m_remove, &QPushButton::clicked, this, &ToolbarCustomizationDialog::removeSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(defaults, &QPushButton::clicked, this, &ToolbarCustomizationDialog::restoreDefaults);
    // The Close button has the reject role. It is joined to accept because the edits have already
    // been reported and there is nothing to cancel.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    // Only a move within the model arrives here. addSelected, removeSelected and moveSelected
    // insert and take rows, which emits other signals, so they call changed() themselves; fill()
    // does not set it off either.
    connect(m_shown->model(), &QAbstractItemModel::rowsMoved, this, &ToolbarCustomizationDialog::changed);
    connect(m_shown, &QListWidget::currentRowChanged, this, &ToolbarCustomizationDialog::updateButtons);
    connect(m_available, &QListWidget::currentRowChanged, this, &ToolbarCustomizationDialog::updateButtons);

    // Comes last because fill() ends in updateButtons(), which needs both lists and all four
    // buttons. It emits no layoutChanged, so opening the dialog reports nothing.
    fill(current);
}

QString ToolbarCustomizationDialog::label(const QString& identifier) const
{
    // A labelForItem function, when set, takes precedence over the palette's own label.
    return labelForItem ? labelForItem(identifier) : MainToolbarItems::paletteLabel(identifier);
}

QStringList ToolbarCustomizationDialog::currentItems() const
{
    QStringList items;
    for (int row = 0; row < m_shown->count(); ++row)
        items.append(m_shown->item(row)->data(identifierRole).toString());
    return items;
}

// Rebuilds both lists from the given identifiers and loses the selection in each; callers that
// want it back must restore it.
void ToolbarCustomizationDialog::fill(const QStringList& shown)
{
    m_shown->clear();
    for (const auto& identifier : shown)
        m_shown->addItem(makeItem(identifier, label(identifier)));
    m_available->clear();
    QStringList offered;
    for (const auto& identifier : m_allowedItems) {
        if (offered.contains(identifier))
            continue;
        // A repeatable item stays on offer while it is shown. With A, B, S and S allowed, S
        // repeatable, and A and S shown, the second list offers B and S, S once.
        if (!MainToolbarItems::isRepeatable(identifier) && shown.contains(identifier))
            continue;
        offered.append(identifier);
        m_available->addItem(makeItem(identifier, label(identifier)));
    }
    updateButtons();
}

void ToolbarCustomizationDialog::changed()
{
    const auto items = currentItems();
    // Both rows are read before fill() clears the lists.
    const int shownRow = m_shown->currentRow();
    const int availableRow = m_available->currentRow();
    fill(items);
    m_shown->setCurrentRow(qMin(shownRow, m_shown->count() - 1));
    // Adding the last of four available items leaves three, so row 3 becomes qMin(3, 2) = 2. An
    // empty list gives -1, which means no selection.
    m_available->setCurrentRow(qMin(availableRow, m_available->count() - 1));
    Q_EMIT layoutChanged(items);
}

void ToolbarCustomizationDialog::updateButtons()
{
    // The row is -1 without a selection, which disables Remove and both moves. With three rows,
    // row 0 disables Move Up and row 2 disables Move Down, since 2 + 1 is not below 3.
    const int row = m_shown->currentRow();
    m_add->setEnabled(m_available->currentItem() != nullptr);
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_shown->count());
}

void ToolbarCustomizationDialog::addSelected()
{
    const auto* chosen = m_available->currentItem();
    if (!chosen)
        return;
    const auto identifier = chosen->data(identifierRole).toString();
    // The new item goes below the selected one, or at the end without a selection. It is then
    // selected itself, so items added one after another keep their order.
    const int row = m_shown->currentRow() >= 0 ? m_shown->currentRow() + 1 : m_shown->count();
    m_shown->insertItem(row, makeItem(identifier, label(identifier)));
    m_shown->setCurrentRow(row);
    changed();
}

void ToolbarCustomizationDialog::removeSelected()
{
    const int row = m_shown->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_shown->takeItem(row);
    changed();
}

void ToolbarCustomizationDialog::moveSelected(int offset)
{
    const int row = m_shown->currentRow();
    const int target = row + offset;
    // Checked before the item is taken out, so a move past either end changes nothing.
    if (row < 0 || target < 0 || target >= m_shown->count())
        return;
    auto* item = m_shown->takeItem(row);
    // The target needs no correction after the removal: moving A down in A, B, C leaves B, C, and
    // inserting at 1 gives B, A, C.
    m_shown->insertItem(target, item);
    m_shown->setCurrentRow(target);
    changed();
}

void ToolbarCustomizationDialog::restoreDefaults()
{
    fill(m_defaultItems);
    // fill() emits nothing, so the signal is sent here.
    Q_EMIT layoutChanged(m_defaultItems);
}

} // namespace Pallesk
