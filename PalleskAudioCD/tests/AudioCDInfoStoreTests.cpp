#include "AudioCDFixture.h"
#include "AudioCDInfoStore.h"
#include "Defaults.h"
#include "HttpSession.h"
#include "MusicBrainzClient.h"
#include "QtPrinters.h"
#include "TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Testing::TestServer;

const auto* standIn =
    Testing::addTestServerEnvironment(QStringLiteral(PALLESK_AUDIOCD_STANDINS "/musicbrainz-standin.sh"));

// The CDs the stand-in knows by their real identifiers (its STORE_ names).
AudioCDVolume cd(qint64 firstTrackBlocks)
{
    // Track 1's length alone sets the discs apart: it moves the start of track 2 and the lead-out,
    // and so the disc identifier. With 750 blocks, track 2 starts at 900 and the lead-out is at
    // 2400.
    return {
        QStringLiteral("/cd"), QStringLiteral("CD"), Testing::tableOfContents({firstTrackBlocks, 1500}), {}};
}
const AudioCDVolume found = cd(750);
const AudioCDVolume other = cd(825);
const AudioCDVolume busy = cd(900);
const AudioCDVolume unknown = cd(975);

qsizetype requestsFor(const AudioCDVolume& volume)
{
    // A log that can't be opened counts as no request.
    QFile file(standIn->server().filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count("/discid/" + volume.tableOfContents.musicBrainzDiscID().toUtf8());
}

class AudioCDInfoStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TestServer& server = standIn->server();
        const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
        Defaults::standard().setString(HttpSession::trustedCertificateKey,
                                       server.filePath(QStringLiteral("tls/ca.pem")));
        Defaults::standard().setString(MusicBrainzClient::webServiceKey, origin + QStringLiteral("/ws/2/"));
        Defaults::standard().setString(MusicBrainzClient::coverArtKey, origin + QStringLiteral("/release/"));
        // The lambda reads m_online at each call, so a test can switch lookups off and on between
        // two questions to the same store.
        m_store.setServices(
            {[this] { return m_online; }, QStringLiteral("2.5"), QStringLiteral("https://pallesk.example/")});
    }

    // Asks count times at once and waits for every answer.
    QList<AudioCDInfo> ask(const AudioCDVolume& volume, int count = 1)
    {
        QList<AudioCDInfo> answers;
        QObject receiver;
        for (int index = 0; index < count; ++index)
            m_store.info(volume, &receiver, [&answers](const AudioCDInfo& info) { answers.append(info); });
        // qWaitFor keeps the event loop running while the answers come in; after 20 seconds the
        // test fails and the returned list may be short.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == count; }, 20000));
        return answers;
    }

    AudioCDInfoStore m_store;
    bool m_online = true;
};

TEST_F(AudioCDInfoStoreTest, OneLookupPerDiscKeptForLater)
{
    EXPECT_EQ(m_store.userAgent(), QByteArray("Pallesk/2.5 ( https://pallesk.example/ )"));
    EXPECT_EQ(m_store.cachedInfo(found), std::nullopt);
    const auto answers = ask(found, 3);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0], answers[2]);
    ASSERT_TRUE(answers[0].release);
    EXPECT_EQ(answers[0].release->artist, QStringLiteral("AC/DC"));
    EXPECT_TRUE(answers[0].coverJPEGData);
    // The three questions went out before the event loop ran again, and they share one request.
    EXPECT_EQ(requestsFor(found), 1);
    EXPECT_EQ(m_store.cachedInfo(found), answers[0]);

    // Another disc is its own request, answered without a cover.
    const auto second = ask(other);
    ASSERT_TRUE(second[0].release);
    EXPECT_FALSE(second[0].coverJPEGData);
    EXPECT_EQ(requestsFor(other), 1);
    ask(found);
    EXPECT_EQ(requestsFor(found), 1);
}

TEST_F(AudioCDInfoStoreTest, AFailedRequestIsAskedAgainAnAnswerWithoutReleaseIsNot)
{
    // A failure gives the caller the same empty info as a disc without a release. The difference
    // is that nothing is held for it, so the second question makes a second request.
    EXPECT_EQ(ask(busy), QList<AudioCDInfo>{AudioCDInfo{}});
    EXPECT_EQ(m_store.cachedInfo(busy), std::nullopt);
    ask(busy);
    EXPECT_EQ(requestsFor(busy), 2);

    EXPECT_EQ(ask(unknown), QList<AudioCDInfo>{AudioCDInfo{}});
    EXPECT_EQ(m_store.cachedInfo(unknown), AudioCDInfo{});
    ask(unknown);
    EXPECT_EQ(requestsFor(unknown), 1);
}

TEST_F(AudioCDInfoStoreTest, WithLookupsOffNothingIsAskedOrShown)
{
    m_online = false;
    const AudioCDVolume offline = cd(1050);
    EXPECT_EQ(ask(offline, 2), (QList<AudioCDInfo>{{}, {}}));
    EXPECT_EQ(requestsFor(offline), 0);
    EXPECT_FALSE(m_store.isLookingUp(offline.tableOfContents.musicBrainzDiscID()));
    // What is held stays hidden while the setting is off.
    m_online = true;
    ask(found);
    m_online = false;
    EXPECT_EQ(m_store.cachedInfo(found), std::nullopt);
    m_online = true;
    EXPECT_TRUE(m_store.cachedInfo(found));
}

} // namespace
} // namespace Pallesk
