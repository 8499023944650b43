#pragma once

#include <QList>
#include <QString>

namespace Pallesk {

// How long a download link or an upload page works: the choices of the Copy Download Link menu and of the
// Request Files form, in the order shown.
namespace LinkLifetimes {

struct Lifetime {
    QString title;
    qint64 seconds;
};

inline constexpr qint64 oneHour = 3600;
inline constexpr qint64 oneDay = 86400;
inline constexpr qint64 sevenDays = 604800;

[[nodiscard]] inline QList<Lifetime> all()
{
    return {{QStringLiteral("For 1 Hour"), oneHour},
            {QStringLiteral("For 1 Day"), oneDay},
            {QStringLiteral("For 7 Days"), sevenDays}};
}

} // namespace LinkLifetimes

} // namespace Pallesk
