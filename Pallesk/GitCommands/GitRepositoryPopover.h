#pragma once

#include "GitRepositoryModel.h"

#include <QFrame>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace Pallesk {

// The repository's details over the branch capsule: the top folder (a click shows it), branch (with a copy
// button), upstream and how far ahead or behind, remote (host and path, with "Open on …" for known sites),
// last commit, changes (red with conflicts) and stash, then Commit… (or Resolve Conflicts…), Pull, Push and
// Open in Terminal. A popup: a click outside closes it, and every action closes it before it acts. It runs
// nothing itself. Main thread only.
class GitRepositoryPopover : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> showRepositoryFolder;
        std::function<void()> resolveConflicts;
        std::function<void()> commit;
        std::function<void()> pull;
        std::function<void()> push;
        std::function<void()> openInTerminal;
    };

    GitRepositoryPopover(GitRepositoryModel model, Actions actions, QWidget* parent = nullptr);

    [[nodiscard]] const GitRepositoryModel& model() const { return m_model; }
    // Shows the popover above anchor's top edge (below it where there is no room above).
    void showAt(QWidget* anchor);
    // The value label of a row ("Branch", "Changes"...); null when the row is not shown.
    [[nodiscard]] QLabel* valueOf(const QString& rowLabel) const;
    [[nodiscard]] QPushButton* button(const QString& title) const;

private:
    void addRow(QGridLayout* grid, const QString& label, QWidget* value);
    [[nodiscard]] std::function<void()> closingFirst(std::function<void()> action);

    GitRepositoryModel m_model;
    Actions m_actions;
};

} // namespace Pallesk
