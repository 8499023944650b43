#pragma once

#include "CancellationToken.h"
#include "CopyProgress.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <sys/types.h>
#include <vector>

struct stat;

namespace Pallesk {

// Copies one local item (a file, a folder with everything inside, a link as a link, a FIFO as a new FIFO)
// to a destination that must not exist yet, keeping modes, owners where allowed, times, user extended
// attributes and POSIX ACLs, and hard links between items of the copied tree, as cp -a does. File data goes
// by a clone where the file system can, else by copy_file_range in bounded chunks, else by read and write;
// holes of sparse files stay holes, and blocks reserved up front are only those of data. Each file is written
// nameless (LocalNewFile) and gets its name only when whole. A file is opened without waiting and without
// following links, and copied only if it still is what the listing found. Progress is reported per chunk of a
// large file and at the end of every file with the bytes it got (a further hard link to a file already copied
// adds none); the current job's cancellation is checked between chunks and items. The top-level destination is
// created exclusively, so a failed or cancelled copy removes exactly what it made. Errors are
// FileSystemProviderError values naming the item they are about.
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
    // Makes the item a further hard link to its copy when one of its other links was copied already.
    bool linkToEarlierCopy(Entry destination, const struct stat& status, bool isTop);
    void rememberLinkedCopy(const struct stat& status);
    void copyFile(Entry source, Entry destination, const struct stat& listed, bool isTop);
    UniqueFd openListedFile(Entry source, const struct stat& listed, struct stat& opened) const;
    void copyDirectory(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copyLink(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copySpecial(Entry source, Entry destination, const struct stat& status, bool isTop);
    // The copies of a file's data answer the bytes the copy holds (what the source held as it was read).
    qint64 copyContents(int sourceFd, int destinationFd, const struct stat& status);
    bool cloneContents(int sourceFd, int destinationFd);
    // Answers the end of the space reserved.
    qint64 reserveSpace(int sourceFd, int destinationFd, const struct stat& status, bool sparse);
    qint64 copySparse(int sourceFd, int destinationFd);
    // Copies up to length bytes at offset, the same in both files, stopping at the source's end.
    qint64 copySpan(int sourceFd, int destinationFd, qint64 offset, qint64 length);
    ssize_t copyChunkByRange(int sourceFd, int destinationFd, qint64 offset, size_t length);
    ssize_t copyChunkByReading(int sourceFd, int destinationFd, qint64 offset, size_t length);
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
    // copy_file_range refused the current file (another file system), which is then read and written.
    bool m_rangeRefusedForFile = false;
    QByteArray m_buffer;
    // Whether the folder being filled has a default ACL, which new items inherit.
    bool m_parentHasDefaultAcl = false;

    // Destination paths of the copied items that have further hard links, by the source's device and inode.
    std::map<std::pair<dev_t, ino_t>, QByteArray> m_linkedCopies;

    qint64 m_finishedBytes = 0;
    qint64 m_finishedFiles = 0;
    std::optional<QString> m_currentFileName;
};

} // namespace Pallesk
