#include "ArchiveDiskExtraction.h"

#include "ArchiveError.h"
#include "CancellationToken.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "MonotonicClock.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <exception>
#include <memory>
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

ArchiveError memberFailure(struct archive_entry* entry, struct archive* handle, const QString& failureReason)
{
    const char* name = archive_entry_pathname(entry);
    const QString text = errorText(handle, failureReason);
    return ArchiveError::toolFailed(
        name && *name ? LocalPath::fromBytes(QByteArray(name)) + QStringLiteral(": ") + text : text);
}

// A failure while a member's data is read names the member, as bsdtar does ("a.txt: Incorrect passphrase").
void copyData(struct archive* reader, struct archive* writer, struct archive_entry* entry,
              const QString& failureReason, const CancellationToken& token, const std::function<void()>& tick)
{
    const auto memberError = [&](struct archive* handle) {
        const char* name = archive_entry_pathname(entry);
        const QString text = errorText(handle, failureReason);
        return ArchiveError::toolFailed(
            name && *name ? LocalPath::fromBytes(QByteArray(name)) + QStringLiteral(": ") + text : text);
    };
    while (true) {
        token.throwIfCancelled();
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return;
        if (status < ARCHIVE_WARN)
            throw memberError(reader);
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN)
            throw memberError(writer);
        tick();
    }
}

void unpack(const QByteArray& archivePath, const QByteArray& password, const QString& failureReason,
            const CancellationToken& token, const std::function<void(qint64)>& progress)
{
    Reader reader(archive_read_new());
    Writer writer(archive_write_disk_new());
    if (!reader || !writer)
        throw ArchiveError::toolFailed(failureReason);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    (void)archive_read_add_passphrase(reader.get(), password.constData());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    if (archive_read_open_filename(reader.get(), archivePath.constData(), blockSize) != ARCHIVE_OK)
        throw ArchiveError::toolFailed(errorText(reader.get(), failureReason));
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
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            throw memberFailure(entry, writer.get(), failureReason);
        copyData(reader.get(), writer.get(), entry, failureReason, token, tick);
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            throw memberFailure(entry, writer.get(), failureReason);
        tick();
    }
    if (archive_write_close(writer.get()) < ARCHIVE_WARN)
        throw ArchiveError::toolFailed(errorText(writer.get(), failureReason));
}

} // namespace

void extract(const QString& archivePath, const QString& folderPath, const QByteArray& password,
             const QString& failureReason, const std::function<void(qint64 bytesRead)>& progress)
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
            unpack(archive, password, failureReason, token, progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Pallesk::ArchiveDiskExtraction
