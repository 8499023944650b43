#pragma once

#include <QString>
#include <QUndoCommand>

namespace Pallesk {

// An undo-stack entry for a file operation that has already happened when it is pushed: the push does not
// run the operation again. Later redos run redoOperation(), undos undoOperation(); both only start work.
class FileUndoCommand : public QUndoCommand {
public:
    explicit FileUndoCommand(const QString& actionName) { setText(actionName); }

    void undo() final { undoOperation(); }
    void redo() final
    {
        if (!m_pushed) {
            m_pushed = true;
            return;
        }
        redoOperation();
    }

protected:
    virtual void undoOperation() = 0;
    virtual void redoOperation() = 0;

private:
    bool m_pushed = false;
};

} // namespace Pallesk
