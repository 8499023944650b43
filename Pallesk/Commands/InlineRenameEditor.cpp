/*
 * Places a line edit over a cell of a file view and reports once how the edit ended. begin()
 * stores the cell, the old name and the completion, then shows the field. Key presses caught by
 * the event filter and the field's editingFinished signal all lead to end(), which takes the field
 * down and calls the completion.
 */
#include "InlineRenameEditor.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace Pallesk {

InlineRenameEditor::InlineRenameEditor(QObject* parent) : QObject(parent) {}

InlineRenameEditor::~InlineRenameEditor()
{
    if (m_field)
        m_field->deleteLater();
}

bool InlineRenameEditor::begin(QAbstractItemView* view, const QModelIndex& index, const QString& name,
                               qsizetype selectionLength, const QRect& area, Completion completion)
{
    if (isEditing() || !view || !index.isValid() || !view->window()->isVisible())
        return false;
    view->scrollTo(index);
    m_view = view;
    // Kept as a persistent index, so it follows its row when the model changes during the edit, or
    // turns invalid if the row is removed.
    m_index = index;
    m_oldName = name;
    m_completion = std::move(completion);

    auto* field = new QLineEdit(view->viewport());
    field->setFrame(true);
    field->setText(name);
    field->setGeometry(area.isEmpty() ? view->visualRect(index) : area);
    field->installEventFilter(this);
    m_field = field;
    connect(field, &QLineEdit::editingFinished, this, [this] { end(Movement::other); });
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->setSelection(0, int(selectionLength));
    return true;
}

bool InlineRenameEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a field being destroyed still sends events, and is then no field to compare with.
    if (event->type() == QEvent::KeyPress && watched == m_field) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            // The old name goes in before end() reads the field, so the completion receives it
            // along with the cancel movement.
            m_field->setText(m_oldName);
            end(Movement::cancel);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            end(Movement::returnKey);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            end(Movement::tabKey);
            // The key is not swallowed and goes on to the field, which still exists because end()
            // only schedules its deletion.
            return false;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void InlineRenameEditor::end(Movement movement)
{
    if (!m_field)
        return;
    QPointer<QLineEdit> field = m_field;
    // Cleared before anything else: moving the focus or hiding the field can signal
    // editingFinished, and a nested end() must find no field and return.
    m_field = nullptr;
    field->removeEventFilter(this);
    field->disconnect(this);
    const Ending ending{m_index, field->text(), movement};
    if (m_view && (movement == Movement::returnKey || movement == Movement::cancel))
        m_view->setFocus(Qt::OtherFocusReason);
    field->hide();
    field->deleteLater();
    // Moved into a local first, so the completion can call begin() and store a new one without
    // replacing the function that is running.
    if (auto completion = std::move(m_completion))
        completion(ending);
}

} // namespace Pallesk
