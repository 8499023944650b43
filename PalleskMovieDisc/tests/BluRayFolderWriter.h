#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace Pallesk::Testing {

// Writes Blu-ray folders for tests (Debian has no authoring tool): index.bdmv, .mpls playlists laid out as
// discs lay them out (header, AppInfo, PlayList, PlayListMark), sparse stream files and metadata files.
class BluRayFolderWriter {
public:
    // One stream of a play item's stream table: its coding type and the attribute bytes after it.
    struct Stream {
        quint8 codingType = 0;
        QByteArray attributes;
    };
    struct PlayItem {
        QString clip;
        quint32 inTime = 0;
        quint32 outTime = 0;
        // More than 1 writes a multi-angle item with that many angles.
        int angles = 1;
        QList<Stream> video;
        QList<Stream> audio;
        QList<Stream> subtitles;
    };
    struct Playlist {
        QList<PlayItem> items;
        // The type of each mark (1 is an entry mark, a chapter).
        QList<quint8> markTypes;
    };

    // A play item from IN to IN + seconds (45 kHz ticks).
    [[nodiscard]] static PlayItem item(const QString& clip, double seconds, quint32 inTime = 90000);
    // Typical streams: HEVC or H.264 video, audio in a language, graphics subtitles in a language.
    [[nodiscard]] static Stream video(quint8 codingType, quint8 format, quint8 dynamicRange = 0);
    [[nodiscard]] static Stream audio(quint8 codingType, const char* language);
    [[nodiscard]] static Stream subtitle(const char* language, quint8 codingType = 0x90);

    [[nodiscard]] static QByteArray mpls(const Playlist& playlist);
    [[nodiscard]] static QByteArray index(const char* version = "0200");

    // rootPath is the folder that will hold BDMV.
    explicit BluRayFolderWriter(QString rootPath);
    [[nodiscard]] const QString& rootPath() const { return m_root; }

    void writeIndex(const char* version = "0200") const;
    void writePlaylist(const QString& fileName, const Playlist& playlist) const;
    // A sparse file of that size in BDMV/STREAM.
    void writeStream(const QString& fileName, qint64 size) const;
    // Any file under BDMV (its folders made).
    QString writeFile(const QString& relativePath, const QByteArray& contents) const;

    // A small Ultra HD disc: a two-clip main feature with chapters, a multi-angle extra, a short trailer,
    // a menu loop, English and German metadata with a thumbnail, and sparse stream files.
    void writeSampleDisc() const;

private:
    QString m_root;
};

} // namespace Pallesk::Testing
