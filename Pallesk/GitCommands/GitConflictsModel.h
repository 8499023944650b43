#pragma once

#include "GitConflictState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

// The conflicts sheet's state: the repository stopped on conflicts, its rows (the files in conflict when
// the sheet opened, in name order, kept while they get resolved), the selection, how each file was resolved,
// whether git runs and the last failure. Each step runs git off the main thread through GitClient, then
// reads the conflict state again (onChange), also after a failure; finishing that stops on new conflicts
// starts the rows over, finishing or aborting calls onFinished. Mark as Resolved reads
// the selected files off the main thread and refuses while one still has conflict markers (a missing file
// counts as clean). Nothing is ever cancelled: a closed sheet's step still ends. Main thread only.
class GitConflictsModel : public QObject {
    Q_OBJECT
public:
    GitConflictsModel(QString repositoryPath, GitConflictState state, std::function<void()> onChange,
                      std::function<void()> onFinished, QObject* parent = nullptr);

    [[nodiscard]] const QString& repositoryPath() const { return m_repositoryPath; }
    [[nodiscard]] const GitConflictState& state() const { return m_state; }
    [[nodiscard]] const QStringList& relativePaths() const { return m_relativePaths; }
    [[nodiscard]] const QSet<QString>& selectedPaths() const { return m_selectedPaths; }
    [[nodiscard]] bool isWorking() const { return m_isWorking; }
    [[nodiscard]] const std::optional<QString>& failureMessage() const { return m_failureMessage; }
    // "Kept yours", "Kept incoming", "Edited"; none while unresolved here.
    [[nodiscard]] std::optional<QString> resolution(const QString& relativePath) const;
    // The selected files that are still in conflict, in the state's order.
    [[nodiscard]] QList<GitConflictedFile> selectedFiles() const;

    // Texts by operation.
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString explanation() const;
    // Empty for changes set aside, which cannot be aborted.
    [[nodiscard]] QString abortTitle() const;
    [[nodiscard]] QString abortMessage() const;
    [[nodiscard]] QString finishTitle() const;
    [[nodiscard]] std::optional<QString> stashFinishNote() const;
    // "1 left", "3 left".
    [[nodiscard]] QString leftText() const;

    void setSelectedPaths(QSet<QString> paths);
    void takeVersion(bool incoming);
    void markResolved();
    void finish();
    void abort();

Q_SIGNALS:
    void changed();

private:
    void perform(const QStringList& paths, const QString& label, std::function<void()> call);
    void reload(std::function<void()> then);
    void fillRows();
    void failWith(const std::exception_ptr& error);

    QString m_repositoryPath;
    GitConflictState m_state;
    std::function<void()> m_onChange;
    std::function<void()> m_onFinished;
    QSet<QString> m_selectedPaths;
    bool m_isWorking = false;
    std::optional<QString> m_failureMessage;
    QHash<QString, QString> m_resolutions;
    QStringList m_relativePaths;
};

} // namespace Pallesk
