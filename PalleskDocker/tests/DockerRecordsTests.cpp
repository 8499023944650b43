/*
 * Checks the path from the engine's JSON to what a user browses: decoding into records, the values
 * derived from them, the file items built by DockerRecord, and the folders and refusals of
 * DockerFileSystemProvider. The tests run on literal JSON and hand-filled records, and where an
 * engine object is needed it gets a null transport, so no Docker has to be running. Many
 * expectations concern values that are absent, null or unusable, because the result differs by
 * field: some become an empty optional, some fall back to another value, and some make decoding
 * fail.
 */
#include "DockerEngine.h"
#include "DockerError.h"
#include "DockerFileSystemProvider.h"
#include "DockerRecord.h"
#include "FileSystemProviderError.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// Only DockerDecodingError counts as a refusal. Another exception type leaves this function and
// fails the running test, so a decoder that starts to throw something else is noticed.
template <typename Work> bool failsToDecode(Work work)
{
    try {
        work();
    } catch (const DockerDecodingError&) {
        return true;
    }
    return false;
}

} // namespace

TEST(DockerEngineRecords, DecodeWhatTheEngineSendsAndRefuseMissingKeys)
{
    // A key left out (Containers) and a key set to null (BuildCache) both end as an empty
    // optional, which stays distinct from an empty list. Null RepoTags give no tags, and the -1 in
    // SharedSize is accepted.
    const auto onlyImages = DockerSystemUsage::decode(
        R"({"Images":[{"Id":"sha256:0123456789abcdef","RepoTags":null,"Created":1,"Size":5,"SharedSize":-1,
            "Containers":0}],"BuildCache":null})");
    ASSERT_TRUE(onlyImages.images);
    EXPECT_FALSE(onlyImages.containers);
    EXPECT_FALSE(onlyImages.buildCache) << "null, as engines of API 1.41 send it";
    EXPECT_TRUE(onlyImages.images->first().tags().isEmpty());

    // Unlike the top-level lists, fields inside an entry can be required: this container has its
    // other values but no Names, and the whole decode fails instead of skipping the entry.
    EXPECT_TRUE(failsToDecode([] {
        (void)DockerSystemUsage::decode(R"({"Containers":[{"Id":"a","Image":"i","ImageID":"x","State":"s",
            "Status":"t","Created":1}]})");
    })) << "no Names";
    EXPECT_TRUE(failsToDecode([] {
        (void)DockerSystemUsage::decode(
            R"({"Volumes":[{"Name":"v","Driver":"local","UsageData":{"Size":1}}]})");
    })) << "usage without RefCount";
    EXPECT_TRUE(failsToDecode([] { (void)DockerSystemUsage::decode(R"({"Images":[{"Id":5}]})"); }));
    EXPECT_TRUE(failsToDecode([] { (void)DockerSystemUsage::decode("not json"); }));
    // A fraction in Created must not be quietly cut to a whole number.
    EXPECT_TRUE(
        failsToDecode([] { (void)DockerSystemUsage::decode(R"({"Images":[{"Id":"a","Created":1.5}]})"); }));

    // A port set to null is exposed but not published and reads as an empty optional, while
    // 443/tcp holds a list of one binding. Config says nothing about a terminal here, and hasTTY
    // is then false.
    const auto details = DockerContainerDetails::decode(
        R"({"Id":"c","State":{"Status":"running"},"Config":{"Image":"web"},
            "NetworkSettings":{"Ports":{"80/tcp":null,"443/tcp":[{"HostIp":"0.0.0.0","HostPort":"8443"}]}}})");
    ASSERT_TRUE(details.ports);
    EXPECT_FALSE(details.ports->value(QStringLiteral("80/tcp")));
    EXPECT_EQ(details.ports->value(QStringLiteral("443/tcp"))->size(), 1);
    EXPECT_FALSE(details.hasTTY);
}

