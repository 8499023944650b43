#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace Pallesk {

class GitConflictsModel;

// The conflicts sheet over its model: the operation's title and explanation, the files with their state
// (a green check and how each was resolved), Use Yours, Use Incoming, Open and Mark as Resolved for the
// selection (also in the rows' context menu; a double-click opens), the count left, the red failure, and
// Abort (after a confirmation; none for changes set aside), Close (Escape) and the finishing button
// (Return, once nothing is left). Close calls onClose; the host closes the sheet.
class GitConflictsView : public QDialog {
    Q_OBJECT
public:
    using OpenFiles = std::function<void(const QStringList& paths)>;

    GitConflictsView(GitConflictsModel* model, std::function<void()> onClose, OpenFiles openFiles,
                     QWidget* parent = nullptr);

    [[nodiscard]] GitConflictsModel* model() const { return m_model; }
    [[nodiscard]] QTreeWidget* fileTable() const { return m_files; }
    [[nodiscard]] QPushButton* button(const QString& title) const;
    [[nodiscard]] QLabel* leftLabel() const { return m_left; }
    [[nodiscard]] QLabel* failureLabel() const { return m_failure; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showModel();
    void fitHeightToContent();
    void fillRows();
    void openSelection();
    void confirmAbort();

    GitConflictsModel* m_model;
    std::function<void()> m_onClose;
    OpenFiles m_openFiles;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QTreeWidget* m_files = nullptr;
    QPushButton* m_useYours = nullptr;
    QPushButton* m_useIncoming = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_markResolved = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_left = nullptr;
    QLabel* m_failure = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_abort = nullptr;
    QPushButton* m_finish = nullptr;
    bool m_isShowing = false;
};

} // namespace Pallesk
