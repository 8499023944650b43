/*
 * Runs whole file searches over a temporary folder tree or an in-memory provider and compares what
 * they publish with find(1) or with fixed lists. Most tests hand a search to runToEnd, which
 * collects the publications until one says it is finished, and then check the last one or the
 * whole sequence. The fixture's disk provider leads the search to its scan method and
 * UnindexedLocalProvider to its listing method, so several tests put the same tree through both.
 * FailingStreamProvider supplies a stream that breaks after its first batch. Waiting is done with
 * qWaitFor, which keeps processing events on the test's thread.
 */
#include "FileSearch.h"

#include "FileSystemProviderError.h"
#include "InMemoryProvider.h"
#include "LocalFileSystemProvider.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Testing::InMemoryProvider;
using Testing::settleJobs;
using Testing::TemporaryFolder;

// This has to stand in the global namespace, where QString is declared: GoogleTest finds PrintTo
// by argument-dependent lookup. It makes a failed comparison of paths show readable text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The upper bound for one wait. qWaitFor returns as soon as its condition holds, so a passing test
// does not spend this time.
constexpr int timeoutMilliseconds = 30000;

// This computer's disk as a provider that says it is not local, so that the search takes the provider's
// own stream of items instead of its walk of the disk.
class UnindexedLocalProvider final : public FileSystemProvider {
public:
    QString id() const override { return QStringLiteral("unindexed"); }
    QString displayName() const override { return QStringLiteral("Unindexed"); }
    QString rootPath() const override { return QStringLiteral("/"); }
    bool isLocal() const override { return false; }
    bool supportsTrash() const override { return false; }
    QList<FileItem> contentsOfFolder(const QString& path) override { return m_disk->contentsOfFolder(path); }
    FileItem item(const QString& path) override { return m_disk->item(path); }
    FileDetails details(const QString& path) override { return m_disk->details(path); }
    void createFolder(const QString& path) override { m_disk->createFolder(path); }
    // Overriding one overload of copyItem or moveItem hides the base class's other overloads of
    // that name; the using declarations below bring them back for callers that hold this type.
    void copyItem(const QString& from, const QString& to, const CopyProgressCallback& progress) override
    {
        m_disk->copyItem(from, to, progress);
    }
    void moveItem(const QString& from, const QString& to, const CopyProgressCallback& progress) override
    {
        m_disk->moveItem(from, to, progress);
    }
    QString moveToTrash(const QString& path) override { return m_disk->moveToTrash(path); }
    void deleteItem(const QString& path) override { m_disk->deleteItem(path); }
    FileChunkStream readContents(const QString& path) override { return m_disk->readContents(path); }
    FileWriterPtr makeWriter(const QString& path) override { return m_disk->makeWriter(path); }

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

private:
    std::shared_ptr<LocalFileSystemProvider> m_disk = LocalFileSystemProvider::create();
};

// A provider whose stream delivers the searched folder itself and one batch, then fails.
class FailingStreamProvider final : public InMemoryProvider {
public:
    FileItemBatchStream searchItems(const QString& folderPath) override
    {
        // The items are looked up before the stream starts and captured by value, so the producer
        // does not go back to the provider. A test has to add "report one" and "other" below the
        // folder it searches.
        const QList<FileItem> first = {item(folderPath), item(folderPath + QStringLiteral("/report one")),
                                       item(folderPath + QStringLiteral("/other"))};
        return ChannelStream<QList<FileItem>>::start(
            searchBatchesAhead, [first, folderPath](ChannelSink<QList<FileItem>>& sink) {
                // The batch goes out before the throw, so the search already holds three examined
                // items when the failure reaches it.
                sink.yield(first);
                throw FileSystemProviderError::operationFailed(folderPath,
                                                               QStringLiteral("The server went away."));
            });
    }
};

// Every publication of one search, which it runs to its end.
struct SearchRun {
    QList<FileSearch::Results> publications;

    // Needs at least one publication, since QList::last() must not be called on an empty list.
    [[nodiscard]] const FileSearch::Results& last() const { return publications.last(); }
    // A set drops order and duplicates, which suits comparison with find; tests that care about
    // the number of results read items.size() instead.
    [[nodiscard]] QSet<QString> paths() const
    {
        QSet<QString> paths;
        for (const FileItem& item : last().items)
            paths.insert(item.path);
        return paths;
    }
};