TEST(DockerEngineRecords, DerivedValues)
{
    // Without names the id stands in. Otherwise the first name is used and loses one leading
    // slash, not all of them: "//x" becomes "/x".
    DockerContainer container;
    container.id = QStringLiteral("abc");
    EXPECT_EQ(container.name(), QStringLiteral("abc"));
    container.names = {QStringLiteral("//x"), QStringLiteral("/alias")};
    EXPECT_EQ(container.name(), QStringLiteral("/x"));

    // The fraction is dropped, not rounded up, so .999999999 equals the same time without a
    // fraction. Empty, unreadable and absent texts all give no date.
    const auto date = parseDockerDate(QStringLiteral("2026-01-02T03:04:05.999999999Z"));
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, parseDockerDate(QStringLiteral("2026-01-02T03:04:05Z")));
    EXPECT_EQ(date->toSecsSinceEpoch(),
              QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch());
    EXPECT_FALSE(parseDockerDate(QString()));
    EXPECT_FALSE(parseDockerDate(QStringLiteral("yesterday")));
    EXPECT_FALSE(parseDockerDate(std::nullopt));
}

TEST(DockerEngine, TextsOfRequestsAndErrors)
{
    // The slash has to be escaped, or the image name would split into two parts of the request
    // path; the colon may stay.
    EXPECT_EQ(DockerEngine::escapedPathComponent(QStringLiteral("pallesk/tiny:1 a")),
              QStringLiteral("pallesk%2Ftiny:1%20a"));
    EXPECT_EQ(DockerEngine::escapedPathComponent(QStringLiteral("abc123")), QStringLiteral("abc123"));
    // Decoded, the value is the JSON object {"dangling":["true"]}.
    EXPECT_EQ(DockerEngine::filtersQuery({{QStringLiteral("dangling"), {QStringLiteral("true")}}}),
              QStringLiteral("filters=%7B%22dangling%22%3A%5B%22true%22%5D%7D"));
    EXPECT_EQ(DockerEngine::errorMessage(404, R"({"message":"no such image: foo"})"),
              QStringLiteral("no such image: foo"));
    // The sentence with the status steps in when the body is empty or its message is not a string.
    EXPECT_EQ(DockerEngine::errorMessage(500, ""), QStringLiteral("Docker answered with status 500."));
    EXPECT_EQ(DockerEngine::errorMessage(500, R"({"message":5})"),
              QStringLiteral("Docker answered with status 500."));
    // The text is trimmed, its first letter raised and a full stop added unless there is one.
    // Raising can lengthen the text, as ß becomes SS, so the first letter cannot be replaced in
    // place one for one. Blank text leaves just the full stop.
    EXPECT_EQ(DockerError::sentence(QStringLiteral(" no such image: foo\n")),
              QStringLiteral("No such image: foo."));
    EXPECT_EQ(DockerError::sentence(QStringLiteral("done.")), QStringLiteral("Done."));
    EXPECT_EQ(DockerError::sentence(QStringLiteral("ßig")), QStringLiteral("SSig."));
    EXPECT_EQ(DockerError::sentence(QStringLiteral("  ")), QStringLiteral("."));
    EXPECT_EQ(
        DockerError::containerActionFailed(QStringLiteral("web"), QStringLiteral("stop"), {}).description(),
        QStringLiteral("“web” couldn’t stop."));
    // 1.44 is both the ceiling and the default: 1.41 is kept, 1.45 is lowered, and an empty
    // version becomes 1.44.
    EXPECT_EQ(DockerEngine::agreedVersion(QStringLiteral("1.41")), QStringLiteral("1.41"));
    EXPECT_EQ(DockerEngine::agreedVersion(QStringLiteral("1.45")), QStringLiteral("1.44"));
    EXPECT_EQ(DockerEngine::agreedVersion(QString()), QStringLiteral("1.44"));
    EXPECT_FALSE(DockerEngine(std::shared_ptr<const DockerTransport>()).hostURL());
}

