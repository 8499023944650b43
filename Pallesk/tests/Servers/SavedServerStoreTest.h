#pragma once

// The saved-server store over defaults of its own in a temporary folder, counting its change notifications:
// the fixture shared by the store's tests of every kind.
#include "Defaults.h"
#include "NotificationCenter.h"
#include "SavedServerStore.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

inline QJsonArray parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

class SavedServerStoreTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    Defaults defaults{QStringLiteral("test.saved-servers"), folder.path()};
    int notifications = 0;
    QObject observer;

    void SetUp() override
    {
        NotificationCenter::shared().observe(Notifications::savedServersDidChange, &observer,
                                             [this](const Notification&) { ++notifications; });
    }

    void settle() { QCoreApplication::processEvents(); }
};

} // namespace Pallesk::Testing
