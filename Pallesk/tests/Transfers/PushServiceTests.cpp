#include "HttpError.h"
#include "HttpSession.h"
#include "PushService.h"
#include "PushStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

class PushServiceTest : public ::testing::Test {
protected:
    // Sends and answers the error's text; none on success.
    std::optional<QString> send(PushService service, const PushCredentials& credentials,
                                const NotificationMessage& message = finished)
    {
        try {
            // The tests look at the recorded request right after this returns, so they rely on the
            // exchange being over by then.
            PushServices::send(service, message, credentials, standIn.endpoints(), session);
            return std::nullopt;
        } catch (const PushError& error) {
            return error.message();
        } catch (const HttpError& error) {
            // The prefix keeps a failed connection apart from a service's own message. A test can
            // thus tell that an address was accepted but couldn't be reached.
            return QStringLiteral("transport: ") + error.description();
        }
    }

    // The recorded request holds the body as a string, so it is parsed a second time here. No
    // request, or a body that isn't a JSON object, gives an empty object.
    [[nodiscard]] QJsonObject lastBody() const
    {
        const auto requests = standIn.requests();
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().value(QStringLiteral("body")).toString().toUtf8())
            .object();
    }
    [[nodiscard]] QJsonObject lastHeaders() const
    {
        const auto requests = standIn.requests();
        return requests.isEmpty() ? QJsonObject()
                                  : requests.last().value(QStringLiteral("headers")).toObject();
    }

    // Static because send() uses it as a default argument, which can't name an ordinary member.
    // The last value, false here and true in failure, marks a failed transfer and decides the
    // priority the services are sent.
    static inline const NotificationMessage finished{QStringLiteral("Copied “a.txt” to “Backup”"),
                                                     QStringLiteral("1 item, 8 bytes, in 12s"), false};
    static inline const NotificationMessage failure{QStringLiteral("Copying “a.txt” to “Backup” failed"),
                                                    QStringLiteral("The disk is full."), true};

    // Members are destroyed in reverse order, so the session goes before the server it talks to.
    PushStandIn standIn;
    HttpSession session;
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST_F(PushServiceTest, Pushover)
{
    EXPECT_EQ(send(PushService::pushover,
                   {.token = QStringLiteral(" tok "), .userKey = QStringLiteral("user")}, failure),
              std::nullopt);
    const auto request = standIn.requests().value(0);
    EXPECT_EQ(request.value(QStringLiteral("method")), QStringLiteral("POST"));
    EXPECT_EQ(request.value(QStringLiteral("path")), QStringLiteral("/pushover"));
    EXPECT_EQ(lastHeaders().value(QStringLiteral("content-type")), QStringLiteral("application/json"));
    EXPECT_EQ(lastBody(), (QJsonObject{{"token", " tok "}, // sent as typed
                                       {"user", "user"},
                                       {"title", failure.title},
                                       {"message", failure.message},
                                       {"priority", 1}}));
    EXPECT_EQ(
        send(PushService::pushover, {.token = QStringLiteral("tok"), .userKey = QStringLiteral("user")}),
        std::nullopt);
    // The default message is a finished transfer: priority 0, against 1 for the failure above.
    EXPECT_EQ(lastBody().value(QStringLiteral("priority")), 0);

    // Blanks are ignored only when deciding whether a field is filled in: "   " counts as missing,
    // while " tok " above passed and kept its spaces.
    EXPECT_EQ(
        send(PushService::pushover, {.token = QStringLiteral("   "), .userKey = QStringLiteral("user")}),
        QStringLiteral("Enter the API token of a Pushover application."));
    EXPECT_EQ(send(PushService::pushover, {.token = QStringLiteral("tok"), .userKey = QStringLiteral("\t")}),
              QStringLiteral("Enter your Pushover user key."));
    // Two sends went through; the two refused ones left no request.
    EXPECT_EQ(standIn.requests().size(), 2);
}

