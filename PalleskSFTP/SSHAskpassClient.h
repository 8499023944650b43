#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The password-prompt role of the executable: when ssh starts it as its askpass program, the process relays
// one prompt to the running application and prints the answer.
namespace SSHAskpassClient {

// The variable that selects the role and names the application's prompt socket.
inline constexpr const char* socketVariable = "PALLESK_ASKPASS_SOCKET";

// Nothing when the environment has no PALLESK_ASKPASS_SOCKET. Otherwise sends arguments[1] (empty when
// absent) as UTF-8 over the Unix-domain socket it names, closes the writing side and reads the reply to its
// end; a reply "+answer" prints the answer and a line feed on standard output and gives 0, anything else
// prints nothing and gives 1.
[[nodiscard]] std::optional<int> run(const QStringList& arguments,
                                     const QHash<QString, QString>& environment);

// The process environment as a dictionary.
[[nodiscard]] QHash<QString, QString> processEnvironment();

} // namespace SSHAskpassClient

} // namespace Pallesk
