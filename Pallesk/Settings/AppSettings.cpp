/*
 * Reads and writes individual settings under fixed keys and supplies the default where nothing is
 * stored. It also reports the program's and the system's versions in a form that is never empty.
 */
#include "AppSettings.h"

#include "AppVersion.h"

#include <QStringList>
#include <QSysInfo>

#include <algorithm>

namespace Pallesk {

namespace AppSettings {

bool sharesAnonymousUsage(const Defaults& defaults)
{
    return defaults.boolean(QStringLiteral("SharesAnonymousUsage")).value_or(true);
}

bool looksUpAudioCDsOnline(const Defaults& defaults)
{
    return defaults.boolean(QStringLiteral("LooksUpAudioCDsOnline")).value_or(true);
}

int maximumConcurrentTransfers(const Defaults& defaults)
{
    const qint64 stored = defaults.integer(QStringLiteral("MaximumConcurrentTransfers")).value_or(3);
    // Clamped while still 64 bits wide, so a huge stored number becomes 8 instead of wrapping when
    // narrowed to int; 0 and negative numbers become 1.
    return int(std::clamp<qint64>(stored, 1, 8));
}

bool notifiesAboutTransfers(const Defaults& defaults)
{
    return defaults.boolean(QStringLiteral("NotifiesAboutTransfers")).value_or(true);
}

void setNotifiesAboutTransfers(bool notifies, Defaults& defaults)
{
    defaults.setBoolean(QStringLiteral("NotifiesAboutTransfers"), notifies);
}

bool pushesFinishedTransfers(const Defaults& defaults)
{
    return defaults.boolean(QStringLiteral("PushesFinishedTransfers")).value_or(true);
}

void setPushesFinishedTransfers(bool pushes, Defaults& defaults)
{
    defaults.setBoolean(QStringLiteral("PushesFinishedTransfers"), pushes);
}

std::optional<QString> pushService(const Defaults& defaults)
{
    return defaults.string(QStringLiteral("PushService"));
}

void setPushService(const std::optional<QString>& rawValue, Defaults& defaults)
{
    // None removes the key instead of storing an empty text, so pushService reports none again
    // afterwards.
    if (rawValue)
        defaults.setString(QStringLiteral("PushService"), *rawValue);
    else
        defaults.remove(QStringLiteral("PushService"));
}

} // namespace AppSettings

namespace AppInfo {

QString appVersion()
{
    const QString version = applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

QString osVersion()
{
    // Turns a version of any length into exactly three numbers: "12" gives "12.0.0", "22.04" gives
    // "22.4.0" because the leading zero is lost in the conversion, and a fourth part is dropped.
    QStringList parts = QSysInfo::productVersion().split(u'.');
    QStringList numbers;
    for (int index = 0; index < 3; ++index) {
        bool isNumber = false;
        // isNumber stays false for a missing part and is set to false by toInt for text, so both
        // count as 0.
        const int value = index < parts.size() ? parts.at(index).toInt(&isNumber) : 0;
        numbers.append(QString::number(isNumber ? value : 0));
    }
    return numbers.join(u'.');
}

} // namespace AppInfo

} // namespace Pallesk
