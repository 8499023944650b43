/*
 * Exercises the engine client, provider, log reader and clean-up against a real Docker daemon
 * reached through its Unix socket. Before each case the fixture script runs and a new provider is
 * connected; a case may then use the docker client to change the engine behind the provider's
 * back. Helpers turn thrown errors into optional values and log lines into numbers, so that the
 * cases can compare them. The cases share one daemon, and the last one stops it.
 */
#include "DockerCleanUp.h"
#include "DockerContainerLogs.h"
#include "DockerEngine.h"
#include "DockerError.h"
#include "DockerFileSystemProvider.h"
#include "FileSystemProviderError.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "UnixSocketTransport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace Pallesk::Testing {
namespace {

// Initialised with the file's other statics, before any case runs; every case reaches the daemon
// through this pointer.
const TestServerEnvironment* const dockerd =
    addTestServerEnvironment(QStringLiteral("dockerd"), TestServerOptions{.startSeconds = 60});

QString socketPath()
{
    return dockerd->server().filePath(QStringLiteral("docker.sock"));
}

// Runs Debian's docker client on the test engine; fails the case with its output.
QByteArray docker(const QStringList& arguments, const QString& program = QStringLiteral("/usr/bin/docker"))
{
    // The client inherits the process environment, but DOCKER_HOST directs it to the test daemon
    // instead of the machine's own engine.
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOCKER_HOST"), QStringLiteral("unix://") + socketPath());
    process.setProcessEnvironment(environment);
    // Merging the channels puts the client's error text into the failure message. The returned
    // output therefore also holds whatever the program wrote to standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(120000);
    const auto output = process.readAll();
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // The case is marked failed but goes on.
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(u' ').toStdString()
                                     << ":\n"
                                     << output.toStdString();
    return output;
}

class DockerEngineTest : public ::testing::Test {
protected:
    // The script runs through docker() to get the same DOCKER_HOST. The cases count on what it
    // leaves: images pallesk/tiny:1 and pallesk/built:1, the running container web, idle (created)
    // and user (exited), and volumes data1 and data2, the first mounted by user.
    void SetUp() override
    {
        docker({}, QStringLiteral(PALLESK_DOCKER_TEST_TOOLS "/make-fixture.sh"));
        auto engine = DockerEngine::connect(std::make_shared<UnixSocketTransport>(socketPath()));
        // A fatal failure here ends SetUp before the empty engine is dereferenced, and gtest then
        // skips the case's body.
        ASSERT_TRUE(engine);
        provider = std::make_shared<DockerFileSystemProvider>(*engine);
    }

    // Finds an item by its shown name, because the paths of images and cache records end in
    // identifiers the cases cannot know beforehand. A miss marks the case failed and returns an
    // empty item.
    [[nodiscard]] FileItem named(const QString& folder, const QString& name) const
    {
        for (const auto& item : provider->contentsOfFolder(folder))
            if (item.name == name)
                return item;
        ADD_FAILURE() << "no " << name.toStdString() << " in " << folder.toStdString();
        return {};
    }

    std::shared_ptr<DockerFileSystemProvider> provider;
};

// Gives the DockerError thrown by the work, or nothing when it returns normally, so callers assert
// the result before using it. An exception of another type passes through and fails the case.
template <class Work> std::optional<DockerError> dockerError(Work work)
{
    try {
        work();
    } catch (const DockerError& error) {
        return error;
    }
    return std::nullopt;
}

// The marker text tells a missing row from a row whose value is empty.
QString rowValue(const FileDetails& details, const QString& name)
{
    for (const auto& row : details.additionalAttributes)
        if (row.name == name)
            return row.value;
    return QStringLiteral("<no row>");
}

TEST_F(DockerEngineTest, DiscoverySkipsARefusingSocketAndSpeaksTheEnginesVersion)
{
    const TemporaryFolder folder;
    const QString refusing = folder.write(QStringLiteral("refusing.sock"));
    // Neither of the first two candidates leads to an engine, so locate has to go on to the third;
    // with the refusing one alone it finds nothing.
    const auto engine =
        DockerEngine::locate({folder.filePath(QStringLiteral("none.sock")), refusing, socketPath()});
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->hostURL(), QStringLiteral("unix://") + socketPath());
    EXPECT_EQ(engine->apiPrefix(), QStringLiteral("/v1.41")) << "Debian 12's engine refuses 1.44";
    EXPECT_TRUE(engine->ping());
    EXPECT_FALSE(DockerEngine::locate({refusing}));

