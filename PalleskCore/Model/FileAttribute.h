#pragma once

#include <QString>

namespace Pallesk {

// One extra inspector row.
struct FileAttribute {
    QString name;
    QString value;

    friend bool operator==(const FileAttribute&, const FileAttribute&) = default;
};

} // namespace Pallesk
