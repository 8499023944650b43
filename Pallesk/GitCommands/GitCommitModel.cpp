/*
 * Carries a commit from ticked rows to git: edits change the members on the main thread and emit
 * changed(), from which the sheet redraws. commit() copies what the job needs, moves the phase
 * from editing to committing and, on success, either reports at once or goes on to pushing. Only a
 * failed commit returns the phase to editing; after a success it stays where it is, so canCommit()
 * refuses a second run.
 */
#include "GitCommitModel.h"

#include "Defaults.h"
#include "Error.h"
#include "GitClient.h"
#include "GitCommandError.h"
#include "Jobs.h"

namespace Pallesk {

// The setting is read through the parameter, since m_defaults is declared after
// m_pushesAfterCommitting and is not yet bound at that point.
GitCommitModel::GitCommitModel(GitStatus status, QSet<QString> selectedPaths, Defaults& defaults,
                               Committed onCommitted, QObject* parent)
    : QObject(parent), m_status(std::move(status)), m_selectedPaths(std::move(selectedPaths)),
      m_pushesAfterCommitting(defaults.boolean(pushesAfterCommittingKey).value_or(false)),
      m_defaults(defaults), m_onCommitted(std::move(onCommitted))
{}

bool GitCommitModel::canCommit() const
{
    return m_phase == Phase::editing && !m_selectedPaths.isEmpty() && !m_message.trimmed().isEmpty();
}

bool GitCommitModel::isAllSelected() const
{
    // Compares counts, not paths, which holds as long as each selected path names a change in the
    // status. With no changes at all, 0 equals 0 and the answer is true.
    return m_selectedPaths.size() == m_status.changes.size();
}

QString GitCommitModel::countText() const
{
    return QString::number(m_selectedPaths.size()) + QStringLiteral(" of ") +
           QString::number(m_status.changes.size()) + QStringLiteral(" changes");
}

void GitCommitModel::setSelected(bool selected, const QString& relativePath)
{
    const bool had = m_selectedPaths.contains(relativePath);
    if (had == selected)
        return;
    if (selected)
        m_selectedPaths.insert(relativePath);
    else
        m_selectedPaths.remove(relativePath);
    Q_EMIT changed();
}

void GitCommitModel::toggleAllSelection()
{
    QSet<QString> next;
    if (!isAllSelected()) {
        for (const auto& change : m_status.changes)
            next.insert(change.relativePath);
    }
    if (next == m_selectedPaths)
        return;
    m_selectedPaths = std::move(next);
    Q_EMIT changed();
}

void GitCommitModel::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT changed();
}

void GitCommitModel::setPushesAfterCommitting(bool pushes)
{
    m_defaults.setBoolean(pushesAfterCommittingKey, pushes);
    if (pushes == m_pushesAfterCommitting)
        return;
    m_pushesAfterCommitting = pushes;
    Q_EMIT changed();
}

void GitCommitModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT changed();
}

void GitCommitModel::commit()
{
    if (!canCommit())
        return;
    QList<GitChange> selected;
    // Walks the changes rather than the set, which has no order, so git gets them in the status's
    // order and as whole records, a rename's old path included.
    for (const auto& change : m_status.changes) {
        if (m_selectedPaths.contains(change.relativePath))
            selected.append(change);
    }
    const bool everything = isAllSelected();
    const QString message = m_message.trimmed();
    const QString repository = m_status.repositoryPath;
    m_failureMessage.reset();
    setPhase(Phase::committing);
    Q_EMIT changed();
    Jobs::run(
        this,
        [selected, everything, message, repository] {
            GitClient::commit(selected, everything, message, repository);
        },
        [this](JobResult<void>& result) {
            if (!result.hasValue()) {
                const auto error = result.error();
                // Rethrown to tell the types apart: a GitCommandError's message() holds git's
                // words, while its description() is only the title.
                try {
                    std::rethrow_exception(error);
                } catch (const GitCommandError& gitError) {
                    m_failureMessage = gitError.message();
                } catch (...) {
                    m_failureMessage = errorDescription(error);
                }
                m_phase = Phase::editing;
                Q_EMIT changed();
                return;
            }
            // Read when the commit ends, not when it began; the sheet hides the check box in
            // between.
            if (!m_pushesAfterCommitting) {
                if (m_onCommitted)
                    m_onCommitted(nullptr);
                return;
            }
            setPhase(Phase::pushing);
            Jobs::run(
                this, [status = m_status] { GitClient::push(status); },
                [this](JobResult<void>& pushed) {
                    if (m_onCommitted)
                        m_onCommitted(pushed.hasValue() ? nullptr : pushed.error());
                });
        });
}

} // namespace Pallesk