    // The engine's own message has to reach the recovery suggestion, which is why the start of its
    // text is compared and not only the kind.
    const auto missing = dockerError([&] { (void)engine->imageDetails(QStringLiteral("no/such:image")); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), DockerError::Kind::requestFailed);
    EXPECT_TRUE(missing->recoverySuggestion()->startsWith(QStringLiteral("No such image")))
        << missing->recoverySuggestion()->toStdString();
}

TEST_F(DockerEngineTest, ListsEachFolderWithKindsSizesDatesAndStates)
{
    // Kept for the sum further down, which is compared with the size of the whole folder.
    const auto images = provider->contentsOfFolder(QStringLiteral("/Images"));
    const auto tiny = named(QStringLiteral("/Images"), QStringLiteral("pallesk/tiny:1"));
    EXPECT_EQ(*tiny.kindDescription, QStringLiteral("Image"));
    EXPECT_GT(tiny.sizeInBytes.value_or(0), 1000000);
    EXPECT_TRUE(tiny.status->isActive) << "containers use it";
    // The path ends in the 12-character short identifier even though the item is named by its tag.
    EXPECT_EQ(ProviderPath::lastComponent(tiny.path).size(), 12);
    EXPECT_TRUE(tiny.modifiedAt && tiny.modifiedAt->isValid());

    // The label is the engine's state with a capital first letter. A container that was created
    // but never started is inactive.
    EXPECT_EQ(*named(QStringLiteral("/Containers"), QStringLiteral("web")).status,
              (FileItemStatus{true, QStringLiteral("Running")}));
    EXPECT_EQ(*named(QStringLiteral("/Containers"), QStringLiteral("idle")).status,
              (FileItemStatus{false, QStringLiteral("Created")}));
    const auto web = named(QStringLiteral("/Containers"), QStringLiteral("web"));
    EXPECT_EQ(*web.kindDescription, QStringLiteral("Container"));
    EXPECT_TRUE(web.sizeInBytes);
    EXPECT_TRUE(DockerFileSystemProvider::isRunningContainer(web));

    const auto data1 = named(QStringLiteral("/Volumes"), QStringLiteral("data1"));
    EXPECT_EQ(*data1.kindDescription, QStringLiteral("Volume"));
    EXPECT_TRUE(data1.status->isActive);
    EXPECT_FALSE(named(QStringLiteral("/Volumes"), QStringLiteral("data2")).status->isActive);

    const auto cache = provider->contentsOfFolder(QStringLiteral("/Build Cache"));
    ASSERT_FALSE(cache.isEmpty());
    EXPECT_EQ(*cache.first().kindDescription, QStringLiteral("Build cache"));
    EXPECT_TRUE(cache.first().modifiedAt);
    // Looking up one path must give the same item as listing its folder.
    EXPECT_EQ(provider->item(cache.first().path), cache.first());

    // The root has one size entry for each of the four categories.
    const auto root = provider->folderSizes(QStringLiteral("/"));
    ASSERT_EQ(root.entries.size(), 4);
    EXPECT_TRUE(root.isComplete);
    // The entry for the Images folder must equal the sum of the sizes its rows show, so layers
    // shared between images are not deducted.
    qint64 imageBytes = 0;
    for (const auto& item : images)
        imageBytes += item.sizeInBytes.value_or(0);
    EXPECT_EQ(root.entries.first().path, QStringLiteral("/Images")) << "the largest first";
    EXPECT_EQ(root.entries.first().sizeInBytes, imageBytes);
    const auto volumes = provider->folderSizes(QStringLiteral("/Volumes"));
    EXPECT_EQ(volumes.entries.size(), 2);
    EXPECT_EQ(volumes.entries.first().symbolName, QStringLiteral("cylinder"));
}

