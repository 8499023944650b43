#pragma once

#include <QLocale>
#include <QString>

namespace Pallesk::JobTextFormats {

// The locale's medium date: its long date without the weekday and with the month's short name ("Jan 5,
// 2026", "5. Jan. 2026"); the short date where the long one spells no month name.
[[nodiscard]] QString mediumDateFormat(const QLocale& locale);

} // namespace Pallesk::JobTextFormats
