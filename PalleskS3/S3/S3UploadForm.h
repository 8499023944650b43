#pragma once

#include "S3FormField.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

namespace Pallesk {

// A signed browser POST form for one folder of a bucket: where to post, the key prefix every upload gets, the
// signed fields in posting order, and the end of the policy's validity.
struct S3UploadForm {
    QUrl actionURL;
    QString keyPrefix;
    QList<S3FormField> fields;
    QDateTime expiresAt;

    friend bool operator==(const S3UploadForm&, const S3UploadForm&) = default;
};

} // namespace Pallesk
