#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Pallesk {

// ISO 8601 date and time as S3 and STS write it: 2024-05-01T12:30:45.123Z (fraction, zone Z or +hhmm), else
// 2024-05-01T12:30:45Z (whole seconds, zone Z or +hh:mm). None for anything else.
[[nodiscard]] std::optional<QDateTime> parseISO8601Date(const QString& text);
// The internet date-time form with or without a fraction and with either offset form, as credential
// processes print it.
[[nodiscard]] std::optional<QDateTime> parseInternetDateTime(const QString& text);
// An HTTP date such as "Wed, 01 May 2024 12:30:45 GMT"; English names only.
[[nodiscard]] std::optional<QDateTime> parseHTTPDate(const QString& text);
// yyyy-MM-ddTHH:mm:ssZ in UTC, whole seconds.
[[nodiscard]] QString internetDateTime(const QDateTime& date);

} // namespace Pallesk
