#include "ArchiveDiskExtraction.h"

#include "ArchiveError.h"
#include "CancellationToken.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "MonotonicClock.h"
#include "ZipLinkDecryption.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace Pallesk::ArchiveDiskExtraction {

namespace {

constexpr size_t blockSize = 256 * 1024;
constexpr auto progressInterval = std::chrono::milliseconds(500);

struct ReadFree {
    void operator()(struct archive* handle) const { archive_read_free(handle); }
};
struct WriteFree {
    void operator()(struct archive* handle) const { archive_write_free(handle); }
};
using Reader = std::unique_ptr<struct archive, ReadFree>;
using Writer = std::unique_ptr<struct archive, WriteFree>;

QString errorText(struct archive* handle, const QString& failureReason)
{
    const char* text = archive_error_string(handle);
    return text && *text ? QString::fromUtf8(text) : failureReason;
}

// The disk writer's failures are the system's: its text says what failed ("Could not stat …") and the error
// number why ("File name too long"), as bsdtar prints them.
QString writerErrorText(struct archive* writer, const QString& failureReason)
{
    const QString text = errorText(writer, failureReason);
    const int number = archive_errno(writer);
    if (number <= 0)
        return text;
    const QString reason = QString::fromLocal8Bit(std::strerror(number));
    return text.endsWith(reason) ? text : text + QStringLiteral(": ") + reason;
}

ArchiveError memberFailure(struct archive_entry* entry, const QString& text)
{
    const char* name = archive_entry_pathname(entry);
    return ArchiveError::toolFailed(
        name && *name ? LocalPath::fromBytes(QByteArray(name)) + QStringLiteral(": ") + text : text);
}

struct EntryFree {
    void operator()(struct archive_entry* entry) const { archive_entry_free(entry); }
};
using Entry = std::unique_ptr<struct archive_entry, EntryFree>;

// Writes on a thread of its own, so that decompressing and decrypting (the reading thread's work) and
// writing overlap. Made on the thread whose working directory is the folder: the writing thread shares
// that thread's file-system context (threads are made with CLONE_FS), so relative names resolve there too.
// At most queueLimit bytes wait; the first failure stops the writing and is thrown to the reader.
class DiskWriter {
public:
    DiskWriter(const QString& failureReason, std::function<void()> guard)
        : m_failureReason(failureReason), m_guard(std::move(guard)), m_writer(archive_write_disk_new())
    {
        if (!m_writer)
            throw ArchiveError::toolFailed(failureReason);
        archive_write_disk_set_options(
            m_writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
        m_thread = std::thread([this] { run(); });
    }
    ~DiskWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    void header(struct archive_entry* entry)
    {
        push({Step::header, Entry(archive_entry_clone(entry)), {}, 0});
    }
    void data(const void* block, size_t size, la_int64_t offset)
    {
        push({Step::data, nullptr, QByteArray(static_cast<const char*>(block), qsizetype(size)), offset});
    }
    void finishEntry() { push({Step::finish, nullptr, {}, 0}); }
    // Waits until everything is written; throws the first failure.
    void close()
    {
        push({Step::close, nullptr, {}, 0});
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_closed || m_failure; });
        if (m_failure)
            throw *m_failure;
    }

private:
    struct Step {
        enum Kind { header, data, finish, close } kind;
        Entry entry;
        QByteArray bytes;
        la_int64_t offset;
    };
    static constexpr qsizetype queueLimit = 16 * 1024 * 1024;
    static constexpr qsizetype guardInterval = 1024 * 1024;

    void push(Step&& step)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queuedBytes < queueLimit || m_failure; });
        if (m_failure)
            throw *m_failure;
        m_queuedBytes += step.bytes.size();
        m_queue.push_back(std::move(step));
        lock.unlock();
        m_changed.notify_all();
    }

    void run()
    {
        Entry current;
        while (true) {
            Step step;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
                // Stopping (the reader failed or was cancelled) drops what still waits.
                if (m_stopping)
                    return;
                step = std::move(m_queue.front());
                m_queue.pop_front();
                m_queuedBytes -= step.bytes.size();
            }
            m_changed.notify_all();
            if (step.kind == Step::header)
                current = std::move(step.entry);
            if (std::optional<ArchiveError> refusal = guarded(step)) {
                {
                    const std::lock_guard lock(m_mutex);
                    m_failure = std::move(refusal);
                    m_queue.clear();
                    m_queuedBytes = 0;
                }
                m_changed.notify_all();
                return;
            }
            if (!perform(step, current.get())) {
                {
                    const std::lock_guard lock(m_mutex);
                    const QString text = writerErrorText(m_writer.get(), m_failureReason);
                    m_failure = current ? memberFailure(current.get(), text) : ArchiveError::toolFailed(text);
                    m_queue.clear();
                    m_queuedBytes = 0;
                }
                m_changed.notify_all();
                return;
            }
            if (step.kind == Step::close) {
                {
                    const std::lock_guard lock(m_mutex);
                    m_closed = true;
                }
                m_changed.notify_all();
                return;
            }
        }
    }

    // The guard's answer before the first write and after each MiB.
    std::optional<ArchiveError> guarded(const Step& step)
    {
        if (!m_guard || step.kind != Step::data)
            return std::nullopt;
        m_unguardedBytes += step.bytes.size();
        if (m_guardedOnce && m_unguardedBytes < guardInterval)
            return std::nullopt;
        m_guardedOnce = true;
        m_unguardedBytes = 0;
        try {
            m_guard();
        } catch (const ArchiveError& error) {
            return error;
        }
        return std::nullopt;
    }

    bool perform(const Step& step, struct archive_entry* current)
    {
        switch (step.kind) {
        case Step::header:
            return archive_write_header(m_writer.get(), current) >= ARCHIVE_WARN;
        case Step::data:
            return archive_write_data_block(m_writer.get(), step.bytes.constData(), size_t(step.bytes.size()),
                                            step.offset) >= ARCHIVE_WARN;
        case Step::finish:
            return archive_write_finish_entry(m_writer.get()) >= ARCHIVE_WARN;
        case Step::close:
            return archive_write_close(m_writer.get()) >= ARCHIVE_WARN;
        }
        return false;
    }

    QString m_failureReason;
    std::function<void()> m_guard;
    qsizetype m_unguardedBytes = 0;
    bool m_guardedOnce = false;
    Writer m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_queue;
    qsizetype m_queuedBytes = 0;
    bool m_stopping = false;
    bool m_closed = false;
    std::optional<ArchiveError> m_failure;
    std::thread m_thread;
};