TEST_F(DockerEngineTest, DetailsOfEachKind)
{
    const auto tiny =
        provider->details(named(QStringLiteral("/Images"), QStringLiteral("pallesk/tiny:1")).path);
    EXPECT_EQ(tiny.additionalAttributesTitle, QStringLiteral("Docker"));
    EXPECT_EQ(rowValue(tiny, QStringLiteral("Tags")), QStringLiteral("pallesk/tiny:1"));
    // The containers are joined by line breaks in an order the case does not rely on, so they are
    // compared as sets.
    const QStringList users = rowValue(tiny, QStringLiteral("Used by")).split(u'\n');
    EXPECT_EQ(QSet<QString>(users.begin(), users.end()),
              (QSet<QString>{QStringLiteral("web"), QStringLiteral("idle"), QStringLiteral("user")}));
    EXPECT_EQ(rowValue(tiny, QStringLiteral("Layers")), QStringLiteral("1"));
    EXPECT_TRUE(rowValue(tiny, QStringLiteral("ID")).startsWith(QStringLiteral("sha256:")));
    // An image without containers still has the row, with a text in place of names.
    EXPECT_EQ(
        rowValue(provider->details(named(QStringLiteral("/Images"), QStringLiteral("pallesk/built:1")).path),
                 QStringLiteral("Used by")),
        QStringLiteral("No containers"));

    const auto user = provider->details(QStringLiteral("/Containers/user"));
    EXPECT_EQ(rowValue(user, QStringLiteral("Image")), QStringLiteral("pallesk/tiny:1"));
    // A mount reads as the volume's name, an arrow and the path inside the container.
    EXPECT_EQ(rowValue(user, QStringLiteral("Mounts")), QStringLiteral("data1 → /data"));
    EXPECT_EQ(rowValue(user, QStringLiteral("Ports")), QStringLiteral("None"));
    // The engine's status text goes on with the exit code and the elapsed time, so only its
    // beginning is fixed.
    EXPECT_TRUE(rowValue(user, QStringLiteral("Status")).startsWith(QStringLiteral("Exited")));
    EXPECT_TRUE(user.createdAt);

    const auto data1 = provider->details(QStringLiteral("/Volumes/data1"));
    EXPECT_EQ(rowValue(data1, QStringLiteral("Used by")), QStringLiteral("user"));
    EXPECT_EQ(rowValue(data1, QStringLiteral("Driver")), QStringLiteral("local"));
    // The project row is left out altogether when there is nothing to show, unlike the ports row
    // above, which then says "None".
    EXPECT_EQ(rowValue(data1, QStringLiteral("Project")), QStringLiteral("<no row>"));

    const auto cacheItem = provider->contentsOfFolder(QStringLiteral("/Build Cache")).first();
    const auto cache = provider->details(cacheItem.path);
    EXPECT_EQ(rowValue(cache, QStringLiteral("In use")), QStringLiteral("No"));
    // A cache record's path ends in its full identifier, not in a shortened one as an image's
    // does.
    EXPECT_EQ(rowValue(cache, QStringLiteral("ID")), ProviderPath::lastComponent(cacheItem.path));
    EXPECT_NE(rowValue(cache, QStringLiteral("Last used")), QStringLiteral("<no row>"));
}

TEST_F(DockerEngineTest, StartAndStopTurnTheState)
{
    using Action = DockerFileSystemProvider::ContainerAction;
    // The item is looked up again after each action, so the new state must show without the
    // provider being recreated. web goes from running to exited and back.
    provider->perform(Action::stop, QStringLiteral("/Containers/web"));
    EXPECT_EQ(provider->item(QStringLiteral("/Containers/web")).status->label, QStringLiteral("Exited"));
    provider->perform(Action::start, QStringLiteral("/Containers/web"));
    provider->perform(Action::start, QStringLiteral("/Containers/web")) /* 304: already running */;
    EXPECT_EQ(provider->item(QStringLiteral("/Containers/web")).status->label, QStringLiteral("Running"));
    // A path outside the Containers folder is refused with the provider's general error type, not
    // with a DockerError.
    EXPECT_THROW(provider->perform(Action::start, QStringLiteral("/Volumes/data1")), FileSystemProviderError);
}

