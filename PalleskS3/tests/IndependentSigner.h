#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace Pallesk::Testing {

// Runs an independent signer over rows of requests and answers one object per row: botocore (Debian's
// python3-botocore) or @smithy/signature-v4 (npm, in TestSupport/servers).
[[nodiscard]] QJsonArray independentlySigned(const QJsonArray& rows);
[[nodiscard]] QJsonArray smithySigned(const QJsonArray& rows);
// The contents of a JSON file under the tests' data folder.
[[nodiscard]] QJsonObject testDataObject(const QString& name);

} // namespace Pallesk::Testing