// Replaces whatever onUpdate handler the search had and leaves it with none, so a caller that
// wants later updates must set its own afterwards.
SearchRun runToEnd(FileSearch& search)
{
    SearchRun run;
    // Set before start(), so that the first publication cannot be missed.
    search.onUpdate = [&run](const FileSearch::Results& results) { run.publications.append(results); };
    search.start();
    // The emptiness test comes first because last() may not be called until something has arrived.
    const bool finished =
        QTest::qWaitFor([&] { return !run.publications.isEmpty() && run.publications.last().isFinished; },
                        timeoutMilliseconds);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // do not compile in a function that returns one.
    EXPECT_TRUE(finished) << "the search did not finish";
    // The handler refers to the local run, so it must be gone before the function returns; a later
    // refresh of the same search would otherwise write through a dangling reference.
    search.onUpdate = nullptr;
    return run;
}

FileSearchQuery named(const QString& text)
{
    FileSearchQuery query;
    query.text = text;
    return query;
}

// What find(1) reports below root for a name pattern, hidden entries and what lies below them left out.
QSet<QString> find(const QString& root, const QString& pattern)
{
    // -mindepth 1 leaves out root itself. A name that starts with a dot is pruned, and since
    // -print stands on the right of -o alone, the pruned entry is not printed either: .hidden goes
    // together with .hidden/deeper/report.txt. Without an option to follow links, find reports a
    // link to a folder by name and does not go into it.
    const QByteArray output =
        Testing::runProgram(QStringLiteral("find"),
                            {root, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-name"),
                             QStringLiteral(".*"), QStringLiteral("-prune"), QStringLiteral("-o"),
                             QStringLiteral("-iname"), pattern, QStringLiteral("-print")});
    QSet<QString> paths;
    // The output ends with a newline, so the split leaves an empty last piece to skip. File names
    // in these tests must not contain newlines.
    for (const QByteArray& line : output.split('\n')) {
        if (!line.isEmpty())
            paths.insert(QString::fromUtf8(line));
    }
    return paths;
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = folder.makeFolder(QStringLiteral("Search Root"));
        // Names differ in case, depth and hidden parents. Each file holds the six bytes of
        // "needle", a word that occurs in no name, so a result for it could come from contents
        // alone.
        for (const char* file : {"Reports/annual report.txt", "Reports/Q1-REPORT.pdf", "Reports/notes.md",
                                 "Reports/deep/a/b/report-final.doc", "Reports/.report-hidden.txt",
                                 ".hidden/report-secret.txt", ".hidden/deeper/report.txt", "photo.JPG",
                                 "Photos/holiday.png", "Photos/report.png", "Photos/big report.bin"})
            folder.write(QStringLiteral("Search Root/") + QString::fromUtf8(file), "needle");
        folder.makeFolder(QStringLiteral("Search Root/Report Archive"));
        // Two million bytes lie between 1 and 100 megabytes whether a megabyte is counted as
        // 1,000,000 or 1,048,576 bytes.
        QFile::resize(root + QStringLiteral("/Photos/big report.bin"), 2'000'000);
        // A link to a folder is found by its own name but never entered.
        QFile::link(root + QStringLiteral("/Reports"), root + QStringLiteral("/report-link"));
        QFile::link(root + QStringLiteral("/Reports"), root + QStringLiteral("/Photos/linked"));
    }

    TemporaryFolder folder;
    QString root;
    FileSystemProviderPtr disk = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(FileSearchTest, TheScanFindsWhatFindFinds)
{
    // The texts cover a plain word, one in other case with a dot, which "report-final.doc" must
    // not match, and a single letter that hits many names. None holds a wildcard, so find's
    // pattern means the same as the text.
    for (const QString& text : {QStringLiteral("report"), QStringLiteral("REPORT."), QStringLiteral("o")}) {
        FileSearch search(named(text), root, disk);
        const SearchRun run = runToEnd(search);
        EXPECT_EQ(search.method(), FileSearch::Method::scan);
        EXPECT_EQ(run.paths(), find(root, u'*' + text + u'*')) << text.toStdString();
        EXPECT_FALSE(run.last().isTruncated);
        // A scan gives no count of examined items; an empty optional is expected here, not zero.
        EXPECT_FALSE(run.last().examinedCount.has_value());
        EXPECT_FALSE(run.last().failureMessage.has_value());
    }
}

TEST_F(FileSearchTest, TheListingMethodFindsWhatFindFindsAndCountsWhatItExamined)
{
    const auto provider = std::make_shared<UnindexedLocalProvider>();
    FileSearch search(named(QStringLiteral("report")), root, provider);
    const SearchRun run = runToEnd(search);
    EXPECT_EQ(search.method(), FileSearch::Method::listing);
    EXPECT_EQ(run.paths(), find(root, QStringLiteral("*report*")));
    // The pattern * makes find list every entry that is not hidden, folders and links included,
    // which is sixteen in this tree. The searched folder is not among them.
    EXPECT_EQ(run.last().examinedCount, qint64(find(root, QStringLiteral("*")).size()));
    // The count has to be there from the first publication on, not just at the end.
    for (const auto& publication : run.publications)
        EXPECT_TRUE(publication.examinedCount.has_value());
}