TEST_F(PushServiceTest, Ntfy)
{
    // No server: the public one's root address, and no Authorization without a token.
    EXPECT_EQ(send(PushService::ntfy, {.topic = QStringLiteral("backups")}), std::nullopt);
    EXPECT_EQ(standIn.requests().value(0).value(QStringLiteral("path")), QStringLiteral("/ntfy"));
    EXPECT_FALSE(lastHeaders().contains(QStringLiteral("authorization")));
    EXPECT_EQ(lastBody(), (QJsonObject{{"topic", "backups"},
                                       {"title", finished.title},
                                       {"message", finished.message},
                                       {"priority", 3},
                                       {"tags", QJsonArray{"white_check_mark"}}}));

    // A server of the user's own over http on this computer, with a token.
    EXPECT_EQ(
        send(PushService::ntfy,
             {.token = QStringLiteral("tk_1"), .server = standIn.origin(), .topic = QStringLiteral("t")},
             failure),
        std::nullopt);
    // The user's own server is addressed at its root as well. The topic travels in the body and
    // not in the path.
    EXPECT_EQ(standIn.requests().value(1).value(QStringLiteral("path")), QStringLiteral("/"));
    EXPECT_EQ(lastHeaders().value(QStringLiteral("authorization")), QStringLiteral("Bearer tk_1"));
    // A failure raises the priority from 3 to 4 and changes the tag from a check mark to a
    // warning.
    EXPECT_EQ(lastBody().value(QStringLiteral("priority")), 4);
    EXPECT_EQ(lastBody().value(QStringLiteral("tags")), QJsonArray{"warning"});

    const struct {
        PushCredentials credentials;
        QString error;
    } refused[] = {
        {{.topic = QStringLiteral(" ")}, QStringLiteral("Enter the ntfy topic.")},
        {{.server = QStringLiteral("ntfy.example.org"), .topic = QStringLiteral("t")},
         QStringLiteral("The ntfy server should be a web address, such as ") +
             standIn.url(QStringLiteral("/ntfy")) + QStringLiteral(".")},
        // A token never goes over plain http to another computer; refused before any connection.
        {{.token = QStringLiteral("tk"),
          .server = QStringLiteral("http://ntfy.invalid"),
          .topic = QStringLiteral("t")},
         text("The ntfy server’s address must start with https:// to send an access token.")},
    };
    for (const auto& c : refused)
        EXPECT_EQ(send(PushService::ntfy, c.credentials), c.error) << c.error.toStdString();
    // Without a token a plain http server elsewhere is accepted (and here cannot be reached).
    const auto plain =
        send(PushService::ntfy, {.server = QStringLiteral("http://ntfy.invalid"), .topic = "t"});
    // Stops the test if there is no error, since plain is dereferenced next. Names under .invalid
    // are reserved and never resolve, so a connection failure is certain and no real host is
    // contacted.
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->startsWith(QStringLiteral("transport: "))) << plain->toStdString();
    // Still the two successful sends: neither the refused ones nor the unreachable one arrived
    // here.
    EXPECT_EQ(standIn.requests().size(), 2);
}