TEST_F(DockerEngineTest, RemovalsTakeWhatTheEngineAllowsAndReportTheRest)
{
    const auto tiny = named(QStringLiteral("/Images"), QStringLiteral("pallesk/tiny:1"));
    // The image has a single tag and containers use it, so deleteItem passes the engine's refusal
    // on unchanged instead of building the message about removed and remaining tags.
    const auto used = dockerError([&] { provider->deleteItem(tiny.path); });
    ASSERT_TRUE(used);
    EXPECT_EQ(used->description(), QStringLiteral("“pallesk/tiny:1” couldn’t be removed."));
    EXPECT_TRUE(used->recoverySuggestion()->contains(QStringLiteral("container")))
        << used->recoverySuggestion()->toStdString();

    // With three tags the first two go (untagging an image in use is allowed while another tag holds it)
    // and the last is refused: the error names it and says what went and what stays.
    for (const char* tag : {"pallesk/tiny:two", "pallesk/tiny:three"})
        docker({QStringLiteral("tag"), QStringLiteral("pallesk/tiny:1"), QString::fromLatin1(tag)});
    // The engine decides the order of the tags, so the expectations below use positions in this
    // list and not fixed names. deleteItem goes through the same list: indexes 0 and 1 succeed and
    // index 2 is refused.
    const QStringList tags = provider->namesRemovedByDeleting(tiny.path);
    ASSERT_EQ(tags.size(), 3) << tags.join(u',').toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("pallesk/tiny:two")));
    const auto partly = dockerError([&] { provider->deleteItem(tiny.path); });
    ASSERT_TRUE(partly);
    EXPECT_EQ(partly->description(), QStringLiteral("“%1” couldn’t be removed.").arg(tags.at(2)));
    EXPECT_TRUE(partly->recoverySuggestion()->endsWith(
        QStringLiteral(" “%1” and “%2” were removed; “%3” stays.").arg(tags.at(0), tags.at(1), tags.at(2))))
        << partly->recoverySuggestion()->toStdString();
    // The path found before the removals still leads to the image, since it comes from the
    // identifier; the name is now the one remaining tag.
    EXPECT_EQ(provider->item(tiny.path).name, tags.at(2));
    EXPECT_EQ(provider->namesRemovedByDeleting(QStringLiteral("/Containers/web")), QStringList{"web"});

    const auto built = named(QStringLiteral("/Images"), QStringLiteral("pallesk/built:1"));
    provider->deleteItem(built.path);
    EXPECT_FALSE(provider->existingItem(built.path)) << "its one tag held \"/\"";

    // Removal is never forced, so the engine refuses the running container, while idle, which was
    // never started, goes.
    const auto running = dockerError([&] { provider->deleteItem(QStringLiteral("/Containers/web")); });
    ASSERT_TRUE(running);
    EXPECT_EQ(running->kind(), DockerError::Kind::removalFailed);
    provider->deleteItem(QStringLiteral("/Containers/idle"));
    EXPECT_FALSE(provider->existingItem(QStringLiteral("/Containers/idle")));
    provider->deleteItem(QStringLiteral("/Volumes/data2"));
    EXPECT_FALSE(provider->existingItem(QStringLiteral("/Volumes/data2")));

    // The first RUN step's record is the parent of the second's.
    std::optional<FileItem> parent;
    // A cache record is named by its description, which ends with the command of its build step;
    // that ending is the only part known beforehand.
    for (const auto& item : provider->contentsOfFolder(QStringLiteral("/Build Cache")))
        if (item.name.endsWith(QStringLiteral("echo one > /one")))
            parent = item;
    ASSERT_TRUE(parent);
    // The refusal comes from looking at the listing again: after the prune the record is still
    // there because the second step's record depends on it, and removeBuildCache turns that into
    // an error. The reason is thrown with a small first letter and shown with a capital one.
    const auto shared = dockerError([&] { provider->deleteItem(parent->path); });
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->recoverySuggestion()->startsWith(QStringLiteral("Other build cache depends on it.")));
    EXPECT_TRUE(provider->existingItem(parent->path));
}

// A container that writes "out N" to standard output and "err N" to standard error every half second.
const QString talkerScript = QStringLiteral(
    "trap 'exit 0' TERM; i=0; while true; do i=$((i+1)); echo \"out $i\"; echo \"err $i\" >&2; "
    "sleep 0.5; done");

// The numbers of the lines "PREFIX N", in order; fails the case on any other line.
QList<int> numbersOf(const QList<DockerLogLine>& lines, const QString& prefix, bool isError)
{
    QList<int> numbers;
    for (const auto& line : lines) {
        // Passes over lines of the other stream and lines with another prefix, so one reply can be
        // examined once per stream.
        if (line.isError != isError || !line.text.startsWith(prefix + u' '))
            continue;
        // The query asks for timestamps, so every matching line must carry a date.
        EXPECT_TRUE(line.date) << line.text.toStdString();
        // Skips the prefix and the space after it: for "out 12" the slice starts at 4 and gives
        // 12.
        numbers.append(line.text.sliced(prefix.size() + 1).toInt());
    }
    return numbers;
}

