#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The title of the pane's Eject or Disconnect item.
namespace EjectTitle {

// "Disconnect from “server”" for a server's provider; else "Eject “volume”" when the pane is on an
// ejectable volume, or "Eject".
[[nodiscard]] QString title(bool providerIsServer, const QString& providerDisplayName,
                            const std::optional<QString>& volumeName);

} // namespace EjectTitle

} // namespace Pallesk
