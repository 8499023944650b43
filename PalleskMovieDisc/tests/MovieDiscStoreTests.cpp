/*
 * Tests a store that reads discs by root path and keeps those it finds, then the language helpers
 * and the Blu-ray store that uses the user's languages. The store tests block each read on a
 * semaphore, so they can look at the store while a read is under way and then let it end. While
 * they wait, they run the event loop so that answers can be delivered.
 */
#include "MovieDiscStore.h"
#include "MovieDiscStores.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

namespace Pallesk {
namespace {

// The smallest value a store can hold: the root it was read from, compared by value so that an
// answer can be matched to its request.
struct Disc {
    QString root;
    friend bool operator==(const Disc&, const Disc&) = default;
};

// A reader that waits for the test to let each read end and counts the reads.
struct HeldReader {
    // Shared, because the function given to the store runs on another thread and may outlive this
    // object, while the test must see the same counter and semaphore.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    // Starts without permits, so a read blocks until the test releases one.
    std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>(0);
    bool findsDisc = true;

    MovieDiscStore<Disc>::ReadDisc function() const
    {
        // findsDisc is copied here, so a test has to set it before calling function().
        return [reads = reads, release = release,
                finds = findsDisc](const QString& root) -> std::optional<Disc> {
            // Counted before blocking, so a read that is still held is already included.
            ++*reads;
            release->acquire();
            return finds ? std::optional<Disc>(Disc{root}) : std::nullopt;
        };
    }
};

// Handles events in short turns until the condition holds or 30 seconds have passed, so a lost
// answer fails the test instead of hanging it here. The result tells which of the two ended the
// wait.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 30000)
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
    // One permit has to serve both requests. A second read would stay blocked, and the wait below
    // would run out.
    reader.release->release();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(reader.reads->load(), 1);
    EXPECT_EQ(answers[0], Disc{QStringLiteral("/media/MOVIE")});
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_FALSE(store.isReading(QStringLiteral("/media/MOVIE")));

    // Kept: answered at once, without reading.
    store.disc(QStringLiteral("/media/MOVIE"), &receiver, record);
    // No events are handled between the request and this check, so the callback must have run
    // inside disc() itself.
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
    // Two permits up front, one for each expected read.
    reader.release->release(2);
    store.disc(QStringLiteral("/media/DVD"), &receiver, record);
    ASSERT_TRUE(waitFor([&] { return answers == 1; }));
    // Had the empty result been kept, this request would be answered without a read and the count
    // would stay at 1.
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
    // The second root lies below the first, while the third only begins with the same characters.
    // The unmount must therefore respect path boundaries: /media/MOVIE/Extras goes, /media/MOVIE 2
    // stays.
    for (const char* root : {"/media/MOVIE", "/media/MOVIE/Extras", "/media/MOVIE 2"})
        store.disc(QString::fromLatin1(root), &receiver, count);
    reader.release->release(3);
    ASSERT_TRUE(waitFor([&] { return answers == 3; }));

