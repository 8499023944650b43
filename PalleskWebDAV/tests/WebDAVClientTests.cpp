#include "WebDAVClient.h"

#include "FileSystemProviderError.h"
#include "WebDAVError.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

WebDAVClient clientAt(const char* base)
{
    return WebDAVClient(QUrl(QString::fromUtf8(base)), std::nullopt, std::nullopt, false);
}

} // namespace

TEST(WebDAVClient, AddressesOfPathsEncodeEveryByteButTheUnreservedOnes)
{
    const auto client = clientAt("https://host.example/dav/files/u/");
    struct Case {
        const char* path;
        bool isFolder;
        const char* expected;
    } cases[] = {
        {"/", true, "https://host.example/dav/files/u/"},
        {"", true, "https://host.example/dav/files/u/"},
        {"/Docs/", true, "https://host.example/dav/files/u/Docs/"},
        {"/Docs/Report 1.txt", false, "https://host.example/dav/files/u/Docs/Report%201.txt"},
        {"/a:b@c+d&e#f?g%h", false, "https://host.example/dav/files/u/a%3Ab%40c%2Bd%26e%23f%3Fg%25h"},
        {"/~-._", false, "https://host.example/dav/files/u/~-._"},
        {"/é", false, "https://host.example/dav/files/u/%C3%A9"},
        {"//a//b/", false, "https://host.example/dav/files/u/a/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.url(QString::fromUtf8(c.path), c.isFolder).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.expected))
            << c.path;
    }
}

TEST(WebDAVClient, HrefsBecomeProviderPathsInsideTheBaseOnly)
{
    const auto client = clientAt("https://host.example/dav/my%20files/");
    struct Case {
        const char* href;
        std::optional<const char*> expected;
    } cases[] = {
        {"/dav/my%20files/", "/"},
        {"/dav/my files/", "/"},
        {"http://HOST.example/dav/my%20files/Docs/", "/Docs"},
        // Another host's item is no item of this server, whatever its path.
        {"https://other.example/dav/my%20files/Docs/", std::nullopt},
        {"//other.example/dav/my%20files/Docs/", std::nullopt},
        {"/dav/my%20files/Docs/a%20b.txt", "/Docs/a b.txt"},
        {"Docs/", "/Docs"},
        {"/dav/my%20files/100%25+%c3%a9.bin", "/100%+é.bin"},
        {"/dav/other/", std::nullopt},
        {"/dav/my%20filesX/a", std::nullopt},
        {"/", std::nullopt},
        // Components no folder can hold are dropped rather than becoming other paths.
        {"/dav/my%20files/a%2Fb", std::nullopt},
        {"/dav/my%20files/%2E%2E", std::nullopt},
        {"/dav/my%20files/a%00b", std::nullopt},
        {"/dav/my%20files/a//b", std::nullopt},
        // Dot segments are resolved before the base is compared.
        {"/dav/my%20files/Docs/../", "/"},
        {"/dav/my%20files/Docs/%2e%2e/", "/"},
        {"/dav/my%20files/../my%20files/Docs", "/Docs"},
        {"/dav/my%20files/../", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = client.providerPath(QString::fromUtf8(c.href));
        if (c.expected)
            EXPECT_EQ(path, std::optional<QString>(QString::fromUtf8(*c.expected))) << c.href;
        else
            EXPECT_EQ(path, std::nullopt) << c.href;
    }
}

TEST(WebDAVClient, HrefsOfAListingAreResolvedAgainstTheListedFolder)
{
    // A listing of "/My Docs" asks for .../dav/my%20files/My%20Docs/; its hrefs are references from there.
    const auto client = clientAt("https://host.example/dav/my%20files/");
    struct Case {
        const char* href;
        std::optional<const char*> expected;
    } cases[] = {
        {"file.txt", "/My Docs/file.txt"},
        {"sub/", "/My Docs/sub"},
        {"./x", "/My Docs/x"},
        {"a%20b.txt", "/My Docs/a b.txt"},
        {"%C3%A9t%C3%A9.txt", "/My Docs/été.txt"},
        {"../My%20Docs/y", "/My Docs/y"},
        {"/dav/my%20files/My%20Docs/z", "/My Docs/z"},
        {"https://host.example/dav/my%20files/My%20Docs/w", "/My Docs/w"},
        // The folder itself, its parent, deeper items and items of other folders are no children.
        {"", std::nullopt},
        {".", std::nullopt},
        {"./", std::nullopt},
        {"../", std::nullopt},
        {"../other.txt", std::nullopt},
        {"sub/deeper.txt", std::nullopt},
        {"/dav/my%20files/file.txt", std::nullopt},
        {"a%2Fb", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = client.childPath(QString::fromUtf8(c.href), QStringLiteral("/My Docs"));
        if (c.expected)
            EXPECT_EQ(path, std::optional<QString>(QString::fromUtf8(*c.expected))) << c.href;
        else
            EXPECT_EQ(path, std::nullopt) << c.href;
    }
    // At the top, a relative href is read from the base.
    EXPECT_EQ(client.childPath(QStringLiteral("file.txt"), QStringLiteral("/")),
              std::optional<QString>(QStringLiteral("/file.txt")));
    EXPECT_EQ(client.providerPath(QStringLiteral("../x"), client.url(QStringLiteral("/a/b"), true)),
              std::optional<QString>(QStringLiteral("/a/x")));
}

TEST(WebDAVClient, StatusesMapToErrors)
{
    const auto kindOf = [](int status) -> std::string {
        const auto error = WebDAVClient::errorForStatus(status, QStringLiteral("/a/b"), QStringLiteral("h"));
        if (!error)
            return "none";
        try {
            std::rethrow_exception(error);
        } catch (const FileSystemProviderError& e) {
            EXPECT_EQ(e.path(), QStringLiteral("/a/b"));
            return e.kind() == FileSystemProviderError::Kind::notFound ? "notFound" : "permissionDenied";
        } catch (const WebDAVError& e) {
            switch (e.kind()) {
            case WebDAVError::Kind::authenticationFailed:
                return "authenticationFailed " + e.subject().toStdString();
            case WebDAVError::Kind::locked:
                return "locked";
            case WebDAVError::Kind::insufficientStorage:
                return "insufficientStorage";
            case WebDAVError::Kind::requestFailed:
                return "requestFailed " + std::to_string(e.statusCode());
            default:
                return "other";
            }
        }
    };
    const std::pair<int, std::string> cases[] = {
        {200, "none"},
        {201, "none"},
        {204, "none"},
        {207, "none"},
        {299, "none"},
        {300, "requestFailed 300"},
        {301, "requestFailed 301"},
        {302, "requestFailed 302"},
        {304, "requestFailed 304"},
        {307, "requestFailed 307"},
        {100, "requestFailed 100"},
        {400, "requestFailed 400"},
        {401, "authenticationFailed h"},
        {403, "permissionDenied"},
        {404, "notFound"},
        {409, "notFound"},
        {416, "requestFailed 416"},
        {423, "locked"},
        {500, "requestFailed 500"},
        {507, "insufficientStorage"},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(kindOf(status), expected) << status;
    EXPECT_EQ(WebDAVError::requestFailed(500).description(),
              QStringLiteral("The server answered with an error (500 Internal Server Error)."));
}

TEST(WebDAVClient, ProbePresetsBasicOnlyWhenTheChallengeOffersIt)
{
    struct Case {
        int status;
        std::optional<QByteArray> challenge;
        bool presets;
    } cases[] = {
        {401, "Basic realm=\"x\"", true},
        {401, "Digest realm=\"x\", nonce=\"n\", Basic realm=\"x\"", true},
        {401, "BASIC realm=\"x\"", true},
        {401, "Digest realm=\"x\", nonce=\"n\"", false},
        // Without an offer of Basic the password waits for a challenge that asks for it.
        {401, std::nullopt, false},
        {401, "Bearer realm=\"x\"", false},
        {200, "Basic realm=\"x\"", false},
        {207, std::nullopt, false},
        {403, "Basic realm=\"x\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebDAVClient::probeVerdict(c.status, c.challenge), c.presets)
            << c.status << ' ' << c.challenge.value_or("(none)").toStdString();
}

TEST(WebDAVClient, RequestsCarryThePresetBasicHeaderOrTheCredentialNeverBoth)
{
    EXPECT_EQ(WebDAVClient::basicAuthorization(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
              QStringLiteral("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    EXPECT_EQ(WebDAVClient::basicAuthorization(QStringLiteral("ü"), QString()), QStringLiteral("Basic w7w6"));

    const QUrl base(QStringLiteral("https://h/"));
    const WebDAVClient preset(base, QStringLiteral("u"), QStringLiteral("p"), true);
    auto request = preset.makeRequest("PROPFIND", base, {{"Depth", "0"}});
    ASSERT_EQ(request.headers.size(), 2);
    EXPECT_EQ(request.headers[0], (HttpHeader{"Authorization", "Basic dTpw"}));
    EXPECT_FALSE(request.credential);

    const WebDAVClient answering(base, QStringLiteral("u"), std::nullopt, false);
    request = answering.makeRequest("GET", base);
    EXPECT_TRUE(request.headers.isEmpty());
    ASSERT_TRUE(request.credential);
    EXPECT_EQ(request.credential->password, QString());
    EXPECT_FALSE(request.followsRedirects);

    const WebDAVClient anonymous(base, std::nullopt, std::nullopt, true);
    request = anonymous.makeRequest("GET", base);
    EXPECT_TRUE(request.headers.isEmpty());
    EXPECT_FALSE(request.credential);
}
