/*
 * Carries a clean-up from the estimate through the user's choice to the prunes and their outcome.
 * Both measure() and clean() hand a worker its own copy of the engine and take the answer in a
 * callback that does nothing once the model is gone. What the view sees changes through setters
 * that compare first, so an observer hears only real changes. The selection is read from the
 * defaults when an estimate arrives and written back when a clean starts.
 */
#include "DockerCleanUpModel.h"

#include "ByteCountFormatter.h"
#include "Error.h"
#include "Jobs.h"

#include <QPointer>

namespace Pallesk {

namespace {

// Clamps at the limits of qint64 instead of wrapping. A sum overflows only when both operands have
// the same sign, so the sign of b tells which limit was passed: the maximum plus 1 stays the
// maximum.
qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

DockerCleanUpModel::DockerCleanUpModel(DockerCleanUp cleanUp, std::function<void()> onCleanedUp,
                                       Defaults& defaults, QObject* parent)
    : QObject(parent), m_cleanUp(std::move(cleanUp)), m_onCleanedUp(std::move(onCleanedUp)),
      m_defaults(defaults)
{}

void DockerCleanUpModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    emit phaseChanged();
}

void DockerCleanUpModel::setSelectedTargets(QSet<Target> targets)
{
    if (targets == m_selectedTargets)
        return;
    m_selectedTargets = std::move(targets);
    emit selectedTargetsChanged();
}

void DockerCleanUpModel::setSelected(Target target, bool isOn)
{
    // Works on a copy so that setSelectedTargets() can still compare with the old set; switching
    // on a target that is already on emits nothing.
    auto targets = m_selectedTargets;
    if (isOn)
        targets.insert(target);
    else
        targets.remove(target);
    setSelectedTargets(std::move(targets));
}

void DockerCleanUpModel::measure()
{
    QPointer<DockerCleanUpModel> self(this);
    Jobs::run(
        this, [cleanUp = m_cleanUp] { return cleanUp.estimate(); },
        [self](JobResult<DockerCleanUp::Estimates>& result) {
            if (!self)
                return;
            if (!result.hasValue()) {
                self->setPhase(Failed{errorDescription(result.error())});
                return;
            }
            const auto estimates = result.get();
            if (estimates != self->m_estimates) {
                self->m_estimates = estimates;
                emit self->estimatesChanged();
            }
            QSet<Target> selected;
            for (const auto target : self->loadSelection()) {
                if (estimates.value(target).itemCount >= 1)
                    selected.insert(target);
            }
            // The selection goes in before the phase, so the switches and the summary are right by
            // the time choosing is announced.
            self->setSelectedTargets(std::move(selected));
            self->setPhase(Choosing{});
        });
}

void DockerCleanUpModel::clean()
{
    const auto targets = m_selectedTargets;
    // Stored before the prunes start, so the choice is kept even when they fail.
    saveSelection(targets);
    setPhase(Cleaning{});
    QPointer<DockerCleanUpModel> self(this);
    // The prunes run to their end even when the sheet went away; the callback still announces the change.
    Jobs::runOnThread(
        this, [cleanUp = m_cleanUp, targets] { return cleanUp.clean(targets); },
        [self](JobResult<qint64>& result) {
            if (!self)
                return;
            if (result.hasValue()) {
                self->setPhase(Done{result.get()});
            } else {
                const auto error = result.error();
                // Prefers the error's recovery suggestion and falls back to its description, while
                // measure() shows the description alone.
                self->setPhase(Failed{errorRecoverySuggestion(error).value_or(errorDescription(error))});
            }
            if (self->m_onCleanedUp)
                self->m_onCleanedUp();
        });
}

QString DockerCleanUpModel::selectionSummary() const
{
    qint64 total = 0;
    for (const auto target : m_selectedTargets)
        total = saturatingSum(total, m_estimates.value(target).sizeInBytes);
    if (total >= 1)
        return QStringLiteral("Frees up to ") + ByteCountFormatter::string(total);
    return m_selectedTargets.isEmpty() ? QStringLiteral("Nothing selected")
                                       : QStringLiteral("Frees little space");
}

QSet<DockerCleanUpModel::Target> DockerCleanUpModel::loadSelection() const
{
    const auto stored = m_defaults.stringList(storedTargetsKey);
    if (!stored)
        return {Target::stoppedContainers, Target::buildCache};
    QSet<Target> targets;
    for (const auto& name : *stored) {
        // A stored name that matches no target is skipped.
        if (const auto target = DockerCleanUp::targetNamed(name))
            targets.insert(*target);
    }
    return targets;
}

void DockerCleanUpModel::saveSelection(const QSet<Target>& targets)
{
    QStringList names;
    // Walks allCases rather than the set, because a QSet has no defined order and the stored list
    // would otherwise vary.
    for (const auto target : DockerCleanUp::allCases) {
        if (targets.contains(target))
            names.append(DockerCleanUp::name(target));
    }
    m_defaults.setStringList(storedTargetsKey, names);
}

} // namespace Pallesk