    // A read in flight on the volume goes on and is kept when it ends.
    store.disc(QStringLiteral("/media/MOVIE/Late"), &receiver, count);
    // An announcement without a text path changes nothing.
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), 7}});
    // Three, as the held read of /media/MOVIE/Late has not delivered its disc yet.
    EXPECT_EQ(store.discsByRootPath().size(), 3);
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), QStringLiteral("/media/MOVIE")}});
    // Checked straight after posting, so the discs must be gone by the time post returns.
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
        // Dies at the end of this block while the read is still held.
        QObject receiver;
        store.disc(QStringLiteral("/media/X"), &receiver, [&](const std::optional<Disc>&) { called = true; });
    }
    reader.release->release();
    // No answer will come to wait for, so the end of the read is taken from the store.
    ASSERT_TRUE(waitFor([&] { return !store.isReading(QStringLiteral("/media/X")); }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(store.discsByRootPath().contains(QStringLiteral("/media/X")));
}

TEST(MovieDiscStoresTest, PreferredLanguagesEndWithEnglish)
{
    using MovieDiscStores::preferredLanguageCodes;
    // Region and script are ignored, and a language with two codes gives both: de-DE yields deu
    // and ger, and the de after it adds nothing. English closes the list even when it is there
    // already, as in the en-GB row. C gives no code of its own.
    const struct {
        QStringList identifiers;
        QStringList codes;
    } rows[] = {
        {{"ja", "ko"}, {"jpn", "kor", "eng"}},
        {{"de-DE", "de"}, {"deu", "ger", "eng"}},
        {{"en-GB", "ja-JP"}, {"eng", "jpn", "eng"}},
        {{"fr_CA", "zh-Hant-TW"}, {"fra", "fre", "zho", "chi", "eng"}},
        {{"C"}, {"eng"}},
        {{}, {"eng"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(preferredLanguageCodes(row.identifiers), row.codes)
            << row.identifiers.join(u' ').toStdString();
}

TEST(MovieDiscStoresTest, BibliographicCodesOfTheLanguagesWhoseCodesDiffer)
{
    // ISO 639-2 has two codes for these languages: the terminological one on the left, the
    // bibliographic one on the right.
    const char* const pairs[][2] = {{"bod", "tib"}, {"ces", "cze"}, {"cym", "wel"}, {"deu", "ger"},
                                    {"ell", "gre"}, {"eus", "baq"}, {"fas", "per"}, {"fra", "fre"},
                                    {"hye", "arm"}, {"isl", "ice"}, {"kat", "geo"}, {"mkd", "mac"},
                                    {"mri", "mao"}, {"msa", "may"}, {"mya", "bur"}, {"nld", "dut"},
                                    {"ron", "rum"}, {"slk", "slo"}, {"sqi", "alb"}, {"zho", "chi"}};
    for (const auto& pair : pairs)
        EXPECT_EQ(MovieDiscStores::bibliographicCode(QString::fromLatin1(pair[0])),
                  QString::fromLatin1(pair[1]));
    // An empty result means that there is no separate bibliographic code, which also covers
    // unknown and empty input.
    for (const char* same : {"eng", "jpn", "spa", "xyz", ""})
        EXPECT_EQ(MovieDiscStores::bibliographicCode(QString::fromLatin1(same)), QString()) << same;
}

TEST(MovieDiscStoresTest, TheBluRayStoreReadsWithTheUsersLanguages)
{
    Testing::TemporaryFolder folder;
    folder.write(QStringLiteral("BDMV/index.bdmv"), "INDX0200");
    // Each title is its file's language code, so the title read shows which file was chosen.
    for (const char* language : {"eng", "ger", "jpn"}) {
        folder.write(QStringLiteral("BDMV/META/DL/bdmt_%1.xml").arg(QLatin1String(language)),
                     QByteArray("<d><title><name>") + language + "</name></title></d>");
    }
    // Remembered separately because qgetenv gives an empty array both for an unset variable and
    // for an empty one.
    const bool hadLanguage = qEnvironmentVariableIsSet("LANGUAGE");
    const QByteArray before = qgetenv("LANGUAGE");
    // German comes first and yields deu and ger. Only bdmt_ger.xml exists, so the title must be
    // found through the bibliographic code.
    qputenv("LANGUAGE", "de_DE:ja");
    std::optional<BluRayDisc> read;
    QObject receiver;
    MovieDiscStores::bluRayDiscs().disc(folder.path(), &receiver,
                                        [&](const std::optional<BluRayDisc>& disc) { read = disc; });
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
    // Put back only once the answer is in, so that the setting holds during the whole read.
    if (hadLanguage)
        qputenv("LANGUAGE", before);
    else
        qunsetenv("LANGUAGE");
    EXPECT_EQ(read->title, QStringLiteral("ger"));
}

} // namespace
} // namespace Pallesk