TEST(DockerRecord, ItemsOfEachKind)
{
    DockerImage untagged{
        QStringLiteral("sha256:0123456789abcdef"), QStringList{QStringLiteral("<none>:<none>")}, 10, 5, 0, 0};
    const auto image = DockerRecord::image(untagged);
    EXPECT_EQ(image.item.path, QStringLiteral("/Images/0123456789ab"));
    EXPECT_EQ(image.item.name, QStringLiteral("0123456789ab"));
    EXPECT_EQ(*image.item.kindDescription, QStringLiteral("Image (untagged)"));
    EXPECT_FALSE(image.item.status->isActive);
    untagged.repoTags = QStringList{QStringLiteral("pallesk/tiny:1")};
    // A container count above zero is what makes an image active.
    untagged.containerCount = 2;
    EXPECT_EQ(DockerRecord::image(untagged).item.name, QStringLiteral("pallesk/tiny:1"));
    EXPECT_TRUE(DockerRecord::image(untagged).item.status->isActive);

    struct StateCase {
        const char* state;
        bool active;
        const char* label;
    };
    // Paused and restarting containers count as active too. An empty state still gives a label,
    // though an empty one, so the label can be read without a check.
    for (const auto& c : {StateCase{"running", true, "Running"}, StateCase{"paused", true, "Paused"},
                          StateCase{"restarting", true, "Restarting"}, StateCase{"exited", false, "Exited"},
                          StateCase{"dead", false, "Dead"}, StateCase{"", false, ""}}) {
        DockerContainer container;
        container.id = QStringLiteral("c1");
        container.names = {QStringLiteral("/web")};
        container.state = QString::fromLatin1(c.state);
        const auto record = DockerRecord::container(container);
        EXPECT_EQ(record.item.status->isActive, c.active) << c.state;
        EXPECT_EQ(*record.item.status->label, QString::fromLatin1(c.label));
        EXPECT_EQ(record.item.sizeInBytes, 0) << "a container always has a size";
    }

    // A size of -1 becomes no size instead of a negative one, while the 1 beside it makes the
    // volume active. With the usage data gone, the volume counts as inactive.
    DockerVolume volume{QStringLiteral("data"),        QStringLiteral("local"), {}, {}, {},
                        DockerVolume::UsageData{-1, 1}};
    EXPECT_FALSE(DockerRecord::volume(volume).item.sizeInBytes);
    EXPECT_TRUE(DockerRecord::volume(volume).item.status->isActive);
    volume.usageData.reset();
    EXPECT_FALSE(DockerRecord::volume(volume).item.status->isActive);

    DockerBuildCacheRecord cache;
    cache.id = QStringLiteral("k1");
    cache.createdAt = QStringLiteral("2026-01-02T03:04:05Z");
    // This text is no date, so modifiedAt falls back to the creation date. The name likewise falls
    // back to the id.
    cache.lastUsedAt = QStringLiteral("never");
    const auto built = DockerRecord::buildCache(cache);
    EXPECT_EQ(built.item.name, QStringLiteral("k1"));
    EXPECT_EQ(built.item.modifiedAt, built.createdAt);
    EXPECT_EQ(*built.item.kindDescription, QStringLiteral("Build cache"));

    DockerSystemUsage usage;
    // Names become the last part of an item's path, where ".." would mean the parent folder. Only
    // "data" is left, hence the size of 1.
    usage.volumes = QList<DockerVolume>{volume, DockerVolume{QStringLiteral(".."), QStringLiteral("local")}};
    EXPECT_EQ(DockerRecord::records(DockerCategory::volumes, usage).size(), 1)
        << "an unusable name is left out";
    // A category that is absent from the usage gives an empty list, not an error.
    EXPECT_TRUE(DockerRecord::records(DockerCategory::images, usage).isEmpty());
}

TEST(DockerFileSystemProvider, PortLinesSortAsTextAndShowUnpublishedPorts)
{
    using Bindings = std::optional<QList<DockerPortBinding>>;
    // The two bindings to 8080, one for IPv4 and one for IPv6, merge into a single line. 443/tcp
    // has no bindings and shows as the bare port, and 53/udp has a binding without a host port and
    // gives no line. Sorting is by character, so 10000 comes before 8080.
    const QMap<QString, Bindings> ports{
        {QStringLiteral("80/tcp"),
         QList<DockerPortBinding>{{QStringLiteral("0.0.0.0"), QStringLiteral("8080")},
                                  {QStringLiteral("::"), QStringLiteral("8080")},
                                  {QStringLiteral("0.0.0.0"), QStringLiteral("10000")}}},
        {QStringLiteral("443/tcp"), std::nullopt},
        {QStringLiteral("53/udp"), QList<DockerPortBinding>{{QStringLiteral("0.0.0.0"), std::nullopt}}},
    };
    EXPECT_EQ(dockerPortLines(ports),
              (QStringList{QStringLiteral("443/tcp"), QStringLiteral("localhost:10000 → 80/tcp"),
                           QStringLiteral("localhost:8080 → 80/tcp")}));
}

