/*
 * Pins the texts, speed figures and history record that a TransferJob derives from its request and
 * its public fields. The tests build their jobs through jobFor, write state, progress, dates or
 * samples straight into them, and read the derived values back. No transfer runs here, so the
 * order of those writes plays the part of a job's life: counts and dates are changed between
 * checks to show when a value appears, changes or stays absent.
 */
#include "DirectoryTestProvider.h"
#include "TransferJob.h"
#include "TransferTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;

namespace {
const auto local = std::make_shared<DirectoryTestProvider>(QStringLiteral("local"));
const auto server = std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false);

// The sources lie on local in every job built here; only the destination's provider can be
// swapped, as the move to server does.
TransferJob jobFor(TransferKind kind, const QStringList& sources, const QString& destination,
                   const FileSystemProviderPtr& to = local)
{
    return TransferJob(makeRequest(kind, sources, local, destination, to));
}
} // namespace

TEST(TransferJob, TextsOfATransfer)
{
    const auto home = QDir::homePath();
    auto job = jobFor(TransferKind::copy,
                      {home + QStringLiteral("/a"), home + QStringLiteral("/b"), QStringLiteral("/tmp/c")},
                      home + QStringLiteral("/Documents"));
    EXPECT_EQ(job.subject, QStringLiteral("3 items"));
    EXPECT_EQ(job.destinationName, QStringLiteral("Documents"));
    // The last source lies in /tmp, yet the location is that of the sources before it: a job's
    // sources need not share one folder.
    EXPECT_EQ(job.sourceLocation, QStringLiteral("~"));
    EXPECT_EQ(job.destinationLocation, QStringLiteral("~/Documents"));
    EXPECT_EQ(job.runningSymbolName, QStringLiteral("doc.on.doc"));
    EXPECT_TRUE(job.canPause);
    EXPECT_EQ(job.title(), QStringLiteral("Copying 3 items to “Documents”"));
    // A failed job keeps the running form of its title; finished is what turns Copying into
    // Copied.
    job.state = Kind::failed;
    EXPECT_EQ(job.title(), QStringLiteral("Copying 3 items to “Documents”"));
    job.state = Kind::finished;
    EXPECT_EQ(job.title(), QStringLiteral("Copied 3 items to “Documents”"));

    const auto move =
        jobFor(TransferKind::move, {QStringLiteral("/data/photo.jpg")}, QStringLiteral("/"), server);
    EXPECT_EQ(move.subject, QStringLiteral("“photo.jpg”"));
    EXPECT_EQ(move.destinationName, QStringLiteral("Test server")); // the provider's root
    EXPECT_EQ(move.destinationLocation, QStringLiteral("Test server /"));
    EXPECT_EQ(move.sourceLocation, QStringLiteral("/data"));
    EXPECT_EQ(move.runningSymbolName, QStringLiteral("arrow.right.doc.on.clipboard"));
    EXPECT_EQ(move.title(), QStringLiteral("Moving “photo.jpg” to “Test server”"));

    const auto empty = jobFor(TransferKind::copy, {}, QStringLiteral("/x"));
    EXPECT_EQ(empty.subject, QStringLiteral("0 items"));
    EXPECT_FALSE(empty.sourceLocation);
}

TEST(TransferJob, SpeedFigures)
{
    auto job = jobFor(TransferKind::copy, {QStringLiteral("/a")}, QStringLiteral("/b"));
    EXPECT_FALSE(job.currentSpeed());
    EXPECT_FALSE(job.averageSpeed(30));
    job.speedSamplesInBytesPerSecond = {100, 200, 300, 400};
    // (200 + 300 + 400) / 3: the newest three samples make the current speed. The average may take
    // up to 30, here all four: 1000 / 4 = 250.
    EXPECT_DOUBLE_EQ(*job.currentSpeed(), 300);
    EXPECT_DOUBLE_EQ(*job.averageSpeed(30), 250);
    EXPECT_FALSE(job.averageSpeed(0));

    const auto start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    job.progress.completedBytes = 10'000'000;
    job.startedAt = start;
    EXPECT_FALSE(job.overallSpeed());
    job.endedAt = start.addMSecs(500);
    // Both dates are set now, but half a second is too short a span to give a speed. Four seconds
    // are enough: 10,000,000 / 4 = 2,500,000.
    EXPECT_FALSE(job.overallSpeed());
    job.endedAt = start.addSecs(4);
    EXPECT_DOUBLE_EQ(*job.overallSpeed(), 2'500'000);
    EXPECT_DOUBLE_EQ(*job.duration(), 4.0);
}

TEST(TransferJob, SpeedSamplesComeFromTheTick)
{
    auto job = jobFor(TransferKind::copy, {QStringLiteral("/a")}, QStringLiteral("/b"));
    const MonotonicClock::Instant t0{std::chrono::seconds(100)};
    job.recordSpeedSample(t0); // only the base
    EXPECT_TRUE(job.speedSamplesInBytesPerSecond.isEmpty());
    job.progress.completedBytes = 2000;
    // 2000 bytes more than at the base, in half a second, make 4000 bytes per second.
    job.recordSpeedSample(t0 + std::chrono::milliseconds(500));
    EXPECT_EQ(job.speedSamplesInBytesPerSecond, QList<double>{4000});
    job.recordSpeedSample(t0 + std::chrono::milliseconds(500)); // no time passed: no sample
    job.progress.completedBytes = 1000;                         // counts that went back give zero
    job.recordSpeedSample(t0 + std::chrono::seconds(1));
    EXPECT_EQ(job.speedSamplesInBytesPerSecond, (QList<double>{4000, 0}));
    // These 198 calls would bring the list to 200 samples, so the size shows that it is capped.
    for (int i = 2; i < 200; ++i)
        job.recordSpeedSample(t0 + std::chrono::seconds(i));
    EXPECT_EQ(job.speedSamplesInBytesPerSecond.size(), TransferJob::maximumSpeedSamples);
}

TEST(TransferJob, HistoryRecord)
{
    auto job = jobFor(TransferKind::copy, {QStringLiteral("/src/a")}, QStringLiteral("/dst"));
    // Without a start and an end there is nothing to record, so the optional is empty.
    EXPECT_FALSE(job.historyRecord());
    const auto start = QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC);
    job.startedAt = start;
    job.endedAt = start.addSecs(3);
    job.progress.totalItems = 1;
    job.progress.totalBytes = 10;
    job.progress.completedBytes = 4;
    job.state = TransferJob::State::failed(QStringLiteral("No space left."));
    const auto record = *job.historyRecord();
    EXPECT_FALSE(record.id.isNull());
    EXPECT_EQ(record.title, QStringLiteral("Copying “a” to “dst”"));
    EXPECT_EQ(record.sourceLocation, QStringLiteral("/src"));
    EXPECT_EQ(record.destinationFolderPath, QStringLiteral("/dst"));
    EXPECT_EQ(record.startedAt, start);
    EXPECT_EQ(record.completedBytes, 4);
    EXPECT_EQ(record.outcome, TransferRecord::Outcome::failed(QStringLiteral("No space left.")));
    // A job that is still cancelling is already recorded as cancelled.
    job.state = Kind::cancelling;
    EXPECT_EQ(job.historyRecord()->outcome.kind(), TransferRecord::Outcome::Kind::cancelled);
    // Each call makes a new id, so two records of one job count as different entries.
    EXPECT_NE(job.historyRecord()->id, record.id);
}
