#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// Titles of a listing's date column and optional status column (absent: no status column).
struct ListColumnTitles {
    QString date;
    std::optional<QString> status;

    // "Date Modified", no status column.
    [[nodiscard]] static ListColumnTitles standard()
    {
        return {QStringLiteral("Date Modified"), std::nullopt};
    }

    friend bool operator==(const ListColumnTitles&, const ListColumnTitles&) = default;
};

} // namespace Pallesk
