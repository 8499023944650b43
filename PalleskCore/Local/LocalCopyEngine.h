#pragma once

#include "CancellationToken.h"
#include "CopyProgress.h"
#include "ParallelTasks.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

struct stat;

namespace Pallesk {

// Copies one local item (a file, a folder with everything inside, a link as a link, a FIFO as a new FIFO)
// to a destination that must not exist yet, keeping modes, owners where allowed, times, user extended
// attributes and POSIX ACLs, and hard links between items of the copied tree, as cp -a does. File data goes
// by a clone where the file system can, else by copy_file_range in bounded chunks, else by read and write;
// holes of sparse files stay holes, and blocks reserved up front are only those of data. Each file is written
// nameless (LocalNewFile) and gets its name only when whole. A file is opened without waiting and without
// following links, and copied only if it still is what the listing found.
//
// Sibling folders are copied at once by a few threads (ParallelTasks); the files of one folder are copied one
// after another by one of them (they would all wait on the folder's lock). A folder gets its mode, times and
// access ACL once everything inside it is done, by whichever thread finished last. Progress is reported per
// chunk of a large file and at the end of every file with the bytes it got (a further hard link to a file
// already copied adds none), from the copying threads one at a time, with counts that never go back; the
// current job's cancellation is checked between chunks and items. The top-level destination is created
// exclusively, so a failed or cancelled copy removes exactly what it made, once every thread has stopped.
// Errors are FileSystemProviderError values naming the item they are about; the first one ends the copy.
class LocalCopyEngine {
public:
    LocalCopyEngine(QString sourcePath, QString destinationPath, CopyProgressCallback progress,
                    size_t threads = ParallelTasks::threadsForDiskWork());
    ~LocalCopyEngine();

    // Performs the whole copy; blocks the calling thread until every thread of the copy has ended.
    void run();

private:
    struct Folder;
    class Walk;
    struct LinkedCopy {
        QByteArray path;
        bool ready = false;
    };

    void copyTop(const struct stat& status);
    // Runs the folder's walk on the thread of a queued task.
    void fillQueued(const std::shared_ptr<Folder>& folder);
    // One part of the folder (its own walk, or a subfolder) has ended: the last one finishes it, and so on
    // up.
    void release(std::shared_ptr<Folder> folder);
    void finishFolder(const Folder& folder) const;

    // Where an item with further hard links goes: the path of its earlier copy to link to, or nothing when
    // this caller is to copy it (and then calls publishLink). Waits while another thread copies it.
    std::optional<QByteArray> claimLink(const struct stat& status);
    void publishLink(const struct stat& status, const QByteArray& destinationPath);

    void reportProgress(qint64 dataDelta, bool fileEnded, qint64 fileSize,
                        const std::optional<QString>& fileName);

    QString m_sourcePath;
    QString m_destinationPath;
    CopyProgressCallback m_progress;
    ParallelTasks m_tasks;

    // The process's umask, or -1 where it cannot be read.
    int m_umask = -1;
    bool m_createdTop = false;
    dev_t m_topDevice = 0;
    ino_t m_topInode = 0;
    std::atomic<bool> m_tryClone{true};
    std::atomic<bool> m_tryCopyRange{true};

    // Destination paths of the copied items that have further hard links, by the source's device and inode.
    std::mutex m_linkMutex;
    std::condition_variable m_linkReady;
    std::map<std::pair<dev_t, ino_t>, LinkedCopy> m_linkedCopies;

    std::mutex m_progressMutex;
    qint64 m_finishedBytes = 0;
    qint64 m_finishedFiles = 0;
    // Bytes of files still under way.
    qint64 m_partialBytes = 0;
};

} // namespace Pallesk
