#include "ServiceApiClient.h"

#include "AppSettings.h"
#include "ServiceApiError.h"
#include "ServiceStandIn.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace Pallesk;
using Testing::ServiceStandIn;

namespace {

// The error a call throws; none when it succeeds.
std::optional<ServiceApiError> failureOf(const std::function<void()>& call)
{
    // Only ServiceApiError becomes a value. Another exception type passes through and fails the
    // test.
    try {
        call();
    } catch (const ServiceApiError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(ServiceApiClient, FeedbackIsOneJsonPostWithTheEmailOnlyWhenGiven)
{
    ServiceStandIn service;
    // The slash at the end is deliberate: the path checked below is still "/v1/feedback", so
    // joining must not double it.
    const ServiceApiClient client(QUrl(service.baseURL() + "/"));
    // The outer spaces and the newline must arrive unchanged, so the client may not trim the
    // message.
    client.sendFeedback(FeedbackKind::featureRequest, "  Tabs, please.\n", std::nullopt);
    client.sendFeedback(FeedbackKind::bug, "It crashed.", QStringLiteral("a@example.org"));
    const auto requests = service.requests();
    // Stops here on a wrong count, since at(0) and at(1) below need two entries.
    ASSERT_EQ(requests.size(), 2);
    const auto headers = requests.at(0).value("headers").toObject();
    EXPECT_EQ(requests.at(0).value("path").toString(), "/v1/feedback");
    EXPECT_EQ(headers.value("content-type").toString(), "application/json");
    EXPECT_EQ(headers.value("accept").toString(), "application/json");
    EXPECT_EQ(headers.value("user-agent").toString(), "Pallesk/" + AppInfo::appVersion());
    const auto bodies = service.bodies();
    // Comparing the whole object also catches an extra key, such as an empty "email" when none was
    // given.
    EXPECT_EQ(bodies.at(0), (QJsonObject{{"kind", "feature_request"},
                                         {"message", "  Tabs, please.\n"},
                                         {"app_version", AppInfo::appVersion()},
                                         {"os_version", AppInfo::osVersion()}}));
    // The same four keys as above plus "email" make five.
    EXPECT_EQ(bodies.at(1).size(), 5);
    EXPECT_EQ(bodies.at(1).value("email").toString(), "a@example.org");
    EXPECT_EQ(bodies.at(1).value("kind").toString(), "bug");
}

TEST(ServiceApiClient, AnswersBecomeSuccessOrOneError)
{
    ServiceStandIn service;
    const ServiceApiClient client{QUrl(service.baseURL()), std::chrono::seconds(2)};
    const auto send = [&] {
        client.sendFeedback(FeedbackKind::other, QStringLiteral("Hello"), std::nullopt);
    };

    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString contentType;
        // Empty when the call is expected to succeed; the description is then not looked at.
        std::optional<ServiceApiError::Kind> kind;
        QString description;
    };
    // With two errors in a 422, the first one's message is shown and "Second." is dropped. A 400
    // whose list is empty has no message to show, so it falls back to the sentence with the
    // status, as do the HTML page and the 307.
    const Case cases[] = {
        {"created, empty", 201, "", "application/json", std::nullopt, {}},
        {"two errors", 422,
         R"({"errors":[{"code":"too_long","field":"message","message":"The message is too long."},)"
         R"({"code":"invalid","message":"Second."}]})",
         "application/json", ServiceApiError::Kind::rejected, "The message is too long."},
        {"empty list", 400, R"({"errors":[]})", "application/json", ServiceApiError::Kind::unexpectedResponse,
         "The web service answered unexpectedly (400). Try again in a little while."},
        {"HTML", 500, "<html><body>Internal Server Error</body></html>", "text/html",
         ServiceApiError::Kind::unexpectedResponse,
         "The web service answered unexpectedly (500). Try again in a little while."},
        {"redirect", 307, "", "text/plain", ServiceApiError::Kind::unexpectedResponse,
         "The web service answered unexpectedly (307). Try again in a little while."},
    };
    for (const auto& c : cases) {
        // Replaces the previous row's answer for this path, so the rows don't affect one another.
        service.answer("/v1/feedback", c.status, c.body, c.contentType);
        const auto failure = failureOf(send);
        // Must be an ASSERT: once both sides agree, a failure that is present also means c.kind is
        // set, which the dereferences below need.
        ASSERT_EQ(failure.has_value(), c.kind.has_value()) << c.name;
        if (!failure)
            continue;
        EXPECT_EQ(failure->kind(), *c.kind) << c.name;
        EXPECT_EQ(failure->description(), c.description) << c.name;
        EXPECT_FALSE(failure->recoverySuggestion()) << c.name;
    }
    const auto rejected = failureOf([&] {
        service.answer("/v1/feedback", 422,
                       R"({"errors":[{"code":"too_long","field":"message","message":"M"}]})");
        send();
    });
    ASSERT_TRUE(rejected);
    // The table compares only kind and text; the code and field of the reported error are checked
    // here.
    EXPECT_EQ(rejected->code(), "too_long");
    EXPECT_EQ(rejected->field(), QStringLiteral("message"));

    // With no answer coming, the failure has no status to report, so it is unreachable and not
    // unexpectedResponse.
    service.staySilent("/v1/feedback");
    const auto silent = failureOf(send);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->kind(), ServiceApiError::Kind::unreachable);
    EXPECT_EQ(silent->description(),
              "Pallesk couldn’t reach its web service. Check your internet connection and try again.");
}

TEST(ServiceApiClient, OnlyHttpsOrLoopbackAddressesAreUsed)
{
    ServiceStandIn service;
    // In turn: no address, plain http to a host that isn't loopback, loopback with a scheme other
    // than http or https, and text that is no address.
    for (const char* address : {"", "http://service.invalid", "ftp://127.0.0.1/", "not an address"}) {
        const ServiceApiClient client{QUrl(QString::fromLatin1(address))};
        EXPECT_FALSE(client.hasService()) << address;
        // Posting has to refuse by itself, even when the caller never asked hasService().
        const auto failure = failureOf([&] { (void)client.postJSON("/v1/usage", {}); });
        ASSERT_TRUE(failure) << address;
        EXPECT_EQ(failure->kind(), ServiceApiError::Kind::unreachable) << address;
    }
    // Plain http passes here only because the host is loopback; the same scheme was refused for
    // service.invalid.
    EXPECT_TRUE(ServiceApiClient(QUrl("http://127.0.0.1:1")).hasService());
    // The stand-in's address is this test's setting; a build without one names none.
    EXPECT_EQ(ServiceApiClient::defaultBaseURL(), QUrl(service.baseURL()));
    Defaults::standard().remove(ServiceApiClient::baseURLKey);
    EXPECT_FALSE(ServiceApiClient().hasService());
    EXPECT_TRUE(service.requests().isEmpty());
}
