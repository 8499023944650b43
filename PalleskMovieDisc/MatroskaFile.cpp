/*
 * Reads track facts and duration from the header elements of a Matroska or WebM file, through a
 * callback that returns bytes at an offset. The path overload opens the file and passes its
 * positioned reads to the callback overload, which checks the EBML header and DocType, then finds
 * the Segment. walkSegment and followSeekHead fill one TopLevel in that order, the second fetching
 * just what the first did not load. The Tags payload is parsed before the Tracks payload, because
 * each track looks up its bit rate by UID. A missing header, Segment or Tracks payload gives no
 * result, while a missing optional value leaves its field at the default.
 */
#include "MatroskaFile.h"

#include "EBMLReader.h"
#include "LocalPath.h"

#include <QHash>

#include <cerrno>
#include <charconv>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Element IDs (RFC 8794, RFC 9559), length markers included.
enum : quint32 {
    ebmlHeaderID = 0x1A45DFA3,
    docTypeID = 0x4282,
    segmentID = 0x18538067,
    seekHeadID = 0x114D9B74,
    seekID = 0x4DBB,
    seekIDID = 0x53AB,
    seekPositionID = 0x53AC,
    infoID = 0x1549A966,
    timestampScaleID = 0x2AD7B1,
    durationID = 0x4489,
    tracksID = 0x1654AE6B,
    trackEntryID = 0xAE,
    trackTypeID = 0x83,
    codecIDID = 0x86,
    nameID = 0x536E,
    languageID = 0x22B59C,
    languageBCP47ID = 0x22B59D,
    flagDefaultID = 0x88,
    trackUIDID = 0x73C5,
    defaultDurationID = 0x23E383,
    blockAdditionMappingID = 0x41E4,
    blockAddIDTypeID = 0x41E7,
    videoID = 0xE0,
    pixelWidthID = 0xB0,
    pixelHeightID = 0xBA,
    colourID = 0x55B0,
    transferCharacteristicsID = 0x55BA,
    audioID = 0xE1,
    samplingFrequencyID = 0xB5,
    channelsID = 0x9F,
    tagsID = 0x1254C367,
    tagID = 0x7373,
    targetsID = 0x63C0,
    tagTrackUIDID = 0x63C5,
    simpleTagID = 0x67C8,
    tagNameID = 0x45A3,
    tagStringID = 0x4487,
    clusterID = 0x1F43B675,
};

// The longest ID (4 bytes) plus the longest size (8 bytes).
constexpr qint64 headerReadLength = 12;
// An element of exactly 0x1000000 bytes is still loaded; one byte more and readPayload refuses it.
constexpr qint64 maximumPayload = 0x1000000;
// Elements that are skipped count as well, so a long run of tiny ones cannot keep the walk going.
constexpr int maximumTopLevelElements = 64;
// Both types are four ASCII letters read as one big-endian number: 0x64 'd', 0x76 'v', 0x63 'c',
// 0x43 'C'.
constexpr quint64 dolbyVisionConfiguration = 0x64766343;  // "dvcC"
constexpr quint64 dolbyVisionConfigurationV = 0x64767643; // "dvvC"
constexpr qint64 largestOffset = std::numeric_limits<qint64>::max();

// An element header read from the file, its payload offset absolute.
struct FileElement {
    quint32 id = 0;
    qint64 dataOffset = 0;
    // Unset when the element gives no length. Such an element can be entered, as the Segment is,
    // but neither loaded nor stepped over.
    std::optional<qint64> size;
};

// Decodes the ID and then the size that follows it. Near the end of the data fewer than 12 bytes
// may arrive, which is enough as long as both fields fit. A 4-byte ID and an 8-byte size at offset
// 100 put the payload at 112.
std::optional<FileElement> readHeader(const MatroskaFile::ReadBytes& readBytes, qint64 offset)
{
    const QByteArray bytes = readBytes(offset, headerReadLength);
    if (bytes.isEmpty())
        return std::nullopt;
    const EBMLReader reader(bytes);
    const auto id = reader.readID(0);
    if (!id)
        return std::nullopt;
    const auto size = reader.readSize(id->length);
    if (!size)
        return std::nullopt;
    return FileElement{id->id, offset + id->length + size->length, size->size};
}

