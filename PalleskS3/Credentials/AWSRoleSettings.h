#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The parameters of one STS AssumeRole call.
struct AWSRoleSettings {
    QString roleARN;
    QString sessionName;
    std::optional<QString> externalID;
    std::optional<qint64> durationInSeconds;
    QString region;

    friend bool operator==(const AWSRoleSettings&, const AWSRoleSettings&) = default;
};

} // namespace Pallesk
