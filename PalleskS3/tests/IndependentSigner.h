#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace Pallesk::Testing {

// Runs the independent signer script over rows of requests and answers one object per row.
[[nodiscard]] QJsonArray independentlySigned(const QJsonArray& rows);
// The contents of a JSON file under the tests' data folder.
[[nodiscard]] QJsonObject testDataObject(const QString& name);

} // namespace Pallesk::Testing
