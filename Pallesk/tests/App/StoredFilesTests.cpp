#include "Defaults.h"
#include "PipeWatchdog.h"
#include "SMBDestination.h"
#include "SavedServerStore.h"
#include "StoredFile.h"
#include "TemporaryFolder.h"
#include "TransferHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

// The stores the program reads at its start and rewrites, each over a file that cannot be read: the settings
// (whose saved servers, favourites, workspaces and tabs are keys of the one file) and the transfer history.

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// One store over its file, as the program opens it.
class OpenedStore {
public:
    virtual ~OpenedStore() = default;
    // How many records it read.
    [[nodiscard]] virtual qsizetype count() const = 0;
    // Adds one record and waits until it is saved.
    virtual void addAndSave() = 0;
};

class OpenedSettings final : public OpenedStore {
public:
    explicit OpenedSettings(const QString& path)
        : m_defaults(QFileInfo(path).completeBaseName(), QFileInfo(path).absolutePath()),
          m_servers(m_defaults)
    {}
    [[nodiscard]] qsizetype count() const override { return m_servers.servers().size(); }
    void addAndSave() override
    {
        m_servers.add(SavedServer{QUuid::createUuid(),
                                  QStringLiteral("Server %1").arg(m_servers.servers().size()),
                                  SMBDestination{QStringLiteral("nas%1").arg(m_servers.servers().size()),
                                                 std::nullopt, std::nullopt}},
                      {});
        m_defaults.flush();
    }

private:
    Defaults m_defaults;
    SavedServerStore m_servers;
};

class OpenedHistory final : public OpenedStore {
public:
    explicit OpenedHistory(const QString& path) : m_history(path) {}
    [[nodiscard]] qsizetype count() const override { return m_history.records().size(); }
    void addAndSave() override
    {
        TransferRecord record;
        record.id = QUuid::createUuid();
        record.title = QStringLiteral("Copied “a.txt” to “b”");
        record.symbolName = QStringLiteral("doc.on.doc");
        record.destinationLocation = QStringLiteral("~/b");
        record.startedAt = record.endedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        m_history.add(record);
        m_history.waitForPendingWrites();
    }

private:
    TransferHistory m_history;
};

struct Store {
    const char* name;
    // Where the file lies in the test's folder, as the program names it.
    QString relativePath;
    qint64 sizeLimit;
    std::function<std::unique_ptr<OpenedStore>(const QString& path)> open;
};

const Store stores[] = {
    {"settings", QStringLiteral("config/com.wexfold.Pallesk.json"), Defaults::fileSizeLimit,
     [](const QString& path) { return std::make_unique<OpenedSettings>(path); }},
    {"transfer history", QStringLiteral("data/Pallesk/Transfer History.json"),
     TransferHistoryWriter::fileSizeLimit,
     [](const QString& path) { return std::make_unique<OpenedHistory>(path); }},
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cuts the file short by its last byte that is not white space (a last line feed is no loss).
void cutLastByte(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.trimmed().isEmpty());
    ASSERT_TRUE(file.resize(bytes.size() - (bytes.size() - bytes.trimmed().size()) - 1));
}

// The store's own file with two records, then cut short by one byte.
void cutShortByAByte(const Store& store, const QString& path)
{
    {
        const auto opened = store.open(path);
        opened->addAndSave();
        opened->addAndSave();
    }
    ASSERT_EQ(store.open(path)->count(), 2);
    cutLastByte(path);
}

QStringList keptFiles(const QString& path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .entryList({info.completeBaseName() + QStringLiteral(" (unreadable, *)*")}, QDir::Files, QDir::Name);
}

} // namespace

// A file that cannot be read starts the store empty, without waiting on it; the first save keeps a regular
// one aside (with its bytes, under its dated name) and leaves anything else as it stands.
TEST(StoredFiles, AStoreThatCannotReadItsFileStartsEmptyAndLosesNothing)
{
    enum class Then { keptAside, leftAlone };
    const struct {
        const char* what;
        std::function<void(const Store&, const QString&)> make;
        Then then;
    } kinds[] = {
        {"cut short by a byte", cutShortByAByte, Then::keptAside},
        {"larger than its limit",
         [](const Store& store, const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(store.sizeLimit + 1)); // sparse: no disk used
         },
         Then::keptAside},
        {"a named pipe",
         [](const Store&, const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         Then::leftAlone},
        {"a link to /dev/zero",
         [](const Store&, const QString& path) {
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
         },
         Then::leftAlone},
        {"a folder", [](const Store&, const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
         Then::leftAlone},
    };
    for (const auto& store : stores) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(store.name) + ", " + kind.what);
            const TemporaryFolder folder;
            const QString path = folder.filePath(store.relativePath);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            kind.make(store, path);
            const QString kindBefore = pathKind(path);
            const qint64 sizeBefore = QFileInfo(path).size();
            const bool small = kindBefore == QStringLiteral("file") && sizeBefore <= (1 << 20);
            const QByteArray bytesBefore = small ? contents(path) : QByteArray();

            std::unique_ptr<OpenedStore> opened;
            {
                const PipeWatchdog watchdog({path});
                opened = store.open(path);
                ASSERT_FALSE(watchdog.fired()) << "the start waited on the pipe";
            }
            EXPECT_EQ(opened->count(), 0);
            opened->addAndSave();
            opened.reset();

            if (kind.then == Then::leftAlone) {
                EXPECT_EQ(pathKind(path), kindBefore);
                EXPECT_EQ(QDir(QFileInfo(path).absolutePath())
                              .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                          QStringList{QFileInfo(path).fileName()});
                continue;
            }
            EXPECT_EQ(store.open(path)->count(), 1) << "the save wrote the store's file";
            const QStringList kept = keptFiles(path);
            ASSERT_EQ(kept.size(), 1);
            const QString keptPath = QFileInfo(path).absolutePath() + u'/' + kept[0];
            EXPECT_EQ(QFileInfo(keptPath).size(), sizeBefore);
            if (!bytesBefore.isEmpty()) {
                EXPECT_EQ(contents(keptPath), bytesBefore);
            }

            // Cut short again: the second kept file lies beside the first, which stays as it was.
            cutLastByte(path);
            const QByteArray secondBytes = contents(path);
            opened = store.open(path);
            EXPECT_EQ(opened->count(), 0);
            opened->addAndSave();
            opened.reset();
            const QStringList both = keptFiles(path);
            ASSERT_EQ(both.size(), 2);
            EXPECT_TRUE(both.contains(kept[0]));
            EXPECT_EQ(QFileInfo(keptPath).size(), sizeBefore);
            for (const auto& name : both) {
                if (name != kept[0]) {
                    EXPECT_EQ(contents(QFileInfo(path).absolutePath() + u'/' + name), secondBytes);
                }
            }
        }
    }
}
