/*
 * Tests that push credentials live in the keyring as one JSON record under one service and
 * account. PushCredentials saves and loads them, secret-tool reads them back independently, and
 * Keyring plants broken records. The tests share that one item, and the first expects to load
 * nothing, so it must run before a test that leaves a readable record behind.
 */
#include "Keyring.h"
#include "PushCredentials.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// What secret-tool, which reads the keyring on its own, finds: the item's label and its secret.
std::pair<QString, QString> keyringItem()
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"),
                  {"search", "--unlock", "service", PushCredentials::keyringService, "account",
                   PushCredentials::keyringAccount});
    process.waitForFinished(10000);
    QString label, secret;
    for (const auto& line :
         QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
             .split(QLatin1Char('\n'))) {
        // The prefixes are 8 and 9 characters long, and the rest of the line is the value. If no
        // item is found, both strings stay empty.
        if (line.startsWith(QLatin1String("label = ")))
            label = line.mid(8);
        if (line.startsWith(QLatin1String("secret = ")))
            secret = line.mid(9);
    }
    return {label, secret};
}

// The curly quotes in the token lie outside ASCII, so the round trip also shows that the encoding
// holds.
const PushCredentials typed{.token = QStringLiteral("tok “1”"),
                            .userKey = QStringLiteral("user"),
                            .server = QStringLiteral("https://ntfy.example.org"),
                            .topic = QStringLiteral("backups"),
                            .webhookURL = QStringLiteral("https://hooks.example.org/x")};

} // namespace

TEST(PushCredentials, RoundTripThroughTheKeyringUnderTheirLabel)
{
    EXPECT_EQ(PushCredentials::load(), PushCredentials()); // nothing stored yet
    typed.save();
    EXPECT_EQ(PushCredentials::load(), typed);
    const auto [label, secret] = keyringItem();
    EXPECT_EQ(label, QStringLiteral("Pallesk Push Notifications credentials"));
    // keys() returns the names sorted, so the expected list is alphabetical.
    EXPECT_EQ(QJsonDocument::fromJson(secret.toUtf8()).object().keys(),
              (QStringList{"server", "token", "topic", "userKey", "webhookURL"}));

    // Switching the service keeps the one record: a second save replaces it whole.
    auto changed = typed;
    changed.topic = QStringLiteral("other");
    changed.save();
    EXPECT_EQ(PushCredentials::load(), changed);
}

TEST(PushCredentials, UnreadableRecordsLoadEmpty)
{
    // A missing field, a number in place of a string, text that isn't JSON, and an array at the
    // top. Each must load as the empty record, without keeping the fields that could be read.
    for (const char* stored :
         {R"({"token":"t","userKey":"u","server":"","topic":"x"})", // no webhookURL
          R"({"token":1,"userKey":"u","server":"","topic":"x","webhookURL":""})", "not json", "[]"}) {
        Keyring::store(PushCredentials::keyringService, PushCredentials::keyringAccount,
                       QString::fromUtf8(stored), PushCredentials::keyringLabel);
        EXPECT_EQ(PushCredentials::load(), PushCredentials()) << stored;
    }
}

TEST(PushCredentials, TheWriterSavesTheNewestRecord)
{
    PushCredentialsWriter writer;
    for (const char* topic : {"a", "b", "c", "d"}) {
        auto record = typed;
        record.topic = QString::fromLatin1(topic);
        writer.save(record);
    }
    // No events have been processed since the first save(), and the writer must still report that
    // it is busy.
    EXPECT_TRUE(writer.isSaving());
    QDeadlineTimer deadline(10000);
    // Events are processed here so that a completion delivered through the event loop can arrive.
    while (writer.isSaving() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    ASSERT_FALSE(writer.isSaving());
    // Only the final state counts: d must win, whether or not a, b and c were ever written.
    EXPECT_EQ(PushCredentials::load().topic, QStringLiteral("d"));
}
