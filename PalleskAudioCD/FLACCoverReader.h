#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace Pallesk {

// Finds the cover image of a FLAC file by reading only the block headers and the PICTURE bodies: the first
// front cover (type 3), else the first picture of any type. A picture whose fields run past its block is
// skipped. Blocking; never fails: any problem gives no cover.
class FLACCoverReader {
public:
    struct Picture {
        quint32 type = 0;
        QByteArray data;
    };

    [[nodiscard]] static std::optional<QByteArray> frontCover(const QString& path);
    // The same from a file opened for reading at its start (seekable).
    [[nodiscard]] static std::optional<QByteArray> frontCover(QIODevice& file);
    [[nodiscard]] static std::optional<Picture> parsePicture(const QByteArray& body);
};

} // namespace Pallesk
