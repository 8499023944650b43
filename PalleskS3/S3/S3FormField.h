#pragma once

#include <QString>

namespace Pallesk {

// One field of a browser upload form.
struct S3FormField {
    QString name;
    QString value;

    friend bool operator==(const S3FormField&, const S3FormField&) = default;
};

} // namespace Pallesk
