#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace Pallesk {

class GitCommitModel;

// The commit sheet over its model: the branch and repository under a branch tile, the changes as ticked rows
// with their badges (a folder with "/", a rename with "from" and its old path), the message (3 to 8 lines),
// the red failure of the last commit, and "Push after committing", Cancel and Commit (Return). Everything is
// disabled while the commit or push runs. Cancel and Escape call onCancel; the host closes the sheet.
class GitCommitView : public QDialog {
    Q_OBJECT
public:
    GitCommitView(GitCommitModel* model, std::function<void()> onCancel, QWidget* parent = nullptr);

    [[nodiscard]] GitCommitModel* model() const { return m_model; }
    [[nodiscard]] QListWidget* changeList() const { return m_changes; }
    [[nodiscard]] QPlainTextEdit* messageEdit() const { return m_message; }
    [[nodiscard]] QCheckBox* pushCheckBox() const { return m_push; }
    [[nodiscard]] QPushButton* commitButton() const { return m_commit; }
    [[nodiscard]] QPushButton* selectAllButton() const { return m_selectAll; }
    [[nodiscard]] QLabel* failureLabel() const { return m_failure; }

    void reject() override;

protected:
    // Return in the message commits (the default button); Shift-Return starts a new line.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillChanges();
    void showModel();
    void fitMessageHeight();

    GitCommitModel* m_model;
    std::function<void()> m_onCancel;
    QLabel* m_count = nullptr;
    QPushButton* m_selectAll = nullptr;
    QListWidget* m_changes = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_failure = nullptr;
    QCheckBox* m_push = nullptr;
    QLabel* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_commit = nullptr;
    bool m_isShowing = false;
};

} // namespace Pallesk
