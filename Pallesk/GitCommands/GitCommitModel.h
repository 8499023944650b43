#pragma once

#include "GitStatus.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace Pallesk {

class Defaults;

// The commit sheet's state over the status the pane held when it opened the sheet (never read again): the
// ticked changes, the message, whether a push follows, where the work stands and the last failure. commit()
// stages and commits the ticked changes off the main thread (the repository's hooks run, as the user asked
// for the commit), then pushes when asked; onCommitted gets nothing, or the push's error when the commit
// stood and the push failed. A failed commit stays in the sheet as failureMessage. Main thread only.
class GitCommitModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { editing, committing, pushing };
    using Committed = std::function<void(std::exception_ptr pushError)>;

    static inline const QString pushesAfterCommittingKey = QStringLiteral("GitPushesAfterCommitting");

    GitCommitModel(GitStatus status, QSet<QString> selectedPaths, Defaults& defaults, Committed onCommitted,
                   QObject* parent = nullptr);

    [[nodiscard]] const GitStatus& status() const { return m_status; }
    [[nodiscard]] const QSet<QString>& selectedPaths() const { return m_selectedPaths; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] bool pushesAfterCommitting() const { return m_pushesAfterCommitting; }
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const std::optional<QString>& failureMessage() const { return m_failureMessage; }

    // Editing, something ticked, and a message that is not only white space.
    [[nodiscard]] bool canCommit() const;
    [[nodiscard]] bool isAllSelected() const;
    // "2 of 3 changes".
    [[nodiscard]] QString countText() const;

    void setSelected(bool selected, const QString& relativePath);
    // Everything ticked clears the ticks, else ticks every change.
    void toggleAllSelection();
    void setMessage(const QString& message);
    // Written to the setting at every assignment, so it outlives a cancelled sheet.
    void setPushesAfterCommitting(bool pushes);
    void commit();

Q_SIGNALS:
    void changed();

private:
    void setPhase(Phase phase);

    GitStatus m_status;
    QSet<QString> m_selectedPaths;
    QString m_message;
    bool m_pushesAfterCommitting = false;
    Phase m_phase = Phase::editing;
    std::optional<QString> m_failureMessage;
    Defaults& m_defaults;
    Committed m_onCommitted;
};

} // namespace Pallesk
