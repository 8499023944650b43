#pragma once

#include "PushService.h"
#include "TestServer.h"

#include <QJsonObject>
#include <QList>

#include <memory>

namespace Pallesk::Testing {

// The push stand-in (push-standin.sh) for one test: every service's endpoint setting points at it.
class PushStandIn {
public:
    PushStandIn();

    [[nodiscard]] QString origin() const;
    [[nodiscard]] QString url(const QString& path) const { return origin() + path; }
    // Endpoints with Pushover at /pushover, Vozz at /vozz, the public ntfy server at /ntfy, Slack's host
    // "slack.localhost" and Discord's domains "discord.localhost" and "discordapp.localhost".
    [[nodiscard]] PushEndpoints endpoints() const;
    // The same as settings.
    void writeSettings(Defaults& defaults) const;
    // What the stand-in answers at path.
    void answer(const QString& path, int status, const QByteArray& body,
                const QJsonObject& headers = {
                    {QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
    // The requests it received, oldest first (method, path, host, headers with lower-case names, body).
    [[nodiscard]] QList<QJsonObject> requests() const;
    // Waits (real time, bounded) until it has received at least count requests.
    bool waitForRequests(qsizetype count, int timeoutMilliseconds = 30000) const;

    std::unique_ptr<TestServer> server;

private:
    QJsonObject m_answers;
};

} // namespace Pallesk::Testing
