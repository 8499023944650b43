#pragma once

#include "DockerEngine.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace Pallesk {

// Measures and removes what the engine keeps but no longer uses: stopped containers, images no container
// uses, unused volumes and build cache no build uses. estimate() sends one disk-usage request; clean() one
// prune per chosen target, in the order of allCases, and adds up the bytes the engine reports as freed. Byte
// sums saturate at the 64-bit limits. A plain value; blocking, any thread but the main.
//
// Errors: DockerError (notRunning, noAnswer, requestFailed with the engine's message) and, for an estimate
// whose answer is not the disk usage, DockerDecodingError. A failing prune ends clean() at once; the
// prunes before it stay done. A cancelled job (CurrentCancellation) sends no further prune and throws
// CancellationError; the prune in flight runs to its end.
class DockerCleanUp {
public:
    enum class Target { stoppedContainers, unusedImages, unusedVolumes, buildCache };
    static constexpr std::array<Target, 4> allCases{Target::stoppedContainers, Target::unusedImages,
                                                    Target::unusedVolumes, Target::buildCache};

    struct Estimate {
        qint64 itemCount = 0;
        qint64 sizeInBytes = 0;

        friend bool operator==(const Estimate&, const Estimate&) = default;
    };
    // Always holds all four targets.
    using Estimates = QMap<Target, Estimate>;

    explicit DockerCleanUp(DockerEngine engine) : m_engine(std::move(engine)) {}

    [[nodiscard]] const DockerEngine& engine() const { return m_engine; }

    [[nodiscard]] Estimates estimate() const;
    // The bytes freed in total; an empty set sends nothing and returns 0.
    qint64 clean(const QSet<Target>& targets) const;

    // What each target would free, from a disk-usage answer (missing lists count as empty).
    [[nodiscard]] static Estimates estimate(const DockerSystemUsage& usage);
    // The prune's path under the API prefix. The volume filter "all" goes only to API 1.42 and later: older
    // engines refuse it and prune every unused volume without it.
    [[nodiscard]] static QString prunePath(Target target, const QString& apiVersion);

    // The stored name of a target ("stoppedContainers" ...) and back; none for an unknown name.
    [[nodiscard]] static QString name(Target target);
    [[nodiscard]] static std::optional<Target> targetNamed(const QString& name);

private:
    DockerEngine m_engine;
};

inline size_t qHash(DockerCleanUp::Target target, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(target), seed);
}

} // namespace Pallesk
