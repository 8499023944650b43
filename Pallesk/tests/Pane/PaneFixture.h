#pragma once

#include "Defaults.h"
#include "DeferredProvider.h"
#include "FolderViewOptionsStore.h"
#include "PaneBrowsingCommands.h"
#include "PaneController.h"
#include "QueuedCalls.h"
#include "RecentFolderStore.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace Pallesk::Testing {

// A pane over a provider whose listings the test answers, with stores of its own.
class PaneFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (pane)
            pane->tearDown();
    }

    void makePane(const QString& path, FileSystemProviderPtr source = {})
    {
        pane = std::make_unique<PaneController>(source ? source : provider, path, FileViewMode::list,
                                                PaneServices{&defaults, &viewOptions, &recentFolders});
        pane->hasWindow = [] { return false; };
    }

    // A started pane whose first listing (path with items) has been applied.
    void startAt(const QString& path, const QList<FileItem>& items)
    {
        makePane(path);
        pane->start();
        answer(path, items);
    }

    // Answers the waiting listing of path and waits until the pane applied it.
    void answer(const QString& path, const QList<FileItem>& items)
    {
        ASSERT_TRUE(waitForListing(path)) << path.toStdString();
        provider->completeListing(path, items);
        ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
    }

    // Waits, running the event loop, until a listing of path waits for its answer.
    bool waitForListing(const QString& path, DeferredProvider* source = nullptr)
    {
        auto* listed = source ? source : provider.get();
        return waitUntil([&] { return listed->pendingListings().contains(path); });
    }

    bool waitForContentTypeRequests(int count)
    {
        return waitUntil([&] { return provider->pendingContentTypes().size() >= count; });
    }

    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // Waits until the pane's work on the pool has ended and landed, and what it queued has run: the moment
    // after which a listing, a refresh or an answer that must not come would be there. A listing or content
    // type that waits for its answer holds the pool, and then this fails after 30 s.
    [[nodiscard]] static bool settle() { return settleJobs() && runQueuedCalls(); }

    // The pane's browsing commands, as its bridge hands them on.
    void send(const Command& command) { PaneBrowsingCommands(*pane).perform(command); }
    [[nodiscard]] bool browsingEnabled(const QString& id) const
    {
        return PaneBrowsingCommands(*pane).isEnabled(id);
    }

    [[nodiscard]] QStringList rowPaths() const
    {
        QStringList paths;
        for (const auto& item : pane->items())
            paths.append(item.path);
        return paths;
    }

    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    std::shared_ptr<DeferredProvider> provider = std::make_shared<DeferredProvider>();
    std::unique_ptr<PaneController> pane;
};

} // namespace Pallesk::Testing
