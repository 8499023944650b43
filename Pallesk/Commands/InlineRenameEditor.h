#pragma once

#include <QAbstractItemView>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Pallesk {

// The name field of an inline rename: a line edit laid over one cell of a file view, holding the name the
// row shows, with part of it selected. Return and Tab commit, as does the focus leaving the field; Escape
// puts the old name back and ends without a change. Return and Escape give the focus back to the view.
// Main thread only; one edit at a time.
class InlineRenameEditor : public QObject {
    Q_OBJECT
public:
    enum class Movement { returnKey, tabKey, cancel, other };

    struct Ending {
        QModelIndex index;
        QString text;
        Movement movement = Movement::other;
    };
    using Completion = std::function<void(const Ending&)>;

    explicit InlineRenameEditor(QObject* parent = nullptr);
    ~InlineRenameEditor() override;

    // Starts editing over area of the viewport (the cell when area is empty); false (and nothing shown) when
    // the view is not in a visible window.
    bool begin(QAbstractItemView* view, const QModelIndex& index, const QString& name,
               qsizetype selectionLength, const QRect& area, Completion completion);
    [[nodiscard]] bool isEditing() const { return m_field != nullptr; }
    [[nodiscard]] QLineEdit* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end(Movement movement);

    QPointer<QAbstractItemView> m_view;
    QPointer<QLineEdit> m_field;
    QPersistentModelIndex m_index;
    QString m_oldName;
    Completion m_completion;
};

} // namespace Pallesk
