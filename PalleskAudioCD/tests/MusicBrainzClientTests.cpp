/*
 * Runs MusicBrainzClient against a local HTTPS test server and, without a network, feeds its reply
 * decoder hand-written JSON. client() stores the server's addresses and certificate in the shared
 * defaults, then builds a client on a new session. The fixture tests look up disc ids, fetch
 * covers by the release ids they get back, and read the server's logs to see which requests
 * arrived.
 */
#include "AudioCDError.h"
#include "Defaults.h"
#include "HttpError.h"
#include "HttpSession.h"
#include "MusicBrainzClient.h"
#include "QtPrinters.h"
#include "TestServer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Testing::TestServer;

const auto* standIn =
    Testing::addTestServerEnvironment(QStringLiteral(PALLESK_AUDIOCD_STANDINS "/musicbrainz-standin.sh"));
const QByteArray userAgent = "Pallesk/1.0 ( https://pallesk.example/ )";

// A log that doesn't exist reads as empty, so a server that never wrote one looks the same as one
// with nothing to report.
QByteArray readLog(const QString& name)
{
    QFile file(standIn->server().filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A client whose two services are the stand-in, trusted through the run's test CA.
MusicBrainzClient client()
{
    const TestServer& server = standIn->server();
    const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    // The settings go into the process-wide defaults and stay there after the call. They are
    // written first, so the session and the client find them whenever they read them.
    Defaults::standard().setString(HttpSession::trustedCertificateKey,
                                   server.filePath(QStringLiteral("tls/ca.pem")));
    Defaults::standard().setString(MusicBrainzClient::webServiceKey, origin + QStringLiteral("/ws/2/"));
    Defaults::standard().setString(MusicBrainzClient::coverArtKey, origin + QStringLiteral("/release/"));
    return MusicBrainzClient(userAgent, std::make_shared<HttpSession>());
}

class MusicBrainzClientTest : public ::testing::Test {
protected:
    // Runs after each fixture test, so a request that lands in this log fails the test even if the
    // client coped with the reply.
    void TearDown() override { EXPECT_EQ(readLog(QStringLiteral("unexpected.log")), QByteArray()); }
};

TEST_F(MusicBrainzClientTest, LooksUpTheFirstReleaseThatCarriesTheDisc)
{
    const auto release = client().lookUpRelease(QStringLiteral("twoEditions"));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->id, QStringLiteral("11111111-aaaa-4aaa-8aaa-aaaaaaaaaaaa"));
    EXPECT_EQ(release->title, QStringLiteral("First Edition"));
    EXPECT_EQ(release->artist, QStringLiteral("A & B"));
    EXPECT_EQ(release->year, QStringLiteral("1999"));
    EXPECT_EQ(release->discNumber, 2);
    EXPECT_EQ(release->discCount, 2);
    EXPECT_TRUE(release->hasFrontCover);
    // Durations are in seconds, while MusicBrainz gives lengths in milliseconds, so 0.5 stands for
    // 500. A track without a length still appears.
    const QList<AudioCDRelease::Track> tracks{
        {1, QStringLiteral("Opening"), QStringLiteral("Guest"), 0.5},
        {2, QStringLiteral("Closing"), QStringLiteral("A & B"), std::nullopt}};
    EXPECT_EQ(release->tracks, tracks);
    EXPECT_FALSE(release->track(3));

    const QByteArray requests = readLog(QStringLiteral("requests.log"));
    EXPECT_TRUE(requests.contains(
        "/ws/2/discid/twoEditions?inc=artist-credits%20recordings&fmt=json User-Agent=" + userAgent +
        " Accept=application/json"))
        << requests.constData();

    const auto secondDisc = client().lookUpRelease(QStringLiteral("secondDisc"));
    ASSERT_TRUE(secondDisc);
    EXPECT_EQ(secondDisc->discNumber, 2);
    EXPECT_EQ(secondDisc->discCount, 2);
    EXPECT_EQ(secondDisc->year, QStringLiteral("1999"));
    ASSERT_EQ(secondDisc->tracks.size(), 2);
    // The tracks come from the medium that holds the disc, not from the first medium of the
    // release.
    EXPECT_EQ(secondDisc->tracks[0].title, QStringLiteral("Two-One"));
}

TEST_F(MusicBrainzClientTest, UnknownUndecodableAndFailingLookups)
{
    const MusicBrainzClient musicBrainz = client();
    EXPECT_EQ(musicBrainz.lookUpRelease(QStringLiteral("unknown")), std::nullopt);
    EXPECT_EQ(musicBrainz.lookUpRelease(QStringLiteral("garbage")), std::nullopt);
    EXPECT_EQ(musicBrainz.lookUpRelease(QStringLiteral("noDiscs")), std::nullopt);
    // An answer without a usable release gives std::nullopt, but a failing service throws. The
    // catch block is used instead of EXPECT_THROW so that the status and the message can be
    // compared too.
    try {
        (void)musicBrainz.lookUpRelease(QStringLiteral("busy"));
        ADD_FAILURE() << "no error";
    } catch (const AudioCDError& error) {
        EXPECT_EQ(error, AudioCDError::lookupFailed(503));
        EXPECT_EQ(error.description(), QStringLiteral("MusicBrainz didn’t answer (HTTP 503)."));
    }
}

TEST_F(MusicBrainzClientTest, FetchesCoversOnlyFromSafeAddresses)
{
    const MusicBrainzClient musicBrainz = client();
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0") + "recorded cover bytes" + "\xff\xd9";
    EXPECT_EQ(musicBrainz.fetchFrontCover(musicBrainz.lookUpRelease(QStringLiteral("twoEditions"))->id),
              jpeg);
    EXPECT_EQ(musicBrainz.fetchFrontCover(musicBrainz.lookUpRelease(QStringLiteral("coverHops"))->id), jpeg);
    const auto missing = musicBrainz.lookUpRelease(QStringLiteral("coverMissing"));
    EXPECT_EQ(missing->year, QStringLiteral("1999"));
    EXPECT_EQ(musicBrainz.fetchFrontCover(missing->id), std::nullopt);
    EXPECT_THROW(
        (void)musicBrainz.fetchFrontCover(musicBrainz.lookUpRelease(QStringLiteral("coverToFile"))->id),
        HttpError);

    // lookUpRelease() passes the id on unchanged; fetchFrontCover() is where it is refused, and
    // the log check shows that no request was built from it.
    const auto hostile = musicBrainz.lookUpRelease(QStringLiteral("hostileId"));
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->id, QStringLiteral("1/../../etc/passwd"));
    EXPECT_EQ(musicBrainz.fetchFrontCover(hostile->id), std::nullopt);
    EXPECT_FALSE(musicBrainz.lookUpRelease(QStringLiteral("noFront"))->hasFrontCover);
    const QByteArray requests = readLog(QStringLiteral("requests.log"));
    EXPECT_FALSE(requests.contains("etc/passwd")) << requests.constData();
    // One request each for twoEditions, coverHops, coverMissing and coverToFile. Nothing here
    // clears the log, so a test that fetches a cover earlier in the run would change this count.
    EXPECT_EQ(requests.count("/front-500"), 4) << requests.constData();
}

