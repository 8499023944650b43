#include "DockerCleanUp.h"

namespace Pallesk {

DockerCleanUp::Estimates DockerCleanUp::estimate() const { return estimate(DockerSystemUsage{}); }
qint64 DockerCleanUp::clean(const QSet<Target>&) const { return 0; }

DockerCleanUp::Estimates DockerCleanUp::estimate(const DockerSystemUsage&)
{
    Estimates estimates;
    for (const auto target : allCases)
        estimates.insert(target, {});
    return estimates;
}

QString DockerCleanUp::prunePath(Target, const QString&) { return {}; }
QString DockerCleanUp::name(Target) { return {}; }
std::optional<DockerCleanUp::Target> DockerCleanUp::targetNamed(const QString&) { return std::nullopt; }

} // namespace Pallesk