// A failure while a member's data is read names the member, as bsdtar does ("a.txt: Incorrect passphrase").
void copyData(struct archive* reader, DiskWriter& writer, struct archive_entry* entry,
              const QString& failureReason, const CancellationToken& token, const std::function<void()>& tick)
{
    while (true) {
        token.throwIfCancelled();
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return;
        // A warning here is data that does not check out (a ZIP member's CRC), which is never written as if
        // whole. Of an encrypted member, that or any other failure of its data (a deflated member fails to
        // decompress) means a wrong password that passed the one byte ZIP's encryption checks it with (one
        // in 256 do), and is said as libarchive says the others.
        if (status <= ARCHIVE_WARN) {
            const QString text = errorText(reader, failureReason);
            if (failureMeansWrongPassword(status == ARCHIVE_WARN, text,
                                          [&] { return archive_entry_is_data_encrypted(entry) != 0; }))
                throw memberFailure(entry, QStringLiteral("Incorrect passphrase"));
            throw memberFailure(entry, text);
        }
        writer.data(block, size, offset);
        tick();
    }
}

// A ZIP link's target under the traditional encryption is put in place of the encrypted bytes libarchive
// gives for it.
void decryptLinkTarget(ZipLinkDecryption& links, struct archive_entry* entry)
{
    const char* name = archive_entry_pathname(entry);
    const ZipLinkDecryption::Target target = links.next(QByteArray(name ? name : ""));
    switch (target.outcome) {
    case ZipLinkDecryption::Outcome::decrypted:
        archive_entry_copy_symlink(entry, target.bytes.constData());
        return;
    case ZipLinkDecryption::Outcome::wrongPassword:
        throw memberFailure(entry, QStringLiteral("Incorrect passphrase"));
    case ZipLinkDecryption::Outcome::unreadable:
        break;
    }
    throw memberFailure(entry, QStringLiteral("The target of this encrypted link can’t be read."));
}

void unpack(const QString& archivePath, const QByteArray& archiveBytes, const QByteArray& password,
            const QString& failureReason, const CancellationToken& token,
            const std::function<void(qint64)>& progress, const std::function<void()>& guard)
{
    Reader reader(archive_read_new());
    if (!reader)
        throw ArchiveError::toolFailed(failureReason);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    (void)archive_read_add_passphrase(reader.get(), password.constData());
    std::optional<ZipLinkDecryption> links;
    if (archive_read_open_filename(reader.get(), archiveBytes.constData(), blockSize) != ARCHIVE_OK)
        throw ArchiveError::toolFailed(errorText(reader.get(), failureReason));
    DiskWriter writer(failureReason, guard);
    auto nextReport = BootTimeClock::now() + progressInterval;
    const auto tick = [&] {
        if (!progress || BootTimeClock::now() < nextReport)
            return;
        nextReport = BootTimeClock::now() + progressInterval;
        progress(qint64(archive_filter_bytes(reader.get(), -1)));
    };
    while (true) {
        token.throwIfCancelled();
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw ArchiveError::toolFailed(errorText(reader.get(), failureReason));
        if (ZipLinkDecryption::appliesTo(reader.get(), entry)) {
            if (!links)
                links.emplace(archivePath, password);
            decryptLinkTarget(*links, entry);
        }
        writer.header(entry);
        copyData(reader.get(), writer, entry, failureReason, token, tick);
        writer.finishEntry();
        tick();
    }
    writer.close();
}

} // namespace

void extract(const QString& archivePath, const QString& folderPath, const QByteArray& password,
             const QString& failureReason, const std::function<void(qint64 bytesRead)>& progress,
             const std::function<void()>& guard)
{
    const CancellationToken token = CurrentCancellation::token();
    const QByteArray archive = LocalPath::toBytes(archivePath);
    const QByteArray folder = LocalPath::toBytes(folderPath);
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            const CurrentCancellation::Scope scope(token);
            if (::unshare(CLONE_FS) != 0)
                throw posixProviderError(errno, folderPath);
            if (::chdir(folder.constData()) != 0)
                throw posixProviderError(errno, folderPath);
            unpack(archivePath, archive, password, failureReason, token, progress, guard);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Pallesk::ArchiveDiskExtraction
