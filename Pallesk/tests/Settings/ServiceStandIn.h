#pragma once

#include "TestServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace Pallesk::Testing {

// The web-service stand-in (service-standin.sh) over HTTPS for one test; the program trusts its test CA
// and the "ServiceBaseURL" setting points at it.
class ServiceStandIn {
public:
    ServiceStandIn();

    [[nodiscard]] QString baseURL() const;
    // What it answers at path ("/v1/feedback", "/v1/usage").
    void answer(const QString& path, int status, const QByteArray& body = {},
                const QString& contentType = QStringLiteral("application/json"));
    // Reads the request at path and never answers.
    void staySilent(const QString& path);
    // The requests received, oldest first: path, headers (lower-case names) and body.
    [[nodiscard]] QList<QJsonObject> requests() const;
    // The bodies of those requests, as JSON objects.
    [[nodiscard]] QList<QJsonObject> bodies() const;
    bool waitForRequests(qsizetype count, int timeoutMilliseconds = 30000) const;

    std::unique_ptr<TestServer> server;

private:
    void writeAnswers();
    QJsonObject m_answers;
};

} // namespace Pallesk::Testing
