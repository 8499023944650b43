#pragma once

#include "DateTexts.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPalette>
#include <QString>

#include <optional>

namespace Pallesk {

// The words in which windows and notifications describe transfer jobs. The job's own texts are members of
// TransferJob (defined in TransferJobTexts.cpp); these are the formatters they share. Every text follows the
// default locale (QLocale()) for its numbers, dates and times.

// The colour a status symbol is drawn in: the palette's secondary text, its accent, or the system's green or
// red.
enum class StatusTint { secondaryLabel, controlAccent, green, red };

struct TransferStatusSymbol {
    QString name;
    StatusTint tint = StatusTint::secondaryLabel;

    friend bool operator==(const TransferStatusSymbol&, const TransferStatusSymbol&) = default;
};

// The colour of a tint in palette: its secondary text colour, its accent (highlight), or the system colour
// table's green or red.
[[nodiscard]] QColor statusTintColor(StatusTint tint, const QPalette& palette);

// A speed in bytes per second as "1.5 MB/s": truncated toward zero to whole bytes, then the byte-count text.
[[nodiscard]] QString formatBytesPerSecond(double bytesPerSecond);

namespace JobTextFormats {

// A start date as people read it: "Today at 2:00 AM", "Tomorrow at 9:30 PM", else the medium date and the
// short time ("Jan 5, 2026 at 2:00 AM"), in local time; today and tomorrow count from now.
[[nodiscard]] QString startDate(const QDateTime& date, const QDateTime& now);

// A duration in at most two adjacent units of hours, minutes and seconds, abbreviated and truncated: "1h 2m",
// "2m 5s", "1h", "0s". None for a negative or not-a-number duration.
[[nodiscard]] std::optional<QString> duration(double seconds);

// A remaining time in one unit, rounded, with the approximation phrase: "About 5 minutes", "About 1 hour",
// "About 3 days". None for a negative or not-a-number value.
[[nodiscard]] std::optional<QString> remainingTime(double seconds);

} // namespace JobTextFormats

} // namespace Pallesk
