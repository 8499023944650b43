// Walks over listings of a server that answers a folder tree without end.
#include "FileSystemProviderError.h"
#include "FolderWalkStep.h"
#include "InMemoryProvider.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "TransferTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <atomic>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const QString tooDeep =
    QStringLiteral("Its folders go deeper than 256 levels or make a path longer than 4,096 bytes.");
const QString insideItself = QStringLiteral("The server lists this folder inside itself.");

// A server whose folder "/loop" lies wrongly once `broken` is set: "again" lists a folder "again" inside
// itself level after level (with a long name, 200 characters), or "/loop" lists its parent "/" as a child.
// It gives up after 1,000 listings, so a walk without a guard ends (without the error) instead of hanging.
class EndlessServer final : public InMemoryProvider {
public:
    enum class Kind { again, longNames, parentAsChild };

    explicit EndlessServer(Kind kind) : m_kind(kind)
    {
        addFolder(QStringLiteral("/loop"));
        addFile(QStringLiteral("/loop/file"), 3);
    }

    std::atomic<bool> broken{true};
    std::atomic<int> listings{0};

    QList<FileItem> contentsOfFolder(const QString& path) override
    {
        if (!broken || ++listings > 1000 || !path.startsWith(QStringLiteral("/loop")))
            return InMemoryProvider::contentsOfFolder(path);
        if (m_kind == Kind::parentAsChild) {
            auto parent = makeItem(QStringLiteral("/"), true);
            parent.name = QStringLiteral("server");
            return {parent};
        }
        return {makeItem(ProviderPath::join(path, childName()), true)};
    }

    FileItem item(const QString& path) override
    {
        if (path.startsWith(QStringLiteral("/loop/")))
            return makeItem(path, true);
        return InMemoryProvider::item(path);
    }

private:
    [[nodiscard]] QString childName() const
    {
        return m_kind == Kind::longNames ? QString(200, u'n') : QStringLiteral("again");
    }

    Kind m_kind;
};

struct WalkCase {
    const char* label;
    EndlessServer::Kind kind;
    QString reason;
    // The walk must end by this many listings.
    int listingsAtMost;
};

const QList<WalkCase> walkCases = {
    {"again inside every again", EndlessServer::Kind::again, tooDeep, 258},
    {"paths beyond 4,096 bytes", EndlessServer::Kind::longNames, tooDeep, 22},
    {"the parent listed as a child", EndlessServer::Kind::parentAsChild, insideItself, 1},
};

QString reasonOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemProviderError& providerError) {
        return providerError.reason();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    }
}

class FolderWalkTest : public ::testing::Test {
protected:
    EngineRun copyLoop(const std::shared_ptr<EndlessServer>& server, const EngineOptions& options = {})
    {
        return runEngine(
            makeRequest(TransferKind::copy, {QStringLiteral("/loop")}, server, folder.path(), local),
            options);
    }

    TemporaryFolder folder;
    std::shared_ptr<DirectoryTestProvider> local =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("local"));
};

} // namespace

TEST_F(FolderWalkTest, TheCountOfACopyEndsWithTheError)
{
    for (const auto& walk : walkCases) {
        SCOPED_TRACE(walk.label);
        const auto server = std::make_shared<EndlessServer>(walk.kind);
        const auto run = copyLoop(server);
        ASSERT_TRUE(run.error);
        EXPECT_EQ(reasonOf(run.error), walk.reason);
        EXPECT_LE(server->listings.load(), walk.listingsAtMost);
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("loop"))));
    }
}

// The tree is whole while it is counted and goes wrong while it is copied: the copy's own walk stops at its
// limit, having made folders and no file. (Long names are left out here: the local copy's longer paths meet
// the system's own limit first.) The count keeps no listings for the copy here, so that the copy lists the
// folders again.
TEST_F(FolderWalkTest, TheStreamingCopyEndsWithTheError)
{
    for (const auto& walk : walkCases) {
        if (walk.kind == EndlessServer::Kind::longNames)
            continue;
        SCOPED_TRACE(walk.label);
        const auto server = std::make_shared<EndlessServer>(walk.kind);
        server->broken = false;
        EngineOptions options;
        options.onReport = [&server](const TransferProgress&) { server->broken = true; };
        options.listingBudget = 0;
        const auto run = copyLoop(server, options);
        ASSERT_TRUE(run.error);
        EXPECT_EQ(reasonOf(run.error), walk.reason);
        EXPECT_LE(server->listings.load(), walk.listingsAtMost);
        EXPECT_FALSE(
            QDirIterator(folder.filePath(QStringLiteral("loop")), QDir::Files, QDirIterator::Subdirectories)
                .hasNext());
        EXPECT_EQ(run.arrivedFiles, 0);
        QDir(folder.filePath(QStringLiteral("loop"))).removeRecursively();
    }
}

TEST_F(FolderWalkTest, TheSearchWalkEndsWithTheError)
{
    for (const auto& walk : walkCases) {
        SCOPED_TRACE(walk.label);
        const auto server = std::make_shared<EndlessServer>(walk.kind);
        std::exception_ptr error;
        try {
            walkItems(
                QStringLiteral("/loop"), [&](const QString& path) { return server->contentsOfFolder(path); },
                [](QList<FileItem>) {});
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(reasonOf(error), walk.reason);
        EXPECT_LE(server->listings.load(), walk.listingsAtMost);
    }
}

TEST(FolderWalkStepTests, RefusesAnAncestorAndNamesTheFolder)
{
    const auto top = FolderWalkStep::start(QStringLiteral("/a/"));
    const auto b = FolderWalkStep::enter(top, QStringLiteral("/a/b"));
    EXPECT_EQ(b->depth(), 1);
    for (const auto& again : {QStringLiteral("/a"), QStringLiteral("/a/b/")}) {
        try {
            (void)FolderWalkStep::enter(b, again);
            ADD_FAILURE() << again.toStdString();
        } catch (const FileSystemProviderError& error) {
            EXPECT_EQ(error,
                      FileSystemProviderError::operationFailed(ProviderPath::normalize(again), insideItself));
        }
    }
    // Above the start is inside itself too.
    EXPECT_THROW((void)FolderWalkStep::enter(b, QStringLiteral("/")), FileSystemProviderError);
    // A folder of the same name further down, or one that merely starts alike, is no loop.
    EXPECT_NO_THROW((void)FolderWalkStep::enter(b, QStringLiteral("/a/b/a")));
    EXPECT_NO_THROW((void)FolderWalkStep::enter(top, QStringLiteral("/a/bb")));
}
