#pragma once

#include <QtGlobal>

#include <compare>

namespace Pallesk {

// The instant of a log line's stamp in exact integer form: whole seconds since 1970-01-01 00:00:00 UTC and
// the fraction in nanoseconds (0 to 999,999,999). Ordered by seconds, then nanoseconds.
struct LogTimestamp {
    qint64 seconds = 0;
    int nanoseconds = 0;

    friend auto operator<=>(const LogTimestamp&, const LogTimestamp&) = default;
    friend bool operator==(const LogTimestamp&, const LogTimestamp&) = default;
};

} // namespace Pallesk