TEST(DockerFileSystemProvider, AnswersWithoutTheEngine)
{
    // No transport at all: nothing here may send a request.
    DockerFileSystemProvider provider{DockerEngine(std::shared_ptr<const DockerTransport>())};
    const auto root = provider.contentsOfFolder(QStringLiteral("/"));
    ASSERT_EQ(root.size(), 4);
    EXPECT_EQ(root.at(3).path, QStringLiteral("/Build Cache"));
    EXPECT_TRUE(root.at(3).isFolder());
    EXPECT_EQ(provider.item(QStringLiteral("/")).name, QStringLiteral("Docker"));
    const auto details = provider.details(QStringLiteral("/Images"));
    EXPECT_EQ(details.additionalAttributesTitle, QStringLiteral("Object"));
    EXPECT_TRUE(details.additionalAttributes.isEmpty());

    EXPECT_EQ(provider.listColumnTitles(QStringLiteral("/Containers")),
              (ListColumnTitles{QStringLiteral("Created"), QStringLiteral("State")}));
    EXPECT_EQ(provider.listColumnTitles(QStringLiteral("/Build Cache")).date, QStringLiteral("Last Used"));
    EXPECT_EQ(provider.listColumnTitles(QStringLiteral("/")), ListColumnTitles::standard());
    EXPECT_EQ(DockerFileSystemProvider::symbolName(QStringLiteral("/")), QStringLiteral("cube.transparent"));
    EXPECT_EQ(DockerFileSystemProvider::symbolName(QStringLiteral("/Volumes")), QStringLiteral("cylinder"));
    // Only the root and the category folders are asked to have a symbol of their own; an object
    // inside a category gets none. In the same way, the Containers folder is not itself a
    // container.
    EXPECT_FALSE(DockerFileSystemProvider::symbolName(QStringLiteral("/Volumes/data")));
    EXPECT_FALSE(DockerFileSystemProvider::isContainer(provider.item(QStringLiteral("/Containers"))));

    // The id from the path is copied, not the name shown, which for a build step is the command's
    // text.
    FileItem cache;
    cache.path = QStringLiteral("/Build Cache/k1");
    cache.name = QStringLiteral("RUN make");
    EXPECT_EQ(provider.copyablePath(cache), QStringLiteral("k1"));

    // In turn: a path that is too deep, one with an empty object name, and one in an unknown
    // category. A category folder itself cannot be deleted either. These are path errors, unlike
    // the DockerError expected for operations below.
    for (const auto& path :
         {QStringLiteral("/Images/a/b"), QStringLiteral("/Images/"), QStringLiteral("/x")}) {
        EXPECT_THROW((void)provider.contentsOfFolder(path), FileSystemProviderError) << path.toStdString();
        EXPECT_THROW(provider.deleteItem(QStringLiteral("/Images")), FileSystemProviderError);
    }
    // The kind is compared as well, so a DockerError for another reason, such as a failed request,
    // does not pass as a refusal.
    const auto refused = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (const DockerError& error) {
            return error.kind() == DockerError::Kind::notSupported;
        }
        return false;
    };
    // The path is well formed, so what gets refused is the operation and not the path. The refusal
    // has to come before any request, as there is no transport to send one.
    const QString object = QStringLiteral("/Images/0123456789ab");
    EXPECT_TRUE(refused([&] { provider.createFolder(QStringLiteral("/Images/new")); }));
    EXPECT_TRUE(refused([&] { provider.copyItem(object, QStringLiteral("/Images/copy"), {}); }));
    EXPECT_TRUE(refused([&] { provider.moveItem(object, QStringLiteral("/Images/moved"), {}); }));
    EXPECT_TRUE(refused([&] { (void)provider.moveToTrash(object); }));
    EXPECT_TRUE(refused([&] { (void)provider.readContents(object); }));
    EXPECT_TRUE(refused([&] { (void)provider.makeWriter(object); }));
    EXPECT_TRUE(refused([&] { (void)provider.makeSizedWriter(object, 5); }));
}