TEST(MusicBrainzReplyTest, DecodesOnlyTheExpectedShape)
{
    const auto reply = [](const QByteArray& release) { return "{\"releases\": [" + release + "]}"; };
    const QByteArray medium =
        R"("media": [{"position": 1, "discs": [{"id": "D"}], "tracks": [{"position": 1, "title": "T", "length": null}]}])";
    // Without join phrases the names run together as AB. A date of three characters yields no
    // year, a null length no duration and a missing cover-art-archive no front cover, yet the
    // release itself is accepted.
    const auto valid = MusicBrainzClient::releaseFromReply(
        reply(
            R"({"id": "r", "title": "Album", "date": "199", "artist-credit": [{"name": "A"}, {"name": "B"}], )" +
            medium + "}"),
        QStringLiteral("D"));
    ASSERT_TRUE(valid);
    EXPECT_EQ(valid->artist, QStringLiteral("AB"));
    EXPECT_EQ(valid->year, std::nullopt);
    EXPECT_EQ(valid->tracks[0].durationInSeconds, std::nullopt);
    EXPECT_FALSE(valid->hasFrontCover);
    // Disc ids are compared with case: d doesn't match D, and a reply without the disc gives no
    // release.
    EXPECT_FALSE(MusicBrainzClient::releaseFromReply(
        reply(R"({"id": "r", "title": "Album", "artist-credit": [], )" + medium + "}"), QStringLiteral("d")));

    // A field of the wrong type or a missing required one rejects the whole reply.
    // cover-art-archive may be absent, as in the valid case above, but an empty object in its
    // place is refused.
    const QList<QByteArray> undecodable{
        "[]",
        "{\"releases\": {}}",
        reply(R"({"title": "No id", "artist-credit": [], )" + medium + "}"),
        reply(R"({"id": 7, "title": "Album", "artist-credit": [], )" + medium + "}"),
        reply(
            R"({"id": "r", "title": "Album", "artist-credit": [], "media": [{"position": "1", "discs": [{"id": "D"}]}]})"),
        reply(R"({"id": "r", "title": "Album", "artist-credit": [], "cover-art-archive": {}, )" + medium +
              "}"),
        reply(R"({"id": "r", "title": "Album", "artist-credit": [{"joinphrase": "&"}], )" + medium + "}"),
    };
    for (const QByteArray& json : undecodable)
        EXPECT_EQ(MusicBrainzClient::releaseFromReply(json, QStringLiteral("D")), std::nullopt)
            << json.constData();
}

} // namespace
} // namespace Pallesk
