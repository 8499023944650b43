#pragma once

#include "Defaults.h"
#include "DockerCleanUp.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <variant>

namespace Pallesk {

// The state of the clean-up sheet: it measures what each target would free, lets the user choose targets,
// prunes the chosen ones and keeps the bytes freed or the failure. The choice is kept under
// "DockerCleanUpTargets" (the targets' names in row order; stopped containers and build cache when the key
// is absent). The engine's work runs on a worker; its answer comes back queued. Each observed field signals
// only when its value changes. Main thread only.
class DockerCleanUpModel : public QObject {
    Q_OBJECT
public:
    using Target = DockerCleanUp::Target;
    static inline const QString storedTargetsKey = QStringLiteral("DockerCleanUpTargets");

    struct Measuring {
        friend bool operator==(const Measuring&, const Measuring&) = default;
    };
    struct Choosing {
        friend bool operator==(const Choosing&, const Choosing&) = default;
    };
    struct Cleaning {
        friend bool operator==(const Cleaning&, const Cleaning&) = default;
    };
    struct Done {
        qint64 reclaimedBytes = 0;
        friend bool operator==(const Done&, const Done&) = default;
    };
    struct Failed {
        QString message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    using Phase = std::variant<Measuring, Choosing, Cleaning, Done, Failed>;

    // onCleanedUp runs once after every clean, failed or not, once the phase is set.
    DockerCleanUpModel(DockerCleanUp cleanUp, std::function<void()> onCleanedUp,
                       Defaults& defaults = Defaults::standard(), QObject* parent = nullptr);

    [[nodiscard]] const Phase& phase() const { return m_phase; }
    [[nodiscard]] const DockerCleanUp::Estimates& estimates() const { return m_estimates; }
    [[nodiscard]] const QSet<Target>& selectedTargets() const { return m_selectedTargets; }
    void setSelected(Target target, bool isOn);

    // Fetches the estimate; then choosing, with the stored targets that have something to remove switched on,
    // or failed with the error's description.
    void measure();
    // Stores the selection, moves to cleaning and prunes the selected targets.
    void clean();

    // "Frees up to" and the bytes of the selected estimates; "Frees little space"; "Nothing selected".
    [[nodiscard]] QString selectionSummary() const;
    [[nodiscard]] QSet<Target> loadSelection() const;
    void saveSelection(const QSet<Target>& targets);

signals:
    void phaseChanged();
    void estimatesChanged();
    void selectedTargetsChanged();

private:
    void setPhase(Phase phase);
    void setSelectedTargets(QSet<Target> targets);

    DockerCleanUp m_cleanUp;
    std::function<void()> m_onCleanedUp;
    Defaults& m_defaults;
    Phase m_phase = Measuring{};
    DockerCleanUp::Estimates m_estimates;
    QSet<Target> m_selectedTargets;
};

} // namespace Pallesk
