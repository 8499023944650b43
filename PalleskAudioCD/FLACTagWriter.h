#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <optional>

namespace Pallesk {

// Writes the tags and the front cover of a FLAC file straight into its metadata blocks: every block but
// PADDING, VORBIS_COMMENT and PICTURE is kept in its order, then come one VORBIS_COMMENT (vendor "Pallesk")
// and, with a cover, one PICTURE of type 3; no padding. The audio frames stay byte for byte. The whole file
// is checked before anything is written, and the new bytes go to a hidden file in the same folder that then
// takes the file's place, so a failure leaves the old file whole. Blocking; no shared state.
class FLACTagWriter {
public:
    struct Block {
        int type = 0; // without the last-block flag
        QByteArray body;
        friend bool operator==(const Block&, const Block&) = default;
    };
    struct Parsed {
        QList<Block> blocks;
        QByteArray audio;
    };
    using Comments = QList<QPair<QString, QString>>;

    static constexpr int streamInfo = 0;
    static constexpr int padding = 1;
    static constexpr int vorbisComment = 4;
    static constexpr int picture = 6;
    static constexpr qsizetype maximumBodySize = 0xFFFFFF;

    // Throws FileSystemProviderError: the file's read or write error, or operationFailed when the file is no
    // well-formed FLAC file (then nothing was written).
    static void write(const Comments& comments, const std::optional<QByteArray>& jpeg, const QString& path);

    // None when the bytes do not begin with "fLaC" or a header or body runs past their end.
    [[nodiscard]] static std::optional<Parsed> parseBlocks(const QByteArray& bytes);
    // Blocks must each hold at most maximumBodySize bytes.
    [[nodiscard]] static QByteArray assemble(const QList<Block>& blocks, const QByteArray& audio);
    [[nodiscard]] static QByteArray vorbisCommentBody(const Comments& comments);
    [[nodiscard]] static QByteArray pictureBody(const QByteArray& jpeg);
    // The width and height a JPEG states; 0 by 0 when the bytes are no JPEG that states them.
    [[nodiscard]] static QSize imagePixelSize(const QByteArray& image);
};

} // namespace Pallesk
