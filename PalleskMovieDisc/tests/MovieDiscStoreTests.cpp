#include "MovieDiscStore.h"
#include "MovieDiscStores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

namespace Pallesk {
namespace {

struct Disc {
    QString root;
    friend bool operator==(const Disc&, const Disc&) = default;
};

// A reader that waits for the test to let each read end and counts the reads.
struct HeldReader {
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>(0);
    bool findsDisc = true;

    MovieDiscStore<Disc>::ReadDisc function() const
    {
        return [reads = reads, release = release,
                finds = findsDisc](const QString& root) -> std::optional<Disc> {
            ++*reads;
            release->acquire();
            return finds ? std::optional<Disc>(Disc{root}) : std::nullopt;
        };
    }
};

bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(MovieDiscStoreTest, RequestsForOneRootShareOneReadAndTheDiscIsKept)
{
    HeldReader reader;
    MovieDiscStore<Disc> store(reader.function());
    QObject receiver;
    QList<std::optional<Disc>> answers;
    const auto record = [&](const std::optional<Disc>& disc) { answers.append(disc); };
    store.disc(QStringLiteral("/media/MOVIE"), &receiver, record);
    store.disc(QStringLiteral("/media/MOVIE"), &receiver, record);
    EXPECT_TRUE(store.isReading(QStringLiteral("/media/MOVIE")));
    reader.release->release();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(reader.reads->load(), 1);
    EXPECT_EQ(answers[0], Disc{QStringLiteral("/media/MOVIE")});
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_FALSE(store.isReading(QStringLiteral("/media/MOVIE")));

    // Kept: answered at once, without reading.
    store.disc(QStringLiteral("/media/MOVIE"), &receiver, record);
    EXPECT_EQ(answers.size(), 3);
    EXPECT_EQ(reader.reads->load(), 1);
}

TEST(MovieDiscStoreTest, AReadThatFindsNoDiscIsNotKept)
{
    HeldReader reader;
    reader.findsDisc = false;
    MovieDiscStore<Disc> store(reader.function());
    QObject receiver;
    int answers = 0;
    const auto record = [&](const std::optional<Disc>& disc) {
        EXPECT_FALSE(disc);
        ++answers;
    };
    reader.release->release(2);
    store.disc(QStringLiteral("/media/DVD"), &receiver, record);
    ASSERT_TRUE(waitFor([&] { return answers == 1; }));
    store.disc(QStringLiteral("/media/DVD"), &receiver, record);
    ASSERT_TRUE(waitFor([&] { return answers == 2; }));
    EXPECT_EQ(reader.reads->load(), 2);
    EXPECT_TRUE(store.discsByRootPath().isEmpty());
}

TEST(MovieDiscStoreTest, AnUnmountForgetsTheDiscsOnThatVolumeOnly)
{
    HeldReader reader;
    MovieDiscStore<Disc> store(reader.function());
    QObject receiver;
    int answers = 0;
    const auto count = [&](const std::optional<Disc>&) { ++answers; };
    for (const char* root : {"/media/MOVIE", "/media/MOVIE/Extras", "/media/MOVIE 2"})
        store.disc(QString::fromLatin1(root), &receiver, count);
    reader.release->release(3);
    ASSERT_TRUE(waitFor([&] { return answers == 3; }));

    // A read in flight on the volume goes on and is kept when it ends.
    store.disc(QStringLiteral("/media/MOVIE/Late"), &receiver, count);
    // An announcement without a text path changes nothing.
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), 7}});
    EXPECT_EQ(store.discsByRootPath().size(), 3);
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), QStringLiteral("/media/MOVIE")}});
    EXPECT_EQ(store.discsByRootPath().keys(), QStringList{QStringLiteral("/media/MOVIE 2")});
    EXPECT_TRUE(store.isReading(QStringLiteral("/media/MOVIE/Late")));
    reader.release->release();
    ASSERT_TRUE(waitFor([&] { return answers == 4; }));
    EXPECT_TRUE(store.discsByRootPath().contains(QStringLiteral("/media/MOVIE/Late")));
}

TEST(MovieDiscStoreTest, AGoneReceiverIsNotCalledButTheDiscIsKept)
{
    HeldReader reader;
    MovieDiscStore<Disc> store(reader.function());
    bool called = false;
    {
        QObject receiver;
        store.disc(QStringLiteral("/media/X"), &receiver, [&](const std::optional<Disc>&) { called = true; });
    }
    reader.release->release();
    ASSERT_TRUE(waitFor([&] { return !store.isReading(QStringLiteral("/media/X")); }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(store.discsByRootPath().contains(QStringLiteral("/media/X")));
}

TEST(MovieDiscStoresTest, PreferredLanguagesEndWithEnglish)
{
    using MovieDiscStores::preferredLanguageCodes;
    EXPECT_EQ(preferredLanguageCodes({QStringLiteral("ja"), QStringLiteral("ko")}),
              (QStringList{QStringLiteral("jpn"), QStringLiteral("kor"), QStringLiteral("eng")}));
    EXPECT_EQ(preferredLanguageCodes({QStringLiteral("en-GB"), QStringLiteral("ja-JP")}),
              (QStringList{QStringLiteral("eng"), QStringLiteral("jpn"), QStringLiteral("eng")}));
    EXPECT_EQ(preferredLanguageCodes({QStringLiteral("fr-FR")}),
              (QStringList{QStringLiteral("fre"), QStringLiteral("eng")}));
    EXPECT_EQ(preferredLanguageCodes({QStringLiteral("C")}), QStringList{QStringLiteral("eng")});
}

} // namespace
} // namespace Pallesk
