#pragma once

#include "CancellationToken.h"
#include "CopyProgress.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

struct stat;

namespace Pallesk {

// Copies one local item (a file, a folder with everything inside, a link as a link, a FIFO as a new FIFO)
// to a destination that must not exist yet, keeping modes, owners where allowed, times, user extended
// attributes and POSIX ACLs. File data goes by a clone where the file system can, else by copy_file_range in
// bounded chunks, else by read and write. Progress is reported per chunk of a large file and at the end of
// every file with its size; the current job's cancellation is checked between chunks and items. The
// top-level destination is created exclusively, so a failed or cancelled copy removes exactly what it made.
// Errors are FileSystemProviderError values naming the item they are about.
class LocalCopyEngine {
public:
    LocalCopyEngine(QString sourcePath, QString destinationPath, CopyProgressCallback progress);

    // Performs the whole copy on the calling thread.
    void run();

private:
    struct Entry {
        int directoryFd;
        const char* name;
    };

    void copyTop(const struct stat& status);
    void copyEntry(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copyFile(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copyDirectory(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copyLink(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copySpecial(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copyContents(int sourceFd, int destinationFd, const struct stat& status);
    bool cloneContents(int sourceFd, int destinationFd);
    void reserveSpace(int destinationFd, const struct stat& status);
    bool copyRange(int sourceFd, int destinationFd, const struct stat& status);
    void copyByReading(int sourceFd, int destinationFd, const struct stat& status, qint64 alreadyCopied);
    // Copies the user attributes and the ACLs chosen by which ("user", "default", "access") from one open
    // item to another; answers whether the source had an attribute of each ACL kind.
    enum AttributeSet { userAttributes = 1, accessAcl = 2, defaultAcl = 4 };
    bool copyAttributes(int sourceFd, int destinationFd, int which, bool parentHasDefaultAcl);
    void copyOwnerAndMode(int destinationFd, const struct stat& status);

    void enter(const char* name);
    void leave();
    void created(bool isTop);
    void startFile(const char* name);
    void finishFile(qint64 size);
    void reportData(qint64 copiedOfCurrent);
    void checkCancelled() const;
    [[noreturn]] void failCreating(int error, bool isTop) const;
    [[noreturn]] void failSource(int error) const;
    [[noreturn]] void failDestination(int error) const;
    [[noreturn]] void failData(int error) const;
    void checkMetadataResult(int result) const;

    QString m_sourcePath;
    QString m_destinationPath;
    CopyProgressCallback m_progress;
    CancellationToken m_token;

    // Byte paths of the item being copied, grown and shrunk as the walk enters and leaves folders.
    QByteArray m_sourceItem;
    QByteArray m_destinationItem;
    std::vector<qsizetype> m_sourceLengths;
    std::vector<qsizetype> m_destinationLengths;
    bool m_createdTop = false;
    dev_t m_topDevice = 0;
    ino_t m_topInode = 0;
    bool m_tryClone = true;
    bool m_tryCopyRange = true;
    QByteArray m_buffer;
    // Whether the folder being filled has a default ACL, which new items inherit.
    bool m_parentHasDefaultAcl = false;

    qint64 m_finishedBytes = 0;
    qint64 m_finishedFiles = 0;
    std::optional<QString> m_currentFileName;
};

} // namespace Pallesk
