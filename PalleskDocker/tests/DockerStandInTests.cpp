/*
 * Runs the engine client, the file system provider, the log reader and the clean-up against a
 * scripted server on a Unix socket, and checks both the decoded results and the request lines
 * found in requests.log. The cases of one process share that server and its log, so a case that
 * compares requests first makes a LoggedRequests, which remembers the log's size and later yields
 * just what was appended. The first case locates the engine itself; the others go through
 * standInEngine(), which turns a failed locate into an exception. Several cases also fail when the
 * log contains the word UNEXPECTED.
 */
#include "CancellationToken.h"
#include "DockerCleanUp.h"
#include "DockerContainerLogs.h"
#include "DockerEngine.h"
#include "DockerError.h"
#include "DockerFileSystemProvider.h"
#include "ProviderPath.h"
#include "TestServer.h"

#include <QFile>

#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace Pallesk::Testing {
namespace {

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_DOCKER_TEST_SERVERS "/docker-standin.sh"));

// Reads the whole log anew at each call, so it sees what was written since the last one. A log
// that can't be opened reads as empty, which LoggedRequests takes as a start of 0.
QByteArray requestLog()
{
    QFile file(standIn->server().filePath(QStringLiteral("requests.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DockerStandIn, ANewerEngineGetsTheNewestVersionWeSpeakAndItsErrorsReadAsSentences)
{
    const auto engine = DockerEngine::locate({standIn->server().filePath(QStringLiteral("engine.sock"))});
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->apiPrefix(), QStringLiteral("/v1.44"));

    DockerFileSystemProvider provider(*engine);
    const auto images = provider.contentsOfFolder(QStringLiteral("/Images"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first().path, QStringLiteral("/Images/4f2d1c0a9b3e"));
    EXPECT_EQ(images.first().name, QStringLiteral("example/app:1.0"));

    // Hands the error back as a value so that several of its texts can be checked after one call.
    // Nullopt means the call went through, and the ASSERT_TRUE below then ends the case before the
    // optional is dereferenced.
    const auto failure = [&](const QString& id) -> std::optional<DockerError> {
        try {
            (void)engine->imageDetails(id);
        } catch (const DockerError& error) {
            return error;
        }
        return std::nullopt;
    };
    const auto missing = failure(QStringLiteral("missing"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->description(), QStringLiteral("Docker couldn’t do that."));
    EXPECT_EQ(missing->recoverySuggestion(), QStringLiteral("No such image: missing."));
    const auto broken = failure(QStringLiteral("broken"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->recoverySuggestion(), QStringLiteral("Docker answered with status 500."));

    EXPECT_FALSE(requestLog().contains("UNEXPECTED")) << requestLog().toStdString();
    // Listing /Images asks system/df for the image type alone. Finding the line also shows that
    // the log was read, since an empty one would satisfy the check above.
    EXPECT_TRUE(requestLog().contains("GET /v1.44/system/df?type=image HTTP/1.1"));
}

// Throws instead of asserting, because the ASSERT macros need a function that returns void and
// this one returns an engine.
DockerEngine standInEngine()
{
    const auto engine = DockerEngine::locate({standIn->server().filePath(QStringLiteral("engine.sock"))});
    if (!engine)
        throw std::runtime_error("the stand-in does not answer");
    return *engine;
}

// The requests logged since it was made, pings left out (the cases of one process share the stand-in).
class LoggedRequests {
public:
    [[nodiscard]] QList<QByteArray> lines() const
    {
        // The log may only grow while this object lives, as sliced() needs a start within the
        // array. With m_start 2, a log of "A\nB\n" gives "B" and an empty piece after the last
        // line feed; the empty piece is removed, so the list can be compared whole.
        QList<QByteArray> lines = requestLog().sliced(m_start).split('\n');
        lines.removeAll(QByteArray());
        lines.removeAll("GET /_ping HTTP/1.1");
        return lines;
    }

private:
    // Taken when the object is made, so declare it before the calls whose requests are to be
    // counted.
    qsizetype m_start = requestLog().size();
};

TEST(DockerStandIn, AnAnswerThatNamesAnObjectTwiceListsItOnceWithItsFirstFacts)
{
    const LoggedRequests log;
    DockerFileSystemProvider provider(standInEngine());
    // Each expected text is the listing in its own order: last path component, equals sign and
    // size, joined by a space. "web=30 db=10" therefore fixes the order as well, and an item
    // without a size would show as -1.
    const std::pair<const char*, const char*> cases[] = {
        {"/Images", "4f2d1c0a9b3e=7000000"},
        {"/Containers", "web=30 db=10"},
        {"/Volumes", "v1=40"},
        {"/Build Cache", "b1=700 b2=60"},
    };
    for (const auto& [folder, expected] : cases) {
        const QString path = QString::fromUtf8(folder);
        QStringList listed;
        for (const auto& item : provider.contentsOfFolder(path))
            listed.append(QStringLiteral("%1=%2")
                              .arg(ProviderPath::lastComponent(item.path))
                              .arg(item.sizeInBytes.value_or(-1)));
        EXPECT_EQ(listed.join(u' ').toStdString(), expected) << folder;
        // The space map must drop the repeated object too: for /Containers it has 2 entries, as
        // the listing has 2 items.
        EXPECT_EQ(provider.folderSizes(path).entries.size(), listed.size())
            << folder << ": the space map's rows";
    }
    EXPECT_EQ(provider.item(QStringLiteral("/Containers/web")).sizeInBytes, 30) << "a lookup finds the row";
    EXPECT_FALSE(log.lines().join('\n').contains("UNEXPECTED")) << log.lines().join('\n').toStdString();
}

TEST(DockerStandIn, LinesWithoutStampsAreHandedOutOnce)
{
    const LoggedRequests log;
    // The clock is fixed so that the next query can be predicted: while no stamp has been read,
    // its "since" is this time, 1700000000.
    DockerContainerLogs logs(standInEngine(), QStringLiteral("plain"), [] { return qint64(1700000000); });
    const auto first = logs.readNewLines();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1], (DockerLogLine{QStringLiteral("no stamp two"), true, std::nullopt}));
    EXPECT_EQ(logs.hasTTY(), false) << "no Tty in the configuration";
    EXPECT_FALSE(logs.lastTimestamp());
    EXPECT_EQ(logs.logsQuery(), QStringLiteral("stdout=1&stderr=1&timestamps=1&since=1700000000"));

    const auto second = logs.readNewLines();
    ASSERT_EQ(second.size(), 1) << "the stampless lines again?";
    EXPECT_EQ(second[0].text, QStringLiteral("later"));
    EXPECT_EQ(logs.lastTimestamp(), (LogTimestamp{1700000001, 500000000}));
    // The query's "since" has whole seconds, so after the stamp 1700000001.5 the engine is asked
    // from 1700000001 and sends the same line again; the reader has to recognise it by its full
    // stamp.
    EXPECT_TRUE(logs.readNewLines().isEmpty()) << "the newest second comes again and is dropped";

    // The first read asks for the last 1000 lines without a "since"; the later ones send a "since"
    // in place of the tail.
    const QList<QByteArray> expected = {
        "GET /v1.44/containers/plain/json HTTP/1.1",
        "GET /v1.44/containers/plain/logs?stdout=1&stderr=1&timestamps=1&tail=1000 HTTP/1.1",
        "GET /v1.44/containers/plain/logs?stdout=1&stderr=1&timestamps=1&since=1700000000 HTTP/1.1",
        "GET /v1.44/containers/plain/logs?stdout=1&stderr=1&timestamps=1&since=1700000001 HTTP/1.1"};
    EXPECT_EQ(log.lines(), expected) << "inspected once";
}

TEST(DockerStandIn, CleanUpPrunesInOrderAddsTheFreedBytesAndStopsAtARefusal)
{
    const LoggedRequests log;
    const DockerCleanUp cleanUp(standInEngine());
    const auto estimates = cleanUp.estimate();
    // The listing of /Build Cache in the case above shows b1=700 and b2=60; the estimate counts
    // one record of 60 bytes, so b1 is the one left out.
    EXPECT_EQ(estimates.value(DockerCleanUp::Target::buildCache), (DockerCleanUp::Estimate{1, 60}))
        << "the record in use stays";
    EXPECT_EQ(estimates.value(DockerCleanUp::Target::stoppedContainers), (DockerCleanUp::Estimate{1, 30}));

    using enum DockerCleanUp::Target;
    // No targets means no request and 0 bytes: a request sent here would show up in the list
    // compared below.
    EXPECT_EQ(cleanUp.clean({}), 0);
    // The targets are named here in another order than the requests go out. Containers are pruned
    // before volumes, since the engine counts a volume as used while a stopped container still
    // refers to it.
    EXPECT_EQ(cleanUp.clean({buildCache, unusedVolumes, stoppedContainers}), 3500);
    const QList<QByteArray> pruned = {
        "GET /v1.44/system/df HTTP/1.1", "POST /v1.44/containers/prune HTTP/1.1",
        "POST /v1.44/volumes/prune?filters=%7B%22all%22%3A%5B%22true%22%5D%7D HTTP/1.1",
        "POST /v1.44/build/prune?all=true HTTP/1.1"};
    EXPECT_EQ(log.lines(), pruned) << "an engine of 1.42 or later gets the volume filter \"all\"";

    std::optional<DockerError> refused;
    try {
        (void)cleanUp.clean({stoppedContainers, unusedImages, buildCache});
    } catch (const DockerError& error) {
        refused = error;
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), DockerError::Kind::requestFailed);
    EXPECT_EQ(refused->recoverySuggestion(), QStringLiteral("A prune operation is already running."));
    const auto requests = log.lines();
    // Four requests were logged before, and this clean-up adds two: the containers' prune, which
    // succeeds, and the images' prune, which is refused. The build cache comes after the images
    // and is not reached, and the exception takes the place of the sum freed so far.
    EXPECT_EQ(requests.size(), pruned.size() + 2) << "nothing after the refused prune";
    EXPECT_TRUE(requests.last().startsWith("POST /v1.44/images/prune?")) << requests.last().toStdString();
    EXPECT_FALSE(requestLog().contains("UNEXPECTED"));

    const auto huge = cleanUp.engine().prune(QStringLiteral("/build/prune?all=true&") +
                                             DockerEngine::filtersQuery({{"id", {"huge"}}}));
    // The count is held at the largest qint64 instead of wrapping round to a negative number of
    // bytes.
    EXPECT_EQ(huge, std::numeric_limits<qint64>::max()) << "an unsigned count beyond the signed range";
}

TEST(DockerStandIn, ACancelledCleanUpSendsNoFurtherPrune)
{
    const LoggedRequests log;
    const DockerCleanUp cleanUp(standInEngine());
    const CancellationToken token;
    // A plain bool will do: the job thread writes it, and it is read only after join(), which
    // orders the two.
    bool cancelled = false;
    std::thread job([&] {
        // clean() takes no token as an argument, so the token has to be made the current one on
        // the thread that calls it, for as long as the call runs.
        const CurrentCancellation::Scope scope(token);
        try {
            (void)cleanUp.clean({DockerCleanUp::Target::unusedVolumes, DockerCleanUp::Target::buildCache});
        } catch (const CancellationError&) {
            cancelled = true;
        }
    });
    // Cancelled while the volumes' prune waits for its answer: the stand-in logs it, then keeps silent 1.5 s.
    for (int i = 0; i < 3000 && !log.lines().join('\n').contains("volumes/prune"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reached once the volumes' prune is in the log, or after 3000 waits of 10 ms, about 30 s, so
    // a request that never comes can't hang the loop.
    token.cancel();
    job.join();
    EXPECT_TRUE(cancelled);
    const QByteArray requests = log.lines().join('\n');
    EXPECT_FALSE(requests.contains("build/prune")) << requests.toStdString();
}

} // namespace
} // namespace Pallesk::Testing