// Waits (up to 30 s) until the container has written something, read by a reader of its own.
void waitForOutput(const DockerEngine& engine, const QString& id)
{
    // Reading moves a reader's position, so waiting with the reader under test would use up the
    // lines its case wants to see.
    DockerContainerLogs probe(engine, id);
    for (int i = 0; i < 300 && probe.readNewLines().isEmpty(); ++i)
        QThread::msleep(100);
}

// Gives an empty list for 0, which would match an empty result; the cases therefore assert that
// the compared lines are not empty wherever output is required.
QList<int> oneTo(int last)
{
    QList<int> numbers;
    for (int i = 1; i <= last; ++i)
        numbers.append(i);
    return numbers;
}

TEST_F(DockerEngineTest, LogsComeOnceEachFromTheTailOnAndAFailedReadKeepsItsPlace)
{
    // With "-d" the client prints the new container's identifier and a line break, which trimming
    // removes.
    const QString id = QString::fromUtf8(docker({"run", "-d", "--network", "none", "--name", "talker",
                                                 "pallesk/tiny:1", "sh", "-c", talkerScript})
                                             .trimmed());
    waitForOutput(provider->engine(), id);
    DockerContainerLogs logs(provider->engine(), id);
    const auto first = logs.readNewLines();
    const auto out = numbersOf(first, QStringLiteral("out"), false);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out, oneTo(out.size()));
    // value(0) gives 0 for an empty list, so missing error lines fail the comparison without an
    // out-of-range access.
    EXPECT_EQ(numbersOf(first, QStringLiteral("err"), true).value(0), 1) << "standard error is marked";
    EXPECT_EQ(logs.hasTTY(), false);
    ASSERT_TRUE(logs.lastTimestamp());
    // The next request starts at the whole second of the last line. With output every half second
    // the engine can send lines of that second again, and the reader has to drop those it has
    // already given.
    EXPECT_EQ(logs.logsQuery(),
              QStringLiteral("stdout=1&stderr=1&timestamps=1&since=%1").arg(logs.lastTimestamp()->seconds));

    // Read again (as often as it takes) until the container has written more.
    auto second = logs.readNewLines();
    // Ends after 300 rounds of 100 ms, so a silent container fails the assertion below instead of
    // hanging the case. Every read is added to the same list, so no error lines get lost in
    // between.
    for (int i = 0; i < 300 && numbersOf(second, QStringLiteral("out"), false).isEmpty(); ++i) {
        QThread::msleep(100);
        second += logs.readNewLines();
    }
    const auto more = numbersOf(second, QStringLiteral("out"), false);
    ASSERT_FALSE(more.isEmpty());
    EXPECT_EQ(out + more, oneTo(out.size() + more.size())) << "nothing twice, nothing lost";
    // Compared with its own length, not with the count of "out" lines, because a read can fall
    // between the two writes of one round.
    const auto errors = numbersOf(first + second, QStringLiteral("err"), true);
    EXPECT_EQ(errors, oneTo(errors.size()));

    // The query shows the reader's position. A failed read must leave it unchanged, so that a
    // later read goes on from the same place.
    const auto position = logs.logsQuery();
    docker({"rm", "-f", id});
    const auto gone = dockerError([&] { (void)logs.readNewLines(); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->kind(), DockerError::Kind::requestFailed);
    EXPECT_EQ(logs.logsQuery(), position);
}

