#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// One archive that an extraction job unpacks: its path in the pane's provider, its listed name and size (0
// when the listing gave none), and the password the user gave for it (none when none was asked). The
// password lives only here, in the planned job, and is dropped when the job's work ends.
struct PlannedArchive {
    QString path;
    QString name;
    qint64 sizeInBytes = 0;
    std::optional<QString> password;

    friend bool operator==(const PlannedArchive&, const PlannedArchive&) = default;
};

} // namespace Pallesk