TEST_F(PushServiceTest, WebhookFormsByHost)
{
    const auto port = QString::number(standIn.server->port());
    const auto hook = [&](const QString& host, const QString& path) {
        return PushCredentials{.webhookURL =
                                   QStringLiteral("http://") + host + QLatin1Char(':') + port + path};
    };
    // Slack's host has to match exactly, but Discord's domain also takes subdomains such as ptb.
    // Bold text needs one asterisk on each side for Slack and two for Discord, so mixing up the
    // forms would show in the message.
    const struct {
        PushCredentials credentials;
        QJsonObject body;
    } cases[] = {
        {hook(QStringLiteral("slack.localhost"), QStringLiteral("/services/T/B")),
         {{"text", QStringLiteral("*") + failure.title + QStringLiteral("*\n") + failure.message}}},
        {hook(QStringLiteral("ptb.discord.localhost"), QStringLiteral("/api/webhooks/1")),
         {{"content", QStringLiteral("**") + failure.title + QStringLiteral("**\n") + failure.message}}},
        {hook(QStringLiteral("discordapp.localhost"), QStringLiteral("/api/webhooks/2")),
         {{"content", QStringLiteral("**") + failure.title + QStringLiteral("**\n") + failure.message}}},
        // A host only ending like Slack's is no Slack host; the generic form has a JSON boolean.
        {hook(QStringLiteral("other.slack.localhost"), QStringLiteral("/hook")),
         {{"title", failure.title},
          {"message", failure.message},
          {"text", failure.title + QLatin1Char('\n') + failure.message},
          {"failed", true}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(send(PushService::webhook, c.credentials, failure), std::nullopt)
            << c.credentials.webhookURL.toStdString();
        // The whole object is compared, so a key too many fails as surely as a missing one.
        EXPECT_EQ(lastBody(), c.body) << c.credentials.webhookURL.toStdString();
    }
    EXPECT_EQ(standIn.requests().value(0).value(QStringLiteral("path")), QStringLiteral("/services/T/B"));

    // An empty address, a scheme in capitals, another scheme, and a scheme with no host after it.
    // All get the same message, so the user sees one instruction whatever is wrong.
    for (const char* address : {"", "HTTPS://hooks.example.org/x", "ftp://example.org/x", "https://"})
        EXPECT_EQ(send(PushService::webhook, {.webhookURL = QString::fromLatin1(address)}),
                  text("Enter the webhook’s address, starting with https://."))
            << address;
    // One request for each entry in cases, and none from the four refused addresses.
    EXPECT_EQ(standIn.requests().size(), std::size(cases));
}

TEST_F(PushServiceTest, Vozz)
{
    EXPECT_EQ(send(PushService::vozz, {.token = QStringLiteral("app-token")}, failure), std::nullopt);
    EXPECT_EQ(standIn.requests().value(0).value(QStringLiteral("path")), QStringLiteral("/vozz"));
    EXPECT_EQ(lastHeaders().value(QStringLiteral("authorization")), QStringLiteral("Bearer app-token"));
    EXPECT_EQ(lastBody(),
              (QJsonObject{{"title", failure.title}, {"message", failure.message}, {"priority", "high"}}));
    EXPECT_EQ(send(PushService::vozz, {.token = QStringLiteral("app-token")}), std::nullopt);
    // Vozz takes its priority as a word, where Pushover and ntfy take a number.
    EXPECT_EQ(lastBody().value(QStringLiteral("priority")), QStringLiteral("normal"));
    EXPECT_EQ(send(PushService::vozz, {}), QStringLiteral("Enter the app token from vozz.io."));
}

TEST_F(PushServiceTest, AnswersOutsideSuccessAreTheServersWordsOrTheStatus)
{
    // The rows follow the order in which an answer is searched: the first entry of "errors", as a
    // string or as an object with a "message", then "error", then "message". A body that isn't
    // JSON, or is empty, leaves only the status to report.
    const struct {
        int status;
        const char* body;
        const char* error;
    } cases[] = {
        {400, R"({"errors":["application token is invalid"]})", "application token is invalid"},
        {400, R"({"errors":[{"message":"topic is reserved"}]})", "topic is reserved"},
        // The first entry alone decides, even with an "error" key beside it.
        {400, R"({"errors":[{"code":7}],"error":"later"})", "The server answered with HTTP 400."},
        {401, R"({"error":"unauthorized"})", "unauthorized"},
        {404, R"({"message":"no such hook"})", "no such hook"},
        {500, "<html><body>Internal Server Error</body></html>", "The server answered with HTTP 500."},
        {503, "", "The server answered with HTTP 503."},
    };
    for (const auto& c : cases) {
        standIn.answer(QStringLiteral("/vozz"), c.status, c.body);
        EXPECT_EQ(send(PushService::vozz, {.token = QStringLiteral("t")}), text(c.error)) << c.body;
    }
}

TEST_F(PushServiceTest, RedirectionsAreNotFollowed)
{
    standIn.answer(QStringLiteral("/pushover"), 307, "",
                   {{QStringLiteral("Location"), standIn.url(QStringLiteral("/elsewhere"))}});
    EXPECT_EQ(
        send(PushService::pushover, {.token = QStringLiteral("secret"), .userKey = QStringLiteral("u")}),
        QStringLiteral("The server answered with HTTP 307."));
    // A followed redirection would appear as a second request, to /elsewhere.
    ASSERT_EQ(standIn.requests().size(), 1);
    EXPECT_EQ(standIn.requests().first().value(QStringLiteral("path")), QStringLiteral("/pushover"));
}

TEST(PushServices, RawValuesAndEndpointSettings)
{
    // Each service must survive the way to its stored name and back, or a saved choice would be
    // lost when read again.
    for (const auto service : PushServices::all())
        EXPECT_EQ(PushServices::fromRawValue(PushServices::rawValue(service)), service);
    // Names are matched with their case, and an unknown one gives no service instead of a default.
    EXPECT_EQ(PushServices::fromRawValue(QStringLiteral("Pushover")), std::nullopt);
    EXPECT_EQ(PushServices::fromRawValue(QStringLiteral("telegram")), std::nullopt);

    // Pushover's and Vozz's endpoints carry tokens: plain http is taken only to this computer.
    Defaults defaults(QStringLiteral("com.wexfold.Pallesk.push-tests"));
    // The two settings differ in host: one names another computer and must be ignored, the other
    // is the loopback address and must be taken, port included. Nothing is sent; only the reading
    // of the settings is checked.
    defaults.setString(PushEndpoints::pushoverKey, QStringLiteral("http://api.example.org/1/messages.json"));
    defaults.setString(PushEndpoints::vozzKey, QStringLiteral("http://127.0.0.1:9/v1/messages"));
    const auto endpoints = PushEndpoints::fromSettings(defaults);
    // A refused setting falls back to the default endpoint, not to an empty address.
    EXPECT_EQ(endpoints.pushoverMessagesURL, PushEndpoints().pushoverMessagesURL);
    EXPECT_EQ(endpoints.vozzMessagesURL, QUrl(QStringLiteral("http://127.0.0.1:9/v1/messages")));
}
