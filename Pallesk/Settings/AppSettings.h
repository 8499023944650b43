#pragma once

#include "Defaults.h"

#include <QString>

#include <optional>

namespace Pallesk {

// Settings that several parts of the program read; each accessor reads the settings store at every call,
// and a stored value of another type counts as absent.
namespace AppSettings {

[[nodiscard]] bool sharesAnonymousUsage(const Defaults& defaults = Defaults::standard());
[[nodiscard]] bool looksUpAudioCDsOnline(const Defaults& defaults = Defaults::standard());
// 3 when absent; brought into 1 to 8.
[[nodiscard]] int maximumConcurrentTransfers(const Defaults& defaults = Defaults::standard());
[[nodiscard]] bool notifiesAboutTransfers(const Defaults& defaults = Defaults::standard());
void setNotifiesAboutTransfers(bool notifies, Defaults& defaults = Defaults::standard());
[[nodiscard]] bool pushesFinishedTransfers(const Defaults& defaults = Defaults::standard());
void setPushesFinishedTransfers(bool pushes, Defaults& defaults = Defaults::standard());
// The push service's raw value as stored (maybe one this version does not know); none when absent.
[[nodiscard]] std::optional<QString> pushService(const Defaults& defaults = Defaults::standard());
// The push service's raw value ("pushover", "ntfy", "webhook", "vozz"); none removes the setting.
void setPushService(const std::optional<QString>& rawValue, Defaults& defaults = Defaults::standard());

} // namespace AppSettings

// The program's and the system's versions, as the feedback form and the usage report send them.
namespace AppInfo {

[[nodiscard]] QString appVersion();
// The operating system's version as three decimal numbers ("12.0.0").
[[nodiscard]] QString osVersion();

} // namespace AppInfo

} // namespace Pallesk
