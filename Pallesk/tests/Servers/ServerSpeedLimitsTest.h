#pragma once

// Two saved servers (A with limits, B without) in a store of their own and the speed limits that follow it:
// the fixture shared by the speed-limit tests of every kind.
#include "Defaults.h"
#include "LocalFileSystemProvider.h"
#include "SMBDestination.h"
#include "SavedServerStore.h"
#include "ServerSpeedLimits.h"
#include "TemporaryFolder.h"
#include "TransferQueue.h"

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// A folder of this computer under the identity of a saved server's provider, so transfers to it count as
// transfers with that server.
inline std::shared_ptr<LocalFileSystemProvider> providerOf(const SavedServer& server)
{
    return LocalFileSystemProvider::create(server.providerID());
}

class ServerSpeedLimitsTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    Defaults defaults{QStringLiteral("test.speed-limits"), folder.path()};
    SavedServerStore store{defaults};
    ServerSpeedLimits limits{store};
    SavedServer a{QUuid::createUuid(), QStringLiteral("A"), SMBDestination{QStringLiteral("a"), {}, {}}};
    SavedServer b{QUuid::createUuid(), QStringLiteral("B"), SMBDestination{QStringLiteral("b"), {}, {}}};
    FileSystemProviderPtr local = LocalFileSystemProvider::create();

    void SetUp() override
    {
        a.downloadLimitInBytesPerSecond = 1000;
        a.uploadLimitInBytesPerSecond = 2000;
        store.addIfNew(a);
        store.addIfNew(b);
    }

    TransferRequest request(FileSystemProviderPtr source, FileSystemProviderPtr destination)
    {
        TransferRequest request;
        request.sourceProvider = std::move(source);
        request.destinationProvider = std::move(destination);
        return request;
    }
};

} // namespace Pallesk::Testing