// The payload of an element of known size up to the cap; none when larger, unreadable or empty.
std::optional<QByteArray> readPayload(const MatroskaFile::ReadBytes& readBytes, const FileElement& element)
{
    if (!element.size || *element.size > maximumPayload)
        return std::nullopt;
    // A short read is kept and handed to the parser. Just an empty one is refused, and that
    // includes an element of size 0 read from a file.
    QByteArray bytes = readBytes(element.dataOffset, *element.size);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Clamps rather than casts, because 2^63 or more would turn negative as a qint64:
// 0xFFFFFFFFFFFFFFFF becomes 2^63 - 1.
qint64 cappedToSigned(quint64 value)
{
    return value > quint64(largestOffset) ? largestOffset : qint64(value);
}

// Seek positions by ID from one SeekHead payload; a later Seek for the same ID replaces an earlier one.
QHash<quint32, qint64> seekPositions(const QByteArray& payload)
{
    const EBMLReader reader(payload);
    QHash<quint32, qint64> positions;
    // The payload comes without its own element header, so its children start at 0.
    for (const auto& seek : reader.children(0)) {
        if (seek.id != seekID)
            continue;
        const auto children = reader.children(seek);
        const auto idElement = EBMLReader::first(children, seekIDID);
        const auto positionElement = EBMLReader::first(children, seekPositionID);
        const auto id = idElement ? reader.unsignedValue(*idElement) : std::nullopt;
        const auto position = positionElement ? reader.unsignedValue(*positionElement) : std::nullopt;
        // The ID is read as a number with its length marker, so the bytes 15 49 A9 66 give
        // 0x1549A966, which equals infoID. A Seek that lacks the ID or the position is dropped.
        if (id && position)
            positions.insert(quint32(*id), cappedToSigned(*position));
    }
    return positions;
}

// What the walk and the SeekHead gathered.
struct TopLevel {
    // Holds Info, Tracks and Tags payloads by element ID; a SeekHead goes into seekPositions
    // instead.
    QHash<quint32, QByteArray> payloads;
    // Relative to the start of the Segment's data, not to the start of the file.
    QHash<quint32, qint64> seekPositions;
};

// Steps from one top-level element to the next by adding the payload size to the payload offset,
// and loads the four wanted kinds on the way.
void walkSegment(const MatroskaFile::ReadBytes& readBytes, qint64 segmentDataStart, TopLevel& found)
{
    qint64 offset = segmentDataStart;
    for (int looked = 0; looked < maximumTopLevelElements; ++looked) {
        const auto element = readHeader(readBytes, offset);
        // Without a size there is no telling where the next element begins, so the walk has to
        // end. What was gathered up to here stays in found.
        if (!element || element->id == clusterID || !element->size)
            return;
        const bool wanted = element->id == seekHeadID || element->id == infoID || element->id == tracksID ||
                            element->id == tagsID;
        if (wanted) {
            // A payload that is too large or unreadable is passed over and the walk goes on, since
            // the size is known either way.
            if (const auto payload = readPayload(readBytes, *element)) {
                if (element->id == seekHeadID) {
                    const auto positions = seekPositions(*payload);
                    for (auto it = positions.begin(); it != positions.end(); ++it) {
                        // Across several SeekHeads the first position for an ID wins, although
                        // inside a single one the last does.
                        if (!found.seekPositions.contains(it.key()))
                            found.seekPositions.insert(it.key(), it.value());
                    }
                } else {
                    // A repeated Info, Tracks or Tags element replaces the payload loaded earlier
                    // in the walk.
                    found.payloads.insert(element->id, *payload);
                }
            }
        }
        // Sizes are below 2^56 and at most 64 are added, so the offset cannot overflow.
        offset = element->dataOffset + *element->size;
    }
}

// Fetches the elements the walk did not reach, such as Tags written behind the Clusters. A payload
// the walk has loaded is left alone.
void followSeekHead(const MatroskaFile::ReadBytes& readBytes, qint64 segmentDataStart, TopLevel& found)
{
    for (const quint32 id : {infoID, tracksID, tagsID}) {
        if (found.payloads.contains(id) || !found.seekPositions.contains(id))
            continue;
        qint64 offset = 0;
        // The position comes from the file and may have been clamped to the largest qint64. Added
        // to a Segment start of 50 that would overflow, so the entry is skipped.
        if (__builtin_add_overflow(segmentDataStart, found.seekPositions.value(id), &offset))
            continue;
        const auto element = readHeader(readBytes, offset);
        // The position is merely a claim of the file. The element found there has to carry the
        // expected ID, or other bytes would be parsed as Tracks or Tags.
        if (!element || element->id != id)
            continue;
        if (const auto payload = readPayload(readBytes, *element))
            found.payloads.insert(id, *payload);
    }
}

// Like the helpers below, this looks at the first element with the ID. If that one does not decode
// the result is none, even when a duplicate follows.
std::optional<quint64> firstUnsigned(const EBMLReader& reader, const QList<EBMLElement>& elements, quint32 id)
{
    const auto element = EBMLReader::first(elements, id);
    return element ? reader.unsignedValue(*element) : std::nullopt;
}

std::optional<double> firstFloat(const EBMLReader& reader, const QList<EBMLElement>& elements, quint32 id)
{
    const auto element = EBMLReader::first(elements, id);
    return element ? reader.floatValue(*element) : std::nullopt;
}

std::optional<QString> firstString(const EBMLReader& reader, const QList<EBMLElement>& elements, quint32 id)
{
    const auto element = EBMLReader::first(elements, id);
    return element ? reader.stringValue(*element) : std::nullopt;
}

// An absent element gives an empty list, so calls can be nested: without a Video element the
// search for Colour finds nothing, and neither does the one for its transfer value.
QList<EBMLElement> firstChildren(const EBMLReader& reader, const QList<EBMLElement>& elements, quint32 id)
{
    const auto element = EBMLReader::first(elements, id);
    return element ? reader.children(*element) : QList<EBMLElement>();
}

// The whole text as a C-locale number, nothing before or after it.
std::optional<double> parsedNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    // from_chars ignores the locale and stops at the first character that does not fit. "1500"
    // ends at the end pointer and gives 1500; "1500 kb" stops at the blank and is refused, as is a
    // leading blank.
    const auto result = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// Gives the first number found under the name "BPS" or a name starting with "BPS-". Text that is
// not a number does not end the search: "BPS" with "n/a" followed by "BPS-eng" with "640000" gives
// 640000.
std::optional<double> tagBitRate(const EBMLReader& reader, const EBMLElement& tag)
{
    for (const auto& simpleTag : reader.children(tag)) {
        if (simpleTag.id != simpleTagID)
            continue;
        const auto children = reader.children(simpleTag);
        const auto name = firstString(reader, children, tagNameID);
        if (!name || (*name != u"BPS" && !name->startsWith(u"BPS-")))
            continue;
        const auto value = firstString(reader, children, tagStringID);
        if (const auto number = value ? parsedNumber(*value) : std::nullopt)
            return number;
    }
    return std::nullopt;
}

// Bit rates by track UID from the statistics tags; a later Tag for a track replaces or clears an earlier one.
QHash<quint64, double> bitRates(const QByteArray& tagsPayload)
{
    const EBMLReader reader(tagsPayload);
    QHash<quint64, double> rates;
    for (const auto& tag : reader.children(0)) {
        if (tag.id != tagID)
            continue;
        // One Tag can name several tracks, in one Targets element or in several; they all receive
        // the same rate.
        QList<quint64> uids;
        for (const auto& targets : reader.children(tag)) {
            if (targets.id != targetsID)
                continue;
            for (const auto& target : reader.children(targets)) {
                if (target.id != tagTrackUIDID)
                    continue;
                if (const auto uid = reader.unsignedValue(target))
                    uids.append(*uid);
            }
        }
        // Without a track UID the Tag cannot be tied to a track, so its values are not looked at.
        if (uids.isEmpty())
            continue;
        const auto rate = tagBitRate(reader, tag);
        for (const quint64 uid : uids) {
            if (rate)
                rates.insert(uid, *rate);
            else
                rates.remove(uid);
        }
    }
    return rates;
}

// Duration counts ticks of TimestampScale nanoseconds, and a missing scale means 1,000,000, one
// millisecond. A Duration of 5,400,000 without a scale gives 5,400,000 * 1,000,000 / 1,000,000,000
// = 5400 seconds. A missing Duration gives 0.
double infoDuration(const QByteArray& infoPayload)
{
    const EBMLReader reader(infoPayload);
    const auto children = reader.children(0);
    const auto scale = firstUnsigned(reader, children, timestampScaleID);
    const double value = firstFloat(reader, children, durationID).value_or(0);
    return value * (scale ? double(*scale) : 1'000'000.0) / 1'000'000'000.0;
}

// None for a type not listed here, which makes track() drop the whole entry.
std::optional<MatroskaFile::TrackKind> trackKind(quint64 trackType)
{
    switch (trackType) {
    case 1:
        return MatroskaFile::TrackKind::video;
    case 2:
        return MatroskaFile::TrackKind::audio;
    case 0x11:
        return MatroskaFile::TrackKind::subtitles;
    default:
        return std::nullopt;
    }
}

// The Dolby Vision mappings are looked for first, because such a track may also carry the transfer
// value 16 and would then be shown as HDR10.
std::optional<QString> dynamicRange(const EBMLReader& reader, const QList<EBMLElement>& entry)
{
    for (const auto& mapping : entry) {
        if (mapping.id != blockAdditionMappingID)
            continue;
        const auto type = firstUnsigned(reader, reader.children(mapping), blockAddIDTypeID);
        // A mapping without a type compares unequal to both constants, so the loop moves on to the
        // next one.
        if (type == dolbyVisionConfiguration || type == dolbyVisionConfigurationV)
            return QStringLiteral("Dolby Vision");
    }
    const auto colour = firstChildren(reader, firstChildren(reader, entry, videoID), colourID);
    const auto transfer = firstUnsigned(reader, colour, transferCharacteristicsID);
    if (transfer == 16u)
        return QStringLiteral("HDR10");
    if (transfer == 18u)
        return QStringLiteral("HLG");
    return std::nullopt;
}

// Builds one track from its entry. A missing or unlisted type rejects the entry; other missing
// values leave the defaults of Track in place.
std::optional<MatroskaFile::Track> track(const EBMLReader& reader, const EBMLElement& trackEntry,
                                         const QHash<quint64, double>& rates)
{
    const auto entry = reader.children(trackEntry);
    const auto type = firstUnsigned(reader, entry, trackTypeID);
    const auto kind = type ? trackKind(*type) : std::nullopt;
    if (!kind)
        return std::nullopt;
    MatroskaFile::Track track;
    track.kind = *kind;
    // A missing CodecID is passed on as empty text, which codecName turns into "Unknown".
    track.codec = MatroskaFile::codecName(firstString(reader, entry, codecIDID).value_or(QString()));
    track.name = firstString(reader, entry, nameID);
    if (track.name && track.name->isEmpty())
        track.name.reset();
    // The BCP 47 element takes precedence whenever it can be read, even if it says nothing useful:
    // "und" there and "ger" in the older element leave the language unset.
    auto language = firstString(reader, entry, languageBCP47ID);
    if (!language)
        language = firstString(reader, entry, languageID);
    if (language && !language->isEmpty() && *language != u"und")
        track.languageCode = language;
    const auto flagDefault = firstUnsigned(reader, entry, flagDefaultID);
    // Matroska treats a missing flag as set, so just an explicit 0 clears it.
    track.isDefault = !flagDefault || *flagDefault != 0;
    const auto uid = firstUnsigned(reader, entry, trackUIDID);
    // Rates are joined by UID. A track without one keeps no bit rate.
    if (uid && rates.contains(*uid))
        track.bitsPerSecond = rates.value(*uid);
    const auto video = firstChildren(reader, entry, videoID);
    // Picture and audio values are read for each kind of track; where the Video or Audio element
    // is missing the lists are empty and the fields stay unset.
    if (const auto width = firstUnsigned(reader, video, pixelWidthID))
        track.pixelWidth = cappedToSigned(*width);
    if (const auto height = firstUnsigned(reader, video, pixelHeightID))
        track.pixelHeight = cappedToSigned(*height);
    const auto audio = firstChildren(reader, entry, audioID);
    if (const auto channels = firstUnsigned(reader, audio, channelsID))
        track.channelCount = cappedToSigned(*channels);
    track.sampleRate = firstFloat(reader, audio, samplingFrequencyID);
    if (track.kind == MatroskaFile::TrackKind::video) {
        // DefaultDuration is the nanoseconds of one frame: 41,708,333 gives about 23.976 frames
        // per second. Zero is excluded because it would divide by zero. On an audio track the
        // value would describe audio frames, so it is read for video alone.
        const auto frameDuration = firstUnsigned(reader, entry, defaultDurationID);
        if (frameDuration && *frameDuration > 0)
            track.framesPerSecond = 1'000'000'000.0 / double(*frameDuration);
        track.dynamicRange = dynamicRange(reader, entry);
    }
    return track;
}

// A regular file opened for positioned reads; opening never waits on a named pipe or acts on a device.
class PositionedFile {
public:
    explicit PositionedFile(const QString& path)
    {
        // O_NONBLOCK keeps the open from waiting for a pipe's writer, O_NOCTTY keeps a terminal
        // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs
        // started meanwhile.
        m_fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat status {};
        // The type is checked on the open descriptor rather than on the path, so the file tested
        // is the very file read later.
        if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        // Fixed at opening. Later growth is not seen, and a file that shrinks is noticed when
        // pread returns 0.
        m_size = m_fd >= 0 ? status.st_size : 0;
    }
    ~PositionedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    PositionedFile(const PositionedFile&) = delete;
    PositionedFile& operator=(const PositionedFile&) = delete;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }

    // At most what the file held when it was opened, so a size read from the file never sizes a buffer
    // beyond the file itself.
    [[nodiscard]] QByteArray readBytes(qint64 offset, qint64 count) const
    {
        if (offset < 0 || count <= 0 || offset >= m_size)
            return {};
        // Asking for 12 bytes at offset 995 of a 1000-byte file makes a buffer of 5. The
        // subtraction stays positive because offset is below m_size here.
        QByteArray bytes(std::min(count, m_size - offset), Qt::Uninitialized);
        qint64 done = 0;
        // pread may deliver less than was asked, so the loop continues behind what has arrived. An
        // interrupted call is repeated, and any other error discards the bytes read so far.
        while (done < bytes.size()) {
            const ssize_t got =
                ::pread(m_fd, bytes.data() + done, size_t(bytes.size() - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return {};
            if (got == 0)
                break;
            done += got;
        }
        // Cuts off the uninitialized rest when the data ended early.
        bytes.truncate(done);
        return bytes;
    }

private:
    // -1 means not open; the constructor returns to it after refusing a file.
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace

std::optional<MatroskaFile> MatroskaFile::read(const QString& path)
{
    const PositionedFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    // The lambda refers to the local file object, so the reading has to be finished before this
    // function returns.
    return read([&file](qint64 offset, qint64 count) { return file.readBytes(offset, count); });
}

std::optional<MatroskaFile> MatroskaFile::read(const ReadBytes& readBytes)
{
    const auto header = readHeader(readBytes, 0);
    // The header needs a known size, because the Segment is expected right behind its payload.
    if (!header || header->id != ebmlHeaderID || !header->size)
        return std::nullopt;
    const auto headerPayload = readPayload(readBytes, *header);
    if (!headerPayload)
        return std::nullopt;
    const EBMLReader headerReader(*headerPayload);
    const auto docType = firstString(headerReader, headerReader.children(0), docTypeID);
    // A missing DocType differs from both names and is refused as well.
    if (docType != u"matroska" && docType != u"webm")
        return std::nullopt;

    // No search is made for the Segment: another element in this place ends the read. The
    // Segment's own size is not checked, so one of unknown length is accepted.
    const auto segment = readHeader(readBytes, header->dataOffset + *header->size);
    if (!segment || segment->id != segmentID)
        return std::nullopt;
    TopLevel found;
    walkSegment(readBytes, segment->dataOffset, found);
    followSeekHead(readBytes, segment->dataOffset, found);
    if (!found.payloads.contains(tracksID))
        return std::nullopt;

    // Tags are optional; without them the tracks simply have no bit rate.
    const auto rates =
        found.payloads.contains(tagsID) ? bitRates(found.payloads.value(tagsID)) : QHash<quint64, double>();
    MatroskaFile file;
    const EBMLReader tracksReader(found.payloads.value(tracksID));
    for (const auto& entry : tracksReader.children(0)) {
        if (entry.id != trackEntryID)
            continue;
        // An entry of an unlisted type leaves no gap; the remaining tracks keep the order of the
        // file.
        if (auto built = track(tracksReader, entry, rates))
            file.tracks.append(*built);
    }
    // Without Info the duration stays 0, the same value as for an Info without a Duration.
    if (found.payloads.contains(infoID))
        file.durationInSeconds = infoDuration(found.payloads.value(infoID));
    return file;
}

// Returns copies in file order, so changing the result does not change the file's tracks.
QList<MatroskaFile::Track> MatroskaFile::tracksOfKind(TrackKind kind) const
{
    QList<Track> result;
    for (const auto& track : tracks) {
        if (track.kind == kind)
            result.append(track);
    }
    return result;
}

const QSet<QString>& MatroskaFile::fileExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("mkv"), QStringLiteral("mka"),
                                          QStringLiteral("mk3d"), QStringLiteral("webm")};
    return extensions;
}

// Looks for the exact ID first, then for the AAC prefix, and finally falls back to the ID itself.
// The comparison is case-sensitive.
QString MatroskaFile::codecName(const QString& codecID)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("V_MPEG4/ISO/AVC"), QStringLiteral("H.264")},
        {QStringLiteral("V_MPEGH/ISO/HEVC"), QStringLiteral("HEVC")},
        {QStringLiteral("V_AV1"), QStringLiteral("AV1")},
        {QStringLiteral("V_VP9"), QStringLiteral("VP9")},
        {QStringLiteral("V_VP8"), QStringLiteral("VP8")},
        {QStringLiteral("V_MPEG2"), QStringLiteral("MPEG-2")},
        {QStringLiteral("V_MPEG1"), QStringLiteral("MPEG-1")},
        {QStringLiteral("V_MPEG4/ISO/ASP"), QStringLiteral("MPEG-4 Part 2")},
        {QStringLiteral("V_MPEG4/ISO/SP"), QStringLiteral("MPEG-4 Part 2")},
        {QStringLiteral("V_MPEG4/MS/V3"), QStringLiteral("MS MPEG-4 v3")},
        {QStringLiteral("V_MS/VFW/FOURCC"), QStringLiteral("Video for Windows")},
        {QStringLiteral("V_THEORA"), QStringLiteral("Theora")},
        {QStringLiteral("V_PRORES"), QStringLiteral("ProRes")},
        {QStringLiteral("A_AAC"), QStringLiteral("AAC")},
        {QStringLiteral("A_AC3"), QStringLiteral("Dolby Digital")},
        {QStringLiteral("A_EAC3"), QStringLiteral("Dolby Digital Plus")},
        {QStringLiteral("A_TRUEHD"), QStringLiteral("Dolby TrueHD")},
        {QStringLiteral("A_DTS"), QStringLiteral("DTS")},
        {QStringLiteral("A_DTS/EXPRESS"), QStringLiteral("DTS Express")},
        {QStringLiteral("A_DTS/LOSSLESS"), QStringLiteral("DTS-HD Master Audio")},
        {QStringLiteral("A_FLAC"), QStringLiteral("FLAC")},
        {QStringLiteral("A_OPUS"), QStringLiteral("Opus")},
        {QStringLiteral("A_VORBIS"), QStringLiteral("Vorbis")},
        {QStringLiteral("A_MPEG/L3"), QStringLiteral("MP3")},
        {QStringLiteral("A_MPEG/L2"), QStringLiteral("MP2")},
        {QStringLiteral("A_PCM/INT/LIT"), QStringLiteral("PCM")},
        {QStringLiteral("A_PCM/INT/BIG"), QStringLiteral("PCM")},
        {QStringLiteral("A_PCM/FLOAT/IEEE"), QStringLiteral("PCM")},
        {QStringLiteral("A_ALAC"), QStringLiteral("Apple Lossless")},
        {QStringLiteral("S_TEXT/UTF8"), QStringLiteral("SRT")},
        {QStringLiteral("S_TEXT/ASS"), QStringLiteral("ASS")},
        {QStringLiteral("S_TEXT/SSA"), QStringLiteral("SSA")},
        {QStringLiteral("S_TEXT/WEBVTT"), QStringLiteral("WebVTT")},
        {QStringLiteral("S_HDMV/PGS"), QStringLiteral("PGS")},
        {QStringLiteral("S_VOBSUB"), QStringLiteral("VobSub")},
        {QStringLiteral("S_DVBSUB"), QStringLiteral("DVB")},
    };
    if (const auto it = names.constFind(codecID); it != names.constEnd())
        return *it;
    // Covers IDs that carry a profile behind the codec, such as "A_AAC/MPEG4/LC", without a table
    // row for each.
    if (codecID.startsWith(u"A_AAC"))
        return QStringLiteral("AAC");
    return codecID.isEmpty() ? QStringLiteral("Unknown") : codecID;
}

} // namespace Pallesk