TEST_F(DockerEngineTest, ATerminalsLogsAreReadUnframedAndASilentContainerGivesNothing)
{
    // With "-t" the output comes through a terminal, as one stream without frames. The script
    // wraps "tty" in colour codes and appends a window title after the number; unless both are
    // stripped, the prefix does not match or the number does not parse.
    const QString id = QString::fromUtf8(
        docker({"run", "-d", "-t", "--network", "none", "--name", "tty", "pallesk/tiny:1", "sh", "-c",
                QStringLiteral(
                    "trap 'exit 0' TERM; i=0; while true; do i=$((i+1)); "
                    "printf '\\033[1;32mtty\\033[0m %s\\033]0;title\\007\\n' \"$i\"; sleep 0.5; done")})
            .trimmed());
    waitForOutput(provider->engine(), id);
    const auto logs = provider->containerLogs(QStringLiteral("/Containers/tty"));
    const auto lines = logs->readNewLines();
    EXPECT_EQ(logs->hasTTY(), true);
    // A terminal does not keep standard error apart, so the lines are looked for as standard
    // output.
    const auto numbers = numbersOf(lines, QStringLiteral("tty"), false);
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_EQ(numbers, oneTo(numbers.size()));
    for (const auto& line : lines) {
        EXPECT_FALSE(line.text.contains(u'\r')) << "the terminal's CRLF is one break";
        EXPECT_FALSE(line.text.contains(QChar(0x1b))) << "colours and titles are dropped";
    }

    // The reader can be created for an unknown container; only the read fails. That failure must
    // not settle whether the container has a terminal.
    DockerContainerLogs missing(provider->engine(), QStringLiteral("no-such-container"));
    EXPECT_THROW((void)missing.readNewLines(), DockerError);
    EXPECT_FALSE(missing.hasTTY()) << "asked again by the next read";

    // idle was never started and has written nothing, so there is no timestamp to go on from and
    // the query keeps its first form with the tail limit.
    const auto idle = provider->containerLogs(QStringLiteral("/Containers/idle"));
    EXPECT_TRUE(idle->readNewLines().isEmpty());
    EXPECT_TRUE(idle->logsQuery().endsWith(QStringLiteral("&tail=1000")));
    EXPECT_THROW((void)provider->containerLogs(QStringLiteral("/Volumes/data1")), FileSystemProviderError);
}

TEST_F(DockerEngineTest, CleanUpRemovesWhatItEstimated)
{
    // Writes 1000 × 100 = 100,000 bytes into the container's own layer and exits, which leaves a
    // stopped container of known minimum size. The checks below use lower bounds because the layer
    // may hold more.
    docker({"run", "--network", "none", "--name", "writer", "pallesk/tiny:1", "busybox", "dd", "if=/dev/zero",
            "of=/zeros", "bs=1000", "count=100"});
    const DockerCleanUp cleanUp(provider->engine());
    using enum DockerCleanUp::Target;
    const auto before = cleanUp.estimate();
    EXPECT_EQ(before.value(stoppedContainers).itemCount, 3) << "idle, user and writer";
    EXPECT_GE(before.value(stoppedContainers).sizeInBytes, 100000);
    EXPECT_EQ(before.value(unusedImages).itemCount, 1) << "pallesk/built:1";
    EXPECT_GE(before.value(unusedImages).sizeInBytes, 1);
    // The container user still exists at this point and holds data1, so the estimate counts data2
    // alone, although the clean-up can take data1 as well.
    EXPECT_EQ(before.value(unusedVolumes).itemCount, 1) << "data2";

    // The result is the number of bytes freed over all the chosen targets.
    EXPECT_GE(cleanUp.clean({stoppedContainers, unusedImages, unusedVolumes}), 100000) << "writer's layer";
    QStringList left;
    for (const auto& folder :
         {QStringLiteral("/Containers"), QStringLiteral("/Images"), QStringLiteral("/Volumes")})
        for (const auto& item : provider->contentsOfFolder(folder))
            left.append(item.name);
    // The names come in the order of the folders visited: one container, one image and no volume.
    // tiny stays because web still uses it.
    EXPECT_EQ(left, (QStringList{"web", "pallesk/tiny:1"}))
        << "an engine before 1.42 refuses the volume filter \"all\" and prunes every unused volume without "
           "it "
           "(data1 too, once its container is gone)";
    const auto after = cleanUp.estimate();
    EXPECT_EQ(after.value(stoppedContainers), DockerCleanUp::Estimate{});
    EXPECT_EQ(after.value(unusedImages), DockerCleanUp::Estimate{});
}

// The provider was connected while the daemon ran. Its root listing needs no engine, so the four
// folders still appear, while opening one sends a request and fails with notRunning.
TEST_F(DockerEngineTest, AStoppedEngineStillShowsTheRootAndFailsTheFolders)
{
    dockerd->server().stop();
    EXPECT_EQ(provider->contentsOfFolder(QStringLiteral("/")).size(), 4);
    const auto stopped = dockerError([&] { (void)provider->contentsOfFolder(QStringLiteral("/Images")); });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->kind(), DockerError::Kind::notRunning);
    // locate reports the missing engine as an empty result, not as an exception.
    EXPECT_FALSE(DockerEngine::locate({socketPath()}));
}

} // namespace
} // namespace Pallesk::Testing
