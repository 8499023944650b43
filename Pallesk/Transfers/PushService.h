#pragma once

#include "Defaults.h"
#include "Error.h"
#include "HttpRequest.h"
#include "NotificationMessage.h"
#include "PushCredentials.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace Pallesk {

class HttpSession;

// The services a push message can go through, in the order the settings page offers them.
enum class PushService { vozz, pushover, ntfy, webhook };

// A push message that could not be sent, in words for the user.
class PushError final : public Error {
public:
    explicit PushError(QString message) : m_message(std::move(message)) {}
    [[nodiscard]] QString description() const override { return m_message; }
    [[nodiscard]] const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Where the services are reached. Each is a setting whose default is the service's published address, so
// that tests (and a self-hosted service) can point them elsewhere; read on the main thread, then handed to
// the sending worker.
struct PushEndpoints {
    static inline const QString pushoverKey = QStringLiteral("PushoverMessagesURL");
    static inline const QString vozzKey = QStringLiteral("VozzMessagesURL");
    static inline const QString ntfyKey = QStringLiteral("NtfyPublicServerURL");
    static inline const QString slackHostKey = QStringLiteral("SlackWebhookHost");
    static inline const QString discordDomainKey = QStringLiteral("DiscordWebhookDomain");
    static inline const QString discordLegacyDomainKey = QStringLiteral("DiscordLegacyWebhookDomain");

    // Pushover's and Vozz's messages endpoints; a setting that is not https (unless it names this computer's
    // loopback) is ignored, so that a token never travels in the clear.
    QUrl pushoverMessagesURL{QStringLiteral("https://api.pushover.net/1/messages.json")};
    QUrl vozzMessagesURL{QStringLiteral("https://api.vozz.io/v1/messages")};
    // The public ntfy server, used when the user names none.
    QString ntfyPublicServer = QStringLiteral("https://ntfy.sh");
    // Slack's incoming-webhook host, and Discord's domain and its older one (subdomains count).
    QString slackHost = QStringLiteral("hooks.slack.com");
    QString discordDomain = QStringLiteral("discord.com");
    QString discordLegacyDomain = QStringLiteral("discordapp.com");

    [[nodiscard]] static PushEndpoints fromSettings(const Defaults& defaults = Defaults::standard());
};

namespace PushServices {

// The Vozz service's web site, named in the message about a missing token.
inline constexpr const char* vozzWebsiteHost = "vozz.io";

[[nodiscard]] QList<PushService> all();
// "vozz", "pushover", "ntfy", "webhook": the value stored in the PushService setting.
[[nodiscard]] QString rawValue(PushService service);
// Exactly one of the raw values (letter case counts); none for anything else.
[[nodiscard]] std::optional<PushService> fromRawValue(const QString& rawValue);
// The name the settings page shows: "vozz", "Pushover", "ntfy", "Webhook".
[[nodiscard]] QString title(PushService service);

// The service's JSON POST for a message: address, headers and body. Throws PushError for a missing or
// unusable setting (the user's words say which).
[[nodiscard]] HttpRequest makeRequest(PushService service, const NotificationMessage& message,
                                      const PushCredentials& credentials, const PushEndpoints& endpoints);

// Sends the message and judges the answer; blocks (never on the main thread). A status outside 200-299 is a
// PushError with the server's own text where its JSON body has one, else "The server answered with HTTP N.";
// redirections are never followed. Transport failures are HttpError; cancellation of the calling job
// cancels the request.
void send(PushService service, const NotificationMessage& message, const PushCredentials& credentials,
          const PushEndpoints& endpoints, HttpSession& session);
// The same through the program's one session for push messages.
void send(PushService service, const NotificationMessage& message, const PushCredentials& credentials,
          const PushEndpoints& endpoints);

// The error text of a JSON answer: the first of "errors" (a string, or an object's "message"), else "error",
// else "message"; none when the body is no JSON object or holds none of them.
[[nodiscard]] std::optional<QString> serverErrorMessage(const QByteArray& body);

} // namespace PushServices

} // namespace Pallesk
