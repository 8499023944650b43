/*
 * Builds a small Blu-ray folder for tests by assembling big-endian index and playlist bytes in
 * memory and writing them under BDMV. Descriptions of clips and streams pass through mpls, which
 * serializes each play item and its stream table, and then through writeFile, which also creates
 * the folders. Variable-length blocks are built first and then appended behind their length, so
 * the lengths follow from the content. The root path is the only state, so the write methods can
 * run in any order, and writing a name again replaces that file. Failures to write or size a file
 * surface as std::runtime_error.
 */
#include "BluRayFolderWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace Pallesk::Testing {

namespace {

// Appends the high byte first and keeps only the low 16 bits, so a length or count passed here
// must stay below 65536.
void put16(QByteArray& data, quint32 value)
{
    data.append(char(value >> 8)).append(char(value));
}

void put32(QByteArray& data, quint32 value)
{
    data.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// Overwrites four bytes in place, which must already exist. It fills in section addresses that are
// unknown while the header is being laid down.
void set32(QByteArray& data, qsizetype at, quint32 value)
{
    data[at] = char(value >> 24);
    data[at + 1] = char(value >> 16);
    data[at + 2] = char(value >> 8);
    data[at + 3] = char(value);
}

// A stream record: entry (a play-item stream with its PID), then the attributes.
void putStream(QByteArray& stn, const BluRayFolderWriter::Stream& stream, quint16 pid)
{
    QByteArray entry;
    entry.append(char(0x01));
    put16(entry, pid);
    entry.append(6, '\0');
    stn.append(char(entry.size())).append(entry);
    const QByteArray attributes = char(stream.codingType) + stream.attributes;
    stn.append(char(attributes.size())).append(attributes);
}

// Returns the item without its own length, which mpls puts in front. The part before the optional
// angle block is always 32 bytes.
QByteArray playItemBody(const BluRayFolderWriter::PlayItem& item)
{
    // Clip names are forced to exactly five characters so that the fields after them keep their
    // offsets: a longer name is cut, and a shorter one gets zeros on the right ("12" becomes
    // "12000").
    QByteArray body = item.clip.toLatin1().leftJustified(5, '0', true) + "M2TS";
    const bool multiAngle = item.angles > 1;
    body.append(char(0)).append(char((multiAngle ? 0x10 : 0) | 0x01));
    body.append(char(0));
    put32(body, item.inTime);
    put32(body, item.outTime);
    body.append(8, '\0');                 // user-operation mask
    body.append(char(0)).append(char(0)); // random access flag, still mode
    put16(body, 0);                       // still time
    // The count includes the main clip named at the start of the body, so the loop begins at 1 and
    // adds one entry less. Two angles give a count of 2 and one further 10-byte entry, naming the
    // same clip again.
    if (multiAngle) {
        body.append(char(item.angles)).append(char(0));
        for (int angle = 1; angle < item.angles; ++angle)
            body.append(item.clip.toLatin1().leftJustified(5, '0', true) + "M2TS").append(char(0));
    }
    QByteArray stn(2, '\0');
    // A reader splits the records that follow by these three counts, so the order here must match
    // the order of the loop below. Each count has one byte.
    stn.append(char(item.video.size())).append(char(item.audio.size())).append(char(item.subtitles.size()));
    stn.append(9, '\0');
    // PIDs run on across the three kinds and restart for each play item. One video, three audio
    // and three subtitle streams get 0x1011, 0x1012 to 0x1014 and 0x1015 to 0x1017.
    quint16 pid = 0x1011;
    for (const auto* streams : {&item.video, &item.audio, &item.subtitles}) {
        for (const auto& stream : *streams)
            putStream(stn, stream, pid++);
    }
    put16(body, quint32(stn.size()));
    body.append(stn);
    return body;
}

} // namespace

BluRayFolderWriter::PlayItem BluRayFolderWriter::item(const QString& clip, double seconds, quint32 inTime)
{
    PlayItem item;
    item.clip = clip;
    item.inTime = inTime;
    // Fractions of a tick are dropped. With the default IN of 90000, 3725.5 seconds gives 90000 +
    // 167647500 = 167737500.
    item.outTime = inTime + quint32(seconds * 45000.0);
    return item;
}

BluRayFolderWriter::Stream BluRayFolderWriter::video(quint8 codingType, quint8 format, quint8 dynamicRange)
{
    // Format in the high four bits, frame rate (23.976) in the low ones.
    QByteArray attributes;
    // Format 8 gives 0x81 and format 6 gives 0x61. The dynamic range is used only for coding type
    // 0x24 and ignored for the others.
    attributes.append(char((format << 4) | 0x01));
    if (codingType == 0x24)
        attributes.append(char(dynamicRange << 4)).append(char(0));
    else
        attributes.append(3, '\0');
    return {codingType, attributes};
}

// Exactly three bytes are read from the language, so it must point to at least three characters;
// the same holds for subtitle.
BluRayFolderWriter::Stream BluRayFolderWriter::audio(quint8 codingType, const char* language)
{
    // 5.1 at 48 kHz.
    return {codingType, QByteArray(1, char(0x61)) + QByteArray(language, 3) + QByteArray(1, '\0')};
}

BluRayFolderWriter::Stream BluRayFolderWriter::subtitle(const char* language, quint8 codingType)
{
    // A text subtitle stream names its character code before its language.
    const QByteArray characterCode = codingType == 0x92 ? QByteArray(1, char(0x01)) : QByteArray();
    return {codingType, characterCode + QByteArray(language, 3) + QByteArray(1, '\0')};
}

QByteArray BluRayFolderWriter::mpls(const Playlist& playlist)
{
    QByteArray data("MPLS0200");
    data.append(12, '\0'); // the three section addresses, set below
    data.append(20, '\0'); // reserved, up to the AppInfoPlayList at 40
    // AppInfoPlayList: sequential playback, nothing masked.
    put32(data, 14);
    data.append(char(0)).append(char(1));
    put16(data, 0);
    data.append(8, '\0');
    put16(data, 0x4000);
    // Addresses count from the start of the file and point at a section's length field. The header
    // takes 40 bytes and AppInfoPlayList 4 + 14, so this one is 58.
    set32(data, 8, quint32(data.size()));
    QByteArray items;
    for (const auto& item : playlist.items) {
        const QByteArray body = playItemBody(item);
        put16(items, quint32(body.size()));
        items.append(body);
    }
    QByteArray section;
    section.append(2, '\0');
    put16(section, quint32(playlist.items.size()));
    put16(section, 0);
    section.append(items);
    put32(data, quint32(section.size()));
    data.append(section);
    // Must run after the play-item section is appended and before the marks are, because the
    // current size is the address of the marks.
    set32(data, 12, quint32(data.size()));
    QByteArray marks;
    put16(marks, quint32(playlist.markTypes.size()));
    // Marks start at the first item's IN time and follow one second apart, all pointing at play
    // item 0. Five marks from 90000 end at 270000. Without mark types, only a zero count is
    // written.
    quint32 time = playlist.items.isEmpty() ? 0 : playlist.items.first().inTime;
    for (const quint8 type : playlist.markTypes) {
        marks.append(char(0)).append(char(type));
        put16(marks, 0);
        put32(marks, time);
        put16(marks, 0xFFFF);
        put32(marks, 0);
        time += 45000;
    }
    put32(data, quint32(marks.size()));
    data.append(marks);
    return data;
}

QByteArray BluRayFolderWriter::index(const char* version)
{
    // Header, an empty AppInfoBDMV, and Indexes with a first-play and a top-menu object and no titles.
    QByteArray data = QByteArray("INDX") + QByteArray(version, 4);
    data.append(32, '\0');
    QByteArray appInfo(34, '\0');
    put32(data, quint32(appInfo.size()));
    data.append(appInfo);
    // 40 header bytes plus 4 + 34 for AppInfoBDMV put Indexes at 78.
    set32(data, 8, quint32(data.size()));
    QByteArray indexes;
    for (int object = 0; object < 2; ++object) {
        indexes.append(char(0x40)).append(3, '\0');
        put16(indexes, 0);
        indexes.append(6, '\0');
    }
    put16(indexes, 0);
    put32(data, quint32(indexes.size()));
    data.append(indexes);
    return data;
}

BluRayFolderWriter::BluRayFolderWriter(QString rootPath) : m_root(std::move(rootPath)) {}

void BluRayFolderWriter::writeIndex(const char* version) const
{
    writeFile(QStringLiteral("index.bdmv"), index(version));
}

void BluRayFolderWriter::writePlaylist(const QString& fileName, const Playlist& playlist) const
{
    writeFile(QStringLiteral("PLAYLIST/") + fileName, mpls(playlist));
}

void BluRayFolderWriter::writeStream(const QString& fileName, qint64 size) const
{
    // Writing empty contents first creates the folder and the file, and empties an existing one,
    // so resize then sets the whole length without any data being written.
    const QString path = writeFile(QStringLiteral("STREAM/") + fileName, {});
    QFile file(path);
    if (!file.resize(size))
        throw std::runtime_error("cannot size the stream file");
}

QString BluRayFolderWriter::writeFile(const QString& relativePath, const QByteArray& contents) const
{
    const QString path = m_root + QStringLiteral("/BDMV/") + relativePath;
    // The result is not checked here; if the folder is missing, the open below fails and throws.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        throw std::runtime_error("cannot write the Blu-ray fixture");
    return path;
}

void BluRayFolderWriter::writeSampleDisc() const
{
    writeIndex("0300");
    PlayItem feature = item(QStringLiteral("00001"), 3725.5);
    feature.video = {video(0x24, 8, 1)};
    feature.audio = {audio(0x83, "eng"), audio(0x81, "deu"), audio(0x81, "fra")};
    feature.subtitles = {subtitle("eng"), subtitle("deu"), subtitle("fra", 0x91)};
    PlayItem second = item(QStringLiteral("00002"), 1800.25);
    // The second item shares the video and audio lists but has no subtitles, so the stream tables
    // of the two items differ.
    second.video = feature.video;
    second.audio = feature.audio;
    writePlaylist(QStringLiteral("00800.mpls"), {{feature, second}, {1, 1, 1, 2, 1}});
    PlayItem making = item(QStringLiteral("00003"), 600);
    making.angles = 2;
    making.video = {video(0x1B, 6)};
    making.audio = {audio(0x81, "eng")};
    making.subtitles = {subtitle("eng")};
    writePlaylist(QStringLiteral("00010.mpls"), {{making}, {1, 1}});
    PlayItem trailer = item(QStringLiteral("00004"), 45);
    trailer.video = {video(0x1B, 6)};
    trailer.audio = {audio(0x81, "eng")};
    writePlaylist(QStringLiteral("00020.mpls"), {{trailer}, {1}});
    PlayItem loop = item(QStringLiteral("00005"), 90);
    loop.video = {video(0x02, 4)};
    // The same clip appears twice in a playlist without marks, which covers repeated items and an
    // empty mark list.
    writePlaylist(QStringLiteral("00030.mpls"), {{loop, loop}, {}});
    // The apparent sizes add up to 46.1 GB, so the file system must accept a single file of 30 GB.
    writeStream(QStringLiteral("00001.m2ts"), 30LL * 1000 * 1000 * 1000);
    writeStream(QStringLiteral("00002.m2ts"), 14LL * 1000 * 1000 * 1000);
    writeStream(QStringLiteral("00003.m2ts"), 2LL * 1000 * 1000 * 1000);
    writeStream(QStringLiteral("00004.m2ts"), 80LL * 1000 * 1000);
    writeStream(QStringLiteral("00005.m2ts"), 20LL * 1000 * 1000);
    // A small three-striped PNG stands in for the cover.
    writeFile(QStringLiteral("META/DL/cover.png"),
              QByteArray::fromBase64(
                  "iVBORw0KGgoAAAANSUhEUgAAAEAAAAAkCAIAAAC2bqvFAAAAR0lEQVR42u3PMQ0AMAgAMOQgAhGTODnImYSJ4CJpUg"
                  "ONrlwtBAQEBAQEBAQGgde1moCAgICAgIDAJJDnriYgICAgICAgMPABf+motcag9G0AAAAASUVORK5CYII="));
    // %1 is replaced by the title for each language, and the thumbnail reference must match the
    // name of the cover written above.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<disclib xmlns=\"urn:BDA:bdmv;disclib\" xmlns:di=\"urn:BDA:bdmv;discinfo\">\n"
        "  <di:discinfo>\n    <di:title><di:name>%1</di:name></di:title>\n"
        "    <di:thumbnail href=\"cover.png\" size=\"416x240\"/>\n  </di:discinfo>\n</disclib>\n";
    writeFile(QStringLiteral("META/DL/bdmt_eng.xml"),
              QString::fromUtf8(xml).arg(QStringLiteral("A Sample Film")).toUtf8());
    writeFile(QStringLiteral("META/DL/bdmt_ger.xml"),
              QString::fromUtf8(xml).arg(QStringLiteral("Ein Beispielfilm")).toUtf8());
}

} // namespace Pallesk::Testing
