#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Pallesk {

// The reading side of one file's copy, held to the size the file had when the copy began (its listed size):
// a source whose stream ends with fewer bytes fails there with TransferError::readEndedEarly, so that a file
// cut short by its server, or one that shrank since it was listed, never arrives as if it were whole, and
// the consumer's clean-up of a failed copy (its writer's cancel) takes the partial file away. More bytes
// than that pass: a file that grew arrives with what its reader gives. Without a known size nothing is
// checked. Every consumer that writes a provider's file under a name the user sees reads it through this.
class ExpectedLengthStream final : public PullStream<QByteArray> {
public:
    // name: the file's name as the user knows it.
    ExpectedLengthStream(FileChunkStream source, QString name, std::optional<qint64> expectedBytes);

    // The size a copy of the item is held to: its size, except for a symbolic link, whose listed size is
    // the link's own and not that of the file read through it.
    [[nodiscard]] static std::optional<qint64> expectedSizeOf(const FileItem& item);
    // The item's stream held to expectedSizeOf(item), under the item's name.
    [[nodiscard]] static FileChunkStream forItem(FileChunkStream source, const FileItem& item);
    // The rule for a reader of a consumer's own, at its end: throws readEndedEarly when receivedBytes falls
    // short of expectedBytes.
    static void checkEnd(const QString& name, qint64 receivedBytes, std::optional<qint64> expectedBytes);

    std::optional<QByteArray> next() override;

private:
    FileChunkStream m_source;
    QString m_name;
    std::optional<qint64> m_expectedBytes;
    qint64 m_receivedBytes = 0;
};

} // namespace Pallesk
