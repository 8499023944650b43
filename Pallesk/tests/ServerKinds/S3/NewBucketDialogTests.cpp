// The new-bucket sheet with its live name rules, and bucket creation from a pane at s3rver's bucket list.
#include "CommandsTestSupport.h"
#include "FileSystemChange.h"
#include "NewBucketDialog.h"
#include "NotificationCenter.h"
#include "S3PaneCommands.h"
#include "S3TestConnection.h"
#include "SystemColors.h"
#include "TestPaneHost.h"
#include "TestServer.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const TestServerEnvironment* const s3rver =
    addTestServerEnvironment("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=data"}});

} // namespace

TEST(NewBucketDialog, EveryEditChecksTheNameAndOnlyAPassingNameCanBeCreated)
{
    QWidget window;
    window.show();
    NewBucketDialog dialog(QStringLiteral("eu-west-1"));
    std::optional<std::optional<QString>> answer;
    dialog.run(&window, [&](std::optional<QString> name) { answer = name; });
    ASSERT_TRUE(dialog.createButton());
    EXPECT_FALSE(dialog.createButton()->isEnabled()) << "an empty field";
    EXPECT_EQ(dialog.hintLabel()->text(), NewBucketDialog::neutralHint);
    EXPECT_NE(dialog.hintLabel()->palette().color(QPalette::WindowText), QColor(SystemColors::red));

    const struct {
        const char* name;
        const char* hint;
    } cases[] = {
        {"ab", "Use 3 to 63 characters."},
        {"My-bucket", "Use only lowercase letters, numbers, dots and hyphens."},
        {" my-bucket", "Use only lowercase letters, numbers, dots and hyphens."},
        {"my-bucket-", "Start and end with a letter or number."},
        {"my..bucket", "Don’t use two dots in a row."},
        {"192.168.0.255", "Don’t use an IP address."},
        {"192.168.0.256", nullptr},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "Use 3 to 63 characters."},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.nameField()->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(dialog.createButton()->isEnabled(), c.hint == nullptr);
        if (c.hint) {
            EXPECT_EQ(dialog.hintLabel()->text(), QString::fromUtf8(c.hint));
            EXPECT_EQ(dialog.hintLabel()->palette().color(QPalette::WindowText), QColor(SystemColors::red));
            EXPECT_EQ(dialog.hintLabel()->accessibleDescription(), QString::fromUtf8(c.hint));
        } else {
            EXPECT_EQ(dialog.hintLabel()->text(), NewBucketDialog::neutralHint);
        }
    }

    dialog.nameField()->setText(QStringLiteral("fine-name"));
    dialog.createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QStringLiteral("fine-name"));
}

TEST(NewBucketDialog, TheRegionIsNamedUnlessItIsAuto)
{
    EXPECT_EQ(NewBucketDialog::informativeText(QStringLiteral("eu-west-1")),
              QStringLiteral("The bucket is created in eu-west-1."));
    EXPECT_EQ(NewBucketDialog::informativeText(QStringLiteral("auto")),
              QStringLiteral("Enter a name for the bucket."));
    EXPECT_EQ(NewBucketDialog::informativeText(std::nullopt), QStringLiteral("Enter a name for the bucket."));
}

TEST(NewBucketDialog, CancelAnswersNothing)
{
    QWidget window;
    window.show();
    NewBucketDialog dialog(std::nullopt);
    std::optional<std::optional<QString>> answer;
    dialog.run(&window, [&](std::optional<QString> name) { answer = name; });
    dialog.nameField()->setText(QStringLiteral("fine-name"));
    QTest::keyClick(dialog.sheet(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
}

TEST(S3NewBucket, NewFolderAtTheBucketListCreatesTheBucketAndSelectsIt)
{
    auto provider = connectToLoopback(s3rver->server().port());
    TestPaneHost pane(provider, provider->rootPath());
    pane.showInWindow();
    S3PaneCommands commands(pane);
    std::optional<FileSystemChange> posted;
    QObject observer;
    NotificationCenter::shared().observe(
        Notifications::fileSystemDidChange, &observer,
        [&](const Notification& notification) { posted = FileSystemChange::from(notification); });

    ASSERT_TRUE(commands.createBucket());
    QDialog* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = pane.windowWidget()->findChild<QDialog*>()) != nullptr; }));
    auto* field = sheet->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("test-bucket-1"));
    QTest::keyClick(field, Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return posted.has_value() || !pane.errors.isEmpty(); }));
    ASSERT_TRUE(pane.errors.isEmpty());
    EXPECT_EQ(posted->folderPaths, QSet<QString>{"/"});
    EXPECT_EQ(posted->providerID, provider->id());
    EXPECT_EQ(pane.pathsToSelect, QSet<QString>{"/test-bucket-1"});
    EXPECT_TRUE(provider->existingItem("/test-bucket-1"));
}