TEST_F(FileSearchTest, TheSearchedFolderIsNeverAmongItsResults)
{
    const QString reports = root + QStringLiteral("/Reports");
    // The text equals the folder's own name, so a search that tested its starting point would
    // report it. No entry below it has "reports" in its name.
    FileSearch scan(named(QStringLiteral("Reports")), reports, disk);
    EXPECT_FALSE(runToEnd(scan).paths().contains(reports));

    const auto failing = std::make_shared<FailingStreamProvider>();
    failing->addFolder(QStringLiteral("/srv/Report"));
    failing->addFile(QStringLiteral("/srv/Report/report one"));
    failing->addFile(QStringLiteral("/srv/Report/other"));
    FileSearch listing(named(QStringLiteral("report")), QStringLiteral("/srv/Report"), failing);
    const SearchRun run = runToEnd(listing);
    EXPECT_EQ(run.paths(), QSet<QString>{QStringLiteral("/srv/Report/report one")});
    // Delivered, so counted, though never a result.
    EXPECT_EQ(run.last().examinedCount, 3);
}

TEST_F(FileSearchTest, AStreamThatFailsKeepsTheMatchesFoundBeforeIt)
{
    const auto failing = std::make_shared<FailingStreamProvider>();
    failing->addFile(QStringLiteral("/srv/report one"));
    failing->addFile(QStringLiteral("/srv/other"));
    FileSearch search(named(QStringLiteral("report")), QStringLiteral("/srv"), failing);
    const SearchRun run = runToEnd(search);
    ASSERT_EQ(run.last().items.size(), 1);
    EXPECT_TRUE(run.last().isFinished);
    // Comparing the optional with a string also fails when no message was set. The expected text
    // is the description of an error built like the one the stream throws.
    EXPECT_EQ(run.last().failureMessage, FileSystemProviderError::operationFailed(
                                             QStringLiteral("/srv"), QStringLiteral("The server went away."))
                                             .description());
}

TEST_F(FileSearchTest, FiltersApplyToNamesAndFactsWithoutReadingContents)
{
    // Each row starts from a default query and sets just the fields it is about; the rest filter
    // nothing.
    const auto query = [](auto configure) {
        FileSearchQuery query;
        configure(query);
        return query;
    };
    // The images row has no text, so the kind alone selects. Expecting photo.JPG there shows that
    // the extension is compared without regard to case.
    const struct {
        const char* name;
        FileSearchQuery query;
        QStringList expected; // relative to the root
    } cases[] = {
        {"images by extension",
         query([](auto& q) { q.kind = FileSearchQuery::Kind::image; }),
         {"photo.JPG", "Photos/holiday.png", "Photos/report.png"}},
        {"folders",
         query([](auto& q) {
             q.text = "report";
             // report-link matches the text and leads to a folder, yet it is not expected: a link
             // does not pass as a folder.
             q.kind = FileSearchQuery::Kind::folder;
         }),
         {"Report Archive", "Reports"}},
        {"size band leaves folders out",
         query([](auto& q) {
             q.text = "report";
             // The folders Reports and Report Archive match the text but not the size band, and
             // the other matching files have six bytes, which leaves the one that was resized.
             q.size = FileSearchQuery::Size::oneTo100Megabytes;
         }),
         {"Photos/big report.bin"}},
        {"contents asked: names only",
         query([](auto& q) {
             q.text = "needle";
             // The word is in the files and in no name, so an empty result shows that this search
             // does not open files even when asked to.
             q.searchesContents = true;
         }),
         {}},
    };
    for (const auto& testCase : cases) {
        FileSearch search(testCase.query, root, disk);
        QSet<QString> expected;
        for (const QString& relative : testCase.expected)
            expected.insert(root + u'/' + relative);
        EXPECT_EQ(runToEnd(search).paths(), expected) << testCase.name;
    }
}

TEST_F(FileSearchTest, ResultsStopAtTheCap)
{
    // The two rows sit on either side of the limit: 5000 matches fill the list without truncation,
    // and the 5001st is dropped and sets the flag.
    const struct {
        int matchingFiles;
        bool isTruncated;
    } cases[] = {{5000, false}, {5001, true}};
    for (const auto& testCase : cases) {
        // A new folder for each row, so that the files of the first do not add to the count of the
        // second.
        TemporaryFolder many;
        for (int index = 0; index < testCase.matchingFiles; ++index)
            QFile(many.filePath(QStringLiteral("hit %1").arg(index))).open(QIODevice::WriteOnly);
        const FileSystemProviderPtr providers[] = {disk, std::make_shared<UnindexedLocalProvider>()};
        for (const auto& provider : providers) {
            FileSearch search(named(QStringLiteral("hit")), many.path(), provider);
            const SearchRun run = runToEnd(search);
            EXPECT_EQ(run.last().items.size(), 5000) << testCase.matchingFiles;
            EXPECT_EQ(run.last().isTruncated, testCase.isTruncated) << testCase.matchingFiles;
            // The limit has to hold for publications on the way as well, not just for the last.
            for (const auto& publication : run.publications)
                EXPECT_LE(publication.items.size(), 5000);
        }
    }
}

