/*
 * Estimates what a clean-up of the Docker engine would free, and carries it out. An estimate
 * filters each list of one disk-usage answer and sums the sizes of the items that pass; clean()
 * turns each chosen target into a prune path and sends it. The filters in estimate() and the paths
 * in prunePath() describe the same items in two ways, so a change to one needs a matching change
 * to the other. The target names convert to text and back for storage.
 */
#include "DockerCleanUp.h"

#include "CancellationToken.h"

#include <QRegularExpression>

#include <limits>

namespace Pallesk {
namespace {

// a + b, held at the 64-bit limits instead of wrapping.
qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed: the maximum plus 1 stays at the maximum.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingDifference(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    // Subtracting a negative b moves upwards, so here the limits are the other way round.
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Counts the records that pass the counts predicate and sums bytes over just those. A list the
// engine left out gives an estimate of zero items and zero bytes.
template <class Record, class Counts, class Bytes>
DockerCleanUp::Estimate estimateOf(const std::optional<QList<Record>>& records, Counts counts, Bytes bytes)
{
    DockerCleanUp::Estimate estimate;
    for (const auto& record : records.value_or(QList<Record>())) {
        if (!counts(record))
            continue;
        ++estimate.itemCount;
        estimate.sizeInBytes = saturatingSum(estimate.sizeInBytes, bytes(record));
    }
    return estimate;
}

// Whether an "X.Y" API version is at least major.minor; an unreadable one counts as the newest.
bool isAtLeast(const QString& version, int major, int minor)
{
    // At most four digits per part, so toInt() can't overflow.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,4})\\.(\\d{1,4})$"));
    const auto match = shape.match(version);
    if (!match.hasMatch())
        return true;
    // Compares numbers, not text: 1.9 is (1, 9) and older than (1, 42), though as text "1.9" would
    // sort after "1.42".
    return std::pair{match.captured(1).toInt(), match.captured(2).toInt()} >= std::pair{major, minor};
}

} // namespace

DockerCleanUp::Estimates DockerCleanUp::estimate() const
{
    return estimate(m_engine.systemUsage());
}

qint64 DockerCleanUp::clean(const QSet<Target>& targets) const
{
    qint64 total = 0;
    // Walks allCases because a QSet has no fixed order. If a prune throws, the total of the
    // earlier ones is lost to the caller, though their space is already freed.
    for (const auto target : allCases) {
        if (!targets.contains(target))
            continue;
        // A prune that went out is not interrupted; a cancelled job sends no further one.
        checkCancelled();
        total = saturatingSum(total, m_engine.prune(prunePath(target, m_engine.apiVersion())));
    }
    return total;
}

DockerCleanUp::Estimates DockerCleanUp::estimate(const DockerSystemUsage& usage)
{
    Estimates estimates;
    estimates.insert(Target::stoppedContainers, estimateOf(
                                                    usage.containers,
                                                    [](const DockerContainer& container) {
                                                        // Any other state counts as stopped, such as
                                                        // "exited" or "created".
                                                        return container.state != u"running" &&
                                                               container.state != u"paused" &&
                                                               container.state != u"restarting";
                                                    },
                                                    [](const DockerContainer& container) {
                                                        return container.writableLayerSizeInBytes.value_or(0);
                                                    }));
    estimates.insert(Target::unusedImages,
                     estimateOf(
                         usage.images, [](const DockerImage& image) { return image.containerCount == 0; },
                         [](const DockerImage& image) {
                             // Layers shared with other images stay on disk, so only the rest
                             // counts: 500 bytes with 200 shared gives 300. A negative shared
                             // size, Docker's mark for not calculated, counts as 0; subtracting -1
                             // would add a byte.
                             const qint64 unshared = saturatingDifference(
                                 image.sizeInBytes, std::max<qint64>(image.sharedSizeInBytes, 0));
                             return std::max<qint64>(unshared, 0);
                         }));
    estimates.insert(Target::unusedVolumes,
                     estimateOf(
                         usage.volumes,
                         [](const DockerVolume& volume) {
                             // A volume without usage data counts as unused and adds 0 bytes, so
                             // the item count can rise while the size does not.
                             return !volume.usageData || volume.usageData->referenceCount < 1;
                         },
                         [](const DockerVolume& volume) {
                             return volume.usageData ? std::max<qint64>(volume.usageData->sizeInBytes, 0) : 0;
                         }));
    estimates.insert(Target::buildCache,
                     estimateOf(
                         usage.buildCache,
                         [](const DockerBuildCacheRecord& record) { return !record.isInUse; },
                         [](const DockerBuildCacheRecord& record) { return record.sizeInBytes; }));
    return estimates;
}

QString DockerCleanUp::prunePath(Target target, const QString& apiVersion)
{
    switch (target) {
    case Target::stoppedContainers:
        return QStringLiteral("/containers/prune");
    case Target::unusedImages:
        // By default Docker prunes only untagged images. With dangling=false it takes each image
        // that no container uses, which is what the estimate counts.
        return QStringLiteral("/images/prune?") +
               DockerEngine::filtersQuery({{QStringLiteral("dangling"), {QStringLiteral("false")}}});
    case Target::unusedVolumes:
        // An unreadable version counts as the newest and so gets the filter.
        if (!isAtLeast(apiVersion, 1, 42))
            return QStringLiteral("/volumes/prune");
        return QStringLiteral("/volumes/prune?") +
               DockerEngine::filtersQuery({{QStringLiteral("all"), {QStringLiteral("true")}}});
    case Target::buildCache:
        return QStringLiteral("/build/prune?all=true");
    }
    // The cases above return for each target; a new one needs its own case here and in name(), and
    // a place in allCases.
    Q_UNREACHABLE();
}

QString DockerCleanUp::name(Target target)
{
    switch (target) {
    case Target::stoppedContainers:
        return QStringLiteral("stoppedContainers");
    case Target::unusedImages:
        return QStringLiteral("unusedImages");
    case Target::unusedVolumes:
        return QStringLiteral("unusedVolumes");
    case Target::buildCache:
        return QStringLiteral("buildCache");
    }
    Q_UNREACHABLE();
}

// Searches through name(), so both directions stay in step. The match is exact, including upper
// and lower case.
std::optional<DockerCleanUp::Target> DockerCleanUp::targetNamed(const QString& text)
{
    for (const auto target : allCases)
        if (name(target) == text)
            return target;
    return std::nullopt;
}

} // namespace Pallesk
