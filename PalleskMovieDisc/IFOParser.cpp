/*
 * Decodes the fixed-layout tables of DVD information files. Tables are found through sector
 * numbers stored in the header, and the offsets inside a table count from its own start.
 * readTitleEntries gives each title its title set and its number there; readTitleSet gathers what
 * that title set holds, and its durations are looked up by that second number. Durations join two
 * tables: one gives the program chains of a title's chapters, the other the time of each chain.
 * The functions share no state and work only on the bytes passed in.
 */
#include "IFOParser.h"

#include "DiscBytes.h"

#include <QSet>

namespace Pallesk::IFOParser {

namespace {

constexpr qint64 sectorSize = 2048;
constexpr int maximumAudioStreams = 8;
constexpr int maximumSubpictureStreams = 32;

QString audioCodec(int codingMode)
{
    switch (codingMode) {
    case 0:
        return QStringLiteral("Dolby Digital");
    case 2:
        return QStringLiteral("MPEG-1 Audio");
    case 3:
        return QStringLiteral("MPEG-2 Audio");
    case 4:
        return QStringLiteral("LPCM");
    case 6:
        return QStringLiteral("DTS");
    default:
        return QStringLiteral("Audio");
    }
}

// Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
int packedDecimal(quint8 byte)
{
    return (byte >> 4) * 10 + (byte & 0x0F);
}

} // namespace

std::optional<QList<TitleEntry>> readTitleEntries(QByteArrayView videoManager)
{
    const DiscBytes data(videoManager);
    if (!data.startsWith("DVDVIDEO-VMG"))
        return std::nullopt;
    const auto sector = data.u32(196);
    if (!sector)
        return std::nullopt;
    // Widened before multiplying, since a 32-bit sector number times 2048 can need 43 bits.
    const qint64 table = qint64(*sector) * sectorSize;
    const auto count = data.u16(table);
    if (!count)
        return std::nullopt;
    QList<TitleEntry> entries;
    for (int k = 1; k <= *count; ++k) {
        // Rows of 12 bytes follow an 8-byte head, so title 2 starts at table + 20 and has its
        // chapter count at table + 22. A row that is passed over still uses up its number, so
        // later titles keep theirs.
        const qint64 entry = table + 8 + 12 * qint64(k - 1);
        const auto angles = data.u8(entry + 1);
        const auto chapters = data.u16(entry + 2);
        const auto titleSet = data.u8(entry + 6);
        const auto titleSetTitle = data.u8(entry + 7);
        if (!angles || !chapters || !titleSet || !titleSetTitle)
            continue;
        entries.append({k, *angles, *chapters, *titleSet, *titleSetTitle});
    }
    return entries;
}

// The title set readers do not test this prefix themselves, so a caller has to ask here before
// trusting their results.
bool isTitleSet(QByteArrayView data)
{
    return data.startsWith("DVDVIDEO-VTS");
}

TitleSet readTitleSet(QByteArrayView titleSet)
{
    TitleSet set{
        readVideoStream(titleSet), readAudioStreams(titleSet), readSubtitleLanguageCodes(titleSet), {}};
    const auto times = readProgramChainDurations(titleSet);
    const auto chains = readTitleProgramChains(titleSet);
    for (auto it = chains.cbegin(); it != chains.cend(); ++it) {
        double seconds = 0;
        // The set counts a chain once however many chapters point to it: chapters in chains 1, 1,
        // 1 and 2 with times of 600 s and 30 s give 630 s. A chain without a time adds 0.
        for (const int chain : QSet<int>(it->cbegin(), it->cend()))
            seconds += times.value(chain, 0.0);
        set.durationsInSeconds.insert(it.key(), seconds);
    }
    return set;
}

std::optional<DVDTitle::VideoStream> readVideoStream(QByteArrayView titleSet)
{
    const DiscBytes data(titleSet);
    const auto first = data.u8(512);
    const auto second = data.u8(513);
    if (!first || !second)
        return std::nullopt;
    // The first byte packs three fields. 0x5C is not below 0x40, so MPEG-2; its bits 5-4 are 1, so
    // PAL; its bits 3-2 are 3, so 16:9. With a second byte of 0 the resolution is 720×576.
    const bool pal = ((*first >> 4) & 0x03) == 0x01;
    static const int widths[] = {720, 704, 352, 352};
    const int size = (*second >> 2) & 0x03;
    // Only size 3 halves the height; size 2 has the same width of 352 but the full height.
    const int height = size == 3 ? (pal ? 288 : 240) : (pal ? 576 : 480);
    const int aspect = (*first >> 2) & 0x03;
    return DVDTitle::VideoStream{*first < 0x40 ? QStringLiteral("MPEG-1") : QStringLiteral("MPEG-2"),
                                 pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"),
                                 QString::number(widths[size]) + QChar(0x00D7) + QString::number(height),
                                 aspect == 0   ? QStringLiteral("4:3")
                                 : aspect == 3 ? QStringLiteral("16:9")
                                               : QString()};
}

QList<DVDTitle::AudioStream> readAudioStreams(QByteArrayView titleSet)
{
    const DiscBytes data(titleSet);
    const int count = std::min<int>(data.u16(514).value_or(0), maximumAudioStreams);
    QList<DVDTitle::AudioStream> streams;
    for (int i = 0; i < count; ++i) {
        const auto attributes = data.bytes(516 + 8 * i, 8);
        if (!attributes)
            continue;
        const auto byte = [&](int at) { return quint8(attributes->at(at)); };
        // The codec is in the top three bits of byte 0. The low three bits of byte 1 hold the
        // channel count less one, so 5 means 6 channels.
        DVDTitle::AudioStream stream{audioCodec(byte(0) >> 5), (byte(1) & 7) + 1, std::nullopt,
                                     byte(5) == 3 || byte(5) == 4};
        // The two language bytes are used only when bits 3-2 of byte 0 hold 1; otherwise the
        // stream is kept without a language.
        if ((byte(0) & 0x0C) == 0x04)
            stream.languageCode = languageCode(byte(2), byte(3));
        streams.append(stream);
    }
    return streams;
}

QStringList readSubtitleLanguageCodes(QByteArrayView titleSet)
{
    const DiscBytes data(titleSet);
    const int count = std::min<int>(data.u16(596).value_or(0), maximumSubpictureStreams);
    QStringList codes;
    for (int i = 0; i < count; ++i) {
        const auto attributes = data.bytes(598 + 6 * i, 6);
        // A stream whose low two bits are not 1 has no language to read and is left out, so a
        // code's place in the list is not its stream number. Repeated codes are kept.
        if (!attributes || (quint8(attributes->at(0)) & 0x03) != 0x01)
            continue;
        if (const auto code = languageCode(quint8(attributes->at(2)), quint8(attributes->at(3))))
            codes.append(*code);
    }
    return codes;
}

QHash<int, double> readProgramChainDurations(QByteArrayView titleSet)
{
    const DiscBytes data(titleSet);
    QHash<int, double> durations;
    const auto sector = data.u32(204);
    if (!sector)
        return durations;
    const qint64 table = qint64(*sector) * sectorSize;
    const auto count = data.u16(table);
    if (!count || *count == 0)
        return durations;
    for (int i = 0; i < *count; ++i) {
        // Covers the whole 8-byte row, whose last four bytes are the chain's offset from the table
        // start. A chain left out here is missing from the hash, and its number is not given to
        // the next one.
        if (!data.reaches(table + 16 + 8 * qint64(i)))
            continue;
        const auto offset = data.u32(table + 8 + 8 * qint64(i) + 4);
        if (!offset || !data.reaches(table + 8 + qint64(*offset)))
            continue;
        const auto time = data.bytes(table + qint64(*offset) + 4, 4);
        if (!time)
            continue;
        durations.insert(i + 1, playbackTime(quint8(time->at(0)), quint8(time->at(1)), quint8(time->at(2)),
                                             quint8(time->at(3))));
    }
    return durations;
}

QHash<int, QList<int>> readTitleProgramChains(QByteArrayView titleSet)
{
    const DiscBytes data(titleSet);
    QHash<int, QList<int>> chains;
    const auto sector = data.u32(200);
    if (!sector)
        return chains;
    const qint64 table = qint64(*sector) * sectorSize;
    const auto count = data.u16(table);
    const auto endAddress = data.u32(table + 4);
    if (!count || !endAddress)
        return chains;
    QList<qint64> offsets;
    for (int i = 0; i < *count; ++i) {
        if (!data.reaches(table + 12 + 4 * qint64(i)))
            continue;
        // The test above covers these four bytes, so the value is present.
        offsets.append(*data.u32(table + 8 + 4 * qint64(i)));
    }
    // A disc's chapter lists do not overlap, so together they hold at most one entry per 4 bytes of the
    // data. A broken table whose thousands of titles all span the whole file would otherwise cost titles x
    // file size; past this budget the lists stay empty.
    qint64 budget = data.size() / 4;
    for (qsizetype j = 0; j < offsets.size(); ++j) {
        const qint64 start = offsets[j];
        // A list runs up to the start of the next title's list; the last one runs to the end
        // address, which names the table's last byte, hence + 1.
        const qint64 stop = j + 1 < offsets.size() ? offsets[j + 1] : qint64(*endAddress) + 1;
        QList<int> list;
        // Each chapter takes 4 bytes, so a list from 20 to 32 has 3. Offsets that do not rise give
        // 0 entries instead of a negative count.
        const qint64 entries = stop - start >= 4 ? (stop - start) / 4 : 0;
        for (qint64 q = 0; q < entries && budget > 0; ++q, --budget) {
            // Positions only grow: the first one past the data ends the list.
            const auto chain = data.u16(table + start + 4 * q);
            if (!chain)
                break;
            list.append(*chain);
        }
        // Inserted even when empty, so the title still gets a duration, of 0.
        chains.insert(int(j + 1), list);
    }
    return chains;
}

std::optional<QString> languageCode(quint8 first, quint8 second)
{
    const char bytes[] = {char(first), char(second)};
    const QString text = QString::fromUtf8(bytes, 2).toLower();
    // Two bytes that form a single UTF-8 character give a size of 1 and are refused here; invalid
    // bytes become U+FFFD and fail the letter test below. "EN" gives "en".
    if (text.size() != 2)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'a' || c > u'z')
            return std::nullopt;
    }
    return text;
}

double playbackTime(quint8 hours, quint8 minutes, quint8 seconds, quint8 frames)
{
    // The tens of the frame count have only bits 5-4, because bits 7-6 hold the rate. 0x52 is 12
    // frames at 25 per second, or 0.48 s, so 0x01, 0x30, 0x15, 0x52 gives 3600 + 1800 + 15 + 0.48
    // = 5415.48.
    const int frameCount = (frames & 0x0F) + ((frames >> 4) & 0x03) * 10;
    const double rate = (frames & 0xC0) == 0x40 ? 25.0 : 30000.0 / 1001.0;
    return packedDecimal(hours) * 3600 + packedDecimal(minutes) * 60 + packedDecimal(seconds) +
           frameCount / rate;
}

} // namespace Pallesk::IFOParser