TEST_F(FileSearchTest, RefreshDropsGoneItemsAndShowsChangedOnes)
{
    const FileSystemProviderPtr providers[] = {disk, std::make_shared<UnindexedLocalProvider>()};
    for (const auto& provider : providers) {
        // The round before removed one file and resized another, so the tree is put back for the
        // next provider. This runs over a tree that is already there; QFile::link then returns
        // false and leaves the existing link in place.
        SetUp();
        FileSearch search(named(QStringLiteral("report")), root, provider);
        // Nothing to refresh before the first publication.
        int publications = 0;
        search.onUpdate = [&](const FileSearch::Results&) { ++publications; };
        search.refreshResults();
        // A count of zero means something only after the pool is idle; checked at once, it would
        // pass even if a publication were still on its way.
        ASSERT_TRUE(settleJobs()); // a refresh reads on the pool
        EXPECT_EQ(publications, 0);

        const SearchRun run = runToEnd(search);
        const QString removed = root + QStringLiteral("/Reports/annual report.txt");
        const QString grown = root + QStringLiteral("/Photos/report.png");
        ASSERT_TRUE(QFile::remove(removed));
        // The file had six bytes, so 1234 can come only from a new reading of its facts.
        ASSERT_TRUE(QFile::resize(grown, 1234));

        std::optional<FileSearch::Results> refreshed;
        search.onUpdate = [&](const FileSearch::Results& results) { refreshed = results; };
        search.refreshResults();
        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.has_value(); }, timeoutMilliseconds));
        // Makes sure the file was a result before, so that its absence below is the work of the
        // refresh.
        ASSERT_TRUE(run.paths().contains(removed));
        QSet<QString> expected = run.paths();
        expected.remove(removed);
        QSet<QString> paths;
        for (const FileItem& item : refreshed->items) {
            paths.insert(item.path);
            if (item.path == grown) {
                EXPECT_EQ(item.sizeInBytes, 1234);
            }
        }
        EXPECT_EQ(paths, expected);
        // A refresh replaces items and leaves the account of the run alone: the examined count
        // stays the same although one item is gone.
        EXPECT_EQ(refreshed->isFinished, run.last().isFinished);
        EXPECT_EQ(refreshed->method, run.last().method);
        EXPECT_EQ(refreshed->examinedCount, run.last().examinedCount);
    }
}

TEST_F(FileSearchTest, NothingIsPublishedAfterStop)
{
    TemporaryFolder many;
    // arg() replaces both markers with the same number, so index 7 gives d7/e7. Just the inner
    // folders match "e", which makes 3000 matches spread over 6000 folders.
    for (int index = 0; index < 3000; ++index)
        many.makeFolder(QStringLiteral("d%1/e%1").arg(index));
    const FileSystemProviderPtr providers[] = {disk, std::make_shared<UnindexedLocalProvider>()};
    for (const auto& provider : providers) {
        // The same search started later and run to its end: a walk that the stop had not ended, which began
        // first, would have published by then.
        const auto laterSearchEnds = [&] {
            FileSearch later(named(QStringLiteral("e")), many.path(), provider);
            (void)runToEnd(later);
        };
        // Stopped at once: nothing at all.
        int publications = 0;
        {
            // The search stays alive while the later one runs, so its silence comes from stop()
            // and not from its destruction.
            FileSearch search(named(QStringLiteral("e")), many.path(), provider);
            search.onUpdate = [&](const FileSearch::Results&) { ++publications; };
            search.start();
            search.stop();
            laterSearchEnds();
            EXPECT_EQ(publications, 0);
        }
        // Stopped after the first publication: no more, and the results stay as they were.
        FileSearch search(named(QStringLiteral("e")), many.path(), provider);
        search.onUpdate = [&](const FileSearch::Results&) {
            ++publications;
            // The search is stopped from inside its own handler, so stop() has to work while
            // onUpdate is being called, although it also clears onUpdate, as checked below.
            search.stop();
        };
        search.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return publications > 0; }, timeoutMilliseconds));
        // auto takes a copy, so a change of the search's results after the stop would show in the
        // comparison.
        const auto kept = search.results();
        laterSearchEnds();
        EXPECT_EQ(publications, 1);
        EXPECT_EQ(search.results(), kept);
        EXPECT_FALSE(search.onUpdate);
        publications = 0;
    }
}
