#pragma once

#include "ArchiveIndex.h"
#include "CopyProgress.h"
#include "FileItem.h"

#include <QString>

#include <memory>
#include <optional>

namespace Pallesk {

// Writes one item of an archive, a file or a folder with everything below it, to a new local path in one
// pass over the archive, on the calling thread (checking the job's cancellation before every member and
// chunk). Archive contents are outside input, so:
// - localPath is created exclusively (alreadyExists when something is there), and after a failure or a
//   cancellation only what this export made is removed;
// - every target is reached from its folder's descriptor (openat, mkdirat, O_NOFOLLOW), so a member below a
//   symbolic link, whatever the link points at, fails the export with toolFailed naming the member;
// - files are made with O_CREAT|O_EXCL|O_NOFOLLOW; an existing name is unlinked first only when this
//   export made it;
// - of a path that occurs twice, only the member the index chose (the later one) is written;
// - set-id bits are cleared, and the owner may always read and write (and enter folders);
// - a hard-link member becomes a hard link only to a file this export wrote.
// Folder dates and modes are set once their contents are written. The archive's origin attributes (the
// URL it was downloaded from) are copied onto everything written.
class ArchiveExporter {
public:
    ArchiveExporter(QString archivePath, std::optional<QString> passphrase,
                    std::shared_ptr<const ArchiveIndex> index, FileItem item, QString localPath,
                    CopyProgressCallback progress);
    ~ArchiveExporter();
    ArchiveExporter(const ArchiveExporter&) = delete;
    ArchiveExporter& operator=(const ArchiveExporter&) = delete;

    // The whole export with its clean-up.
    void run();

    // The mode a written member gets, or none when the archive gives no permission bits.
    [[nodiscard]] static std::optional<quint16> exportedMode(quint16 archiveMode, bool isFolder);

private:
    struct Folders;

    void exportPass();
    void writeMember(ArchiveReader& reader, const ArchiveReader::Entry& entry, const QStringList& relative);
    void writeFile(ArchiveReader& reader, const ArchiveReader::Entry& entry, int folderFd,
                   const QString& name, const QString& relativePath);
    bool linkToWrittenMember(const ArchiveReader::Entry& entry, int folderFd, const QString& name,
                             const QString& relativePath);
    void makeLink(const ArchiveReader::Entry& entry, int folderFd, const QString& name,
                  const QString& relativePath);
    void applyFolderAttributes();
    // The descriptor of the folder at the components below localPath, made where missing when create.
    int openFolder(const QStringList& components, const QString& memberPath, bool create = true);

    QString m_archivePath;
    std::optional<QString> m_passphrase;
    std::shared_ptr<const ArchiveIndex> m_index;
    FileItem m_item;
    QString m_localPath;
    CopyProgressCallback m_progress;
    CopyProgress m_done;
    bool m_madeLocalPath = false;
    std::unique_ptr<Folders> m_folders;
};

} // namespace Pallesk
