#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace Pallesk {

// The password-prompt role of the executable: when ssh starts it as its askpass program, the process relays
// one prompt to the running application and prints the answer.
namespace SSHAskpassClient {

// The variable that selects the role and names the application's prompt socket.
inline constexpr const char* socketVariable = "PALLESK_ASKPASS_SOCKET";

// How long a relay may take, connecting to the last byte of the reply (the person at the prompt types the
// answer meanwhile), and how long a reply may be (an answer is a password, a passphrase or a word).
struct Limits {
    std::chrono::milliseconds timeout = std::chrono::minutes(10);
    qsizetype maximumReply = 64 * 1024;
};

// Nothing when the environment has no PALLESK_ASKPASS_SOCKET. Otherwise sends arguments[1] (empty when
// absent) as UTF-8 over the Unix-domain socket it names, closes the writing side and reads the reply to its
// end; a reply "+answer" prints the answer and a line feed on standard output and gives 0, anything else
// prints nothing and gives 1, as do a peer that stays silent past the time limit and a reply over the cap.
[[nodiscard]] std::optional<int> run(const QStringList& arguments, const QHash<QString, QString>& environment,
                                     const Limits& limits = {});

// The process environment as a dictionary.
[[nodiscard]] QHash<QString, QString> processEnvironment();

} // namespace SSHAskpassClient

} // namespace Pallesk
