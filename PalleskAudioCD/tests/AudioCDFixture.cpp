#include "AudioCDFixture.h"

#include "ProviderPath.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <plist/plist.h>

#include <cstdlib>

namespace Pallesk::Testing {

// Nests one session, with its lead-out and track array, in a sessions array under the root.
// Setting or appending a node hands it to its container, so freeing the root at the end frees the
// whole tree.
QByteArray tableOfContentsPlist(const AudioCDTableOfContents& table)
{
    plist_t root = plist_new_dict();
    plist_t sessions = plist_new_array();
    plist_t session = plist_new_dict();
    plist_dict_set_item(session, "Leadout Block", plist_new_uint(uint64_t(table.leadOutBlock)));
    plist_t tracks = plist_new_array();
    for (auto it = table.startBlocksByTrackNumber.cbegin(); it != table.startBlocksByTrackNumber.cend();
         ++it) {
        plist_t track = plist_new_dict();
        plist_dict_set_item(track, "Point", plist_new_uint(uint64_t(it.key())));
        plist_dict_set_item(track, "Start Block", plist_new_uint(uint64_t(it.value())));
        plist_dict_set_item(track, "Data", plist_new_bool(0));
        plist_array_append_item(tracks, track);
    }
    plist_dict_set_item(session, "Track Array", tracks);
    plist_array_append_item(sessions, session);
    plist_dict_set_item(root, "Sessions", sessions);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // Copies the text, because libplist allocated the buffer and it is freed on the next line.
    const QByteArray bytes(xml, qsizetype(length));
    free(xml);
    plist_free(root);
    return bytes;
}

AudioCDTableOfContents tableOfContents(const QList<qint64>& trackBlocks)
{
    AudioCDTableOfContents table;
    // 150 blocks are two seconds at 75 blocks a second. Lengths of 1000 and 2000 put the tracks at
    // 150 and 1150 and the lead-out at 3150.
    qint64 block = 150;
    for (qsizetype index = 0; index < trackBlocks.size(); ++index) {
        table.startBlocksByTrackNumber.insert(int(index) + 1, block);
        block += trackBlocks[index];
    }
    table.firstTrackNumber = 1;
    table.lastTrackNumber = int(trackBlocks.size());
    table.leadOutBlock = block;
    return table;
}

// The extension decides the content: .wav and .aiff files get a stereo 440 Hz tone of the given
// length from ffmpeg, any other name the word "text". False means that something couldn't be made;
// files already written stay.
bool writeAudioCDFolder(const QString& root, const AudioCDTableOfContents& table,
                        const QStringList& fileNames, double seconds)
{
    QDir().mkpath(root);
    QFile plist(ProviderPath::join(root, AudioCDTableOfContents::fileName));
    if (!plist.open(QIODevice::WriteOnly) || plist.write(tableOfContentsPlist(table)) < 0)
        return false;
    bool made = true;
    for (const QString& name : fileNames) {
        const QString path = ProviderPath::join(root, name);
        if (name.endsWith(QStringLiteral(".wav")) || name.endsWith(QStringLiteral(".aiff"))) {
            // Starts as a failure, so the file counts as made only if the exit code becomes 0.
            int exitCode = -1;
            runProgram(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=f=440:r=44100:d=%1").arg(seconds), QStringLiteral("-ac"),
                        QStringLiteral("2"), QStringLiteral("-c:a"),
                        name.endsWith(QStringLiteral(".wav")) ? QStringLiteral("pcm_s16le")
                                                              : QStringLiteral("pcm_s16be"),
                        path},
                       &exitCode);
            made = made && exitCode == 0;
        } else {
            QFile file(path);
            // After an earlier failure the test stops at made, and no further text file is opened.
            made = made && file.open(QIODevice::WriteOnly) && file.write("text") == 4;
        }
    }
    return made;
}

// Returns the path of the cue sheet, or an empty string when either file can't be opened or the
// sheet can't be written.
QString writeAudioCDImage(const QString& folder, const QList<qint64>& trackBlocks, qint64 dataBlocks)
{
    constexpr qint64 sectorSize = 2352;
    // Minutes, seconds and frames, at 75 frames a second: block 4650 gives 01:02:00.
    const auto msf = [](qint64 block) {
        return QStringLiteral("%1:%2:%3")
            .arg(block / (60 * 75), 2, 10, QLatin1Char('0'))
            .arg(block / 75 % 60, 2, 10, QLatin1Char('0'))
            .arg(block % 75, 2, 10, QLatin1Char('0'));
    };
    QString cue = QStringLiteral("FILE \"disc.bin\" BINARY\n");
    // Cue times count from the start of the bin file, so the first track begins at 0.
    qint64 block = 0;
    for (qsizetype index = 0; index < trackBlocks.size(); ++index) {
        cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2\n")
                   .arg(index + 1, 2, 10, QLatin1Char('0'))
                   .arg(msf(block));
        block += trackBlocks[index];
    }
    QFile bin(ProviderPath::join(folder, QStringLiteral("disc.bin")));
    if (!bin.open(QIODevice::WriteOnly))
        return {};
    // The audio: a quiet ramp, so that the sectors are not all zero.
    QByteArray sector(sectorSize, '\0');
    for (qint64 index = 0; index < sectorSize; ++index)
        sector[index] = char(index % 16);
    for (qint64 index = 0; index < block; ++index)
        bin.write(sector);
    if (dataBlocks > 0) {
        // The data track starts 11400 blocks after the audio ends. With 300 audio and 10 data
        // blocks it begins at block 11700, and the file grows to 11710 sectors.
        block += 11400;
        cue += QStringLiteral("  TRACK %1 MODE1/2352\n    INDEX 01 %2\n")
                   .arg(trackBlocks.size() + 1, 2, 10, QLatin1Char('0'))
                   .arg(msf(block));
        // Extends the file without writing: the gap and the data sectors read as zeros.
        bin.resize((block + dataBlocks) * sectorSize);
    }
    // Flushes the sectors, so the image is complete before the sheet that names it is written.
    bin.close();
    const QString cuePath = ProviderPath::join(folder, QStringLiteral("disc.cue"));
    QFile cueFile(cuePath);
    if (!cueFile.open(QIODevice::WriteOnly) || cueFile.write(cue.toLatin1()) < 0)
        return {};
    return cuePath;
}

} // namespace Pallesk::Testing
