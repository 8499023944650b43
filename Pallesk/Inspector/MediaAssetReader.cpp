/*
 * Opens a QIODevice with libavformat through custom I/O callbacks and turns the container's stream
 * parameters into a MediaAsset. read() sets up the I/O context, opens the demuxer, maps each video
 * and audio stream through track() and keeps just the language of subtitles. For a few audio
 * formats with a single audio track it then reads the stream's own headers and fills the gaps. The
 * callbacks cannot throw through C code, so they report cancellation as an error code or flag, and
 * read() raises it afterwards with checkCancelled().
 */
#include "MediaAssetReader.h"

#include "AudioStreamHeaders.h"
#include "CancellationToken.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace Pallesk::MediaAssetReader {

namespace {

// The demuxer reads no more than this to tell the format; stream analysis, which would decode, never runs.
constexpr const char* probeSize = "1048576";
// In microseconds, and written as text because av_dict_set takes strings: half a second.
constexpr const char* analyzeDuration = "500000";
constexpr int ioBufferSize = 32 * 1024;

// The AVIOContext's read callback; `opaque` is the device that read() passed to
// avio_alloc_context. It may return fewer bytes than asked for.
int readPacket(void* opaque, uint8_t* buffer, int size)
{
    if (isCurrentJobCancelled())
        return AVERROR_EXIT;
    auto* device = static_cast<QIODevice*>(opaque);
    const qint64 got = device->read(reinterpret_cast<char*>(buffer), size);
    if (got < 0)
        return AVERROR(EIO);
    // libavformat expects AVERROR_EOF at the end of the data; a plain 0 is not a valid end marker
    // for a read callback.
    return got == 0 ? AVERROR_EOF : int(got);
}

// Returns the new absolute position, or -1 on failure. AVSEEK_SIZE is a question, not a move: it
// answers with the device's size and leaves the position alone.
int64_t seekDevice(void* opaque, int64_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(opaque);
    // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked out before the
    // comparison.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return device->size();
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += device->pos();
        break;
    case SEEK_END:
        offset += device->size();
        break;
    default:
        return -1;
    }
    // By now every mode has been turned into an offset from the start: SEEK_END with -100 on a
    // 1000-byte device seeks to 900.
    return offset >= 0 && device->seek(offset) ? offset : -1;
}

// libavformat polls this during blocking work, so a cancelled job also stops between reads;
// nonzero means abort.
int interruptRequested(void*)
{
    return isCurrentJobCancelled() ? 1 : 0;
}

// Nested opens (an HLS playlist's segments, a concatenation list's files, a reference movie's media) would
// read beyond the device: every one is refused.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// avio_context_free does not release the buffer, so it is freed first. It is taken from the
// context because libavformat may have replaced the one that read() allocated.
struct IOContextFreer {
    void operator()(AVIOContext* context) const
    {
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
};
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct DictionaryFreer {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

// The tag 0x31637661 gives "avc1". The byte order is the reverse of the one
// MediaInfo::fourCharacterCode expects, so the two cannot be swapped.
QString fourCharacterText(uint32_t tag)
{
    // codec_tag holds the code's first character in its lowest byte.
    const char bytes[4] = {char(tag & 0xFF), char((tag >> 8) & 0xFF), char((tag >> 16) & 0xFF),
                           char(tag >> 24)};
    return QString::fromUtf8(bytes, 4);
}

// The default covers both the standard profile and an unknown one, so a ProRes stream always gets
// a ProRes code.
QString proResCode(int profile)
{
    switch (profile) {
    case FF_PROFILE_PRORES_PROXY:
        return QStringLiteral("apco");
    case FF_PROFILE_PRORES_LT:
        return QStringLiteral("apcs");
    case FF_PROFILE_PRORES_HQ:
        return QStringLiteral("apch");
    case FF_PROFILE_PRORES_4444:
        return QStringLiteral("ap4h");
    case FF_PROFILE_PRORES_XQ:
        return QStringLiteral("ap4x");
    default:
        return QStringLiteral("apcn");
    }
}

// The video code: the mp4 or QuickTime sample entry's own, else the usual entry for the codec. The entry
// "mp4v" is shared by every codec that mp4 names by an object type (MPEG-4 Part 2, Motion JPEG, MPEG-2…), so
// it is told apart by the codec too.
QString videoCode(const AVCodecParameters& codec, bool isQuickTimeFamily)
{
    const QString entry = fourCharacterText(codec.codec_tag);
    // Keeping the file's own entry preserves distinctions the codec id loses: "dvh1" and "hvc1"
    // are both HEVC, yet MediaInfo::dynamicRange recognises Dolby Vision by the former. In other
    // containers the tag follows different conventions and is ignored.
    if (isQuickTimeFamily && codec.codec_tag != 0 && entry != u"mp4v")
        return entry;
    switch (codec.codec_id) {
    case AV_CODEC_ID_H264:
        return QStringLiteral("avc1");
    case AV_CODEC_ID_HEVC:
        return QStringLiteral("hvc1");
    case AV_CODEC_ID_AV1:
        return QStringLiteral("av01");
    case AV_CODEC_ID_VP9:
        return QStringLiteral("vp09");
    case AV_CODEC_ID_MPEG4:
        return QStringLiteral("mp4v");
    case AV_CODEC_ID_MJPEG:
        return QStringLiteral("jpeg");
    case AV_CODEC_ID_PRORES:
        return proResCode(codec.profile);
    default:
        return QString::fromUtf8(avcodec_get_name(codec.codec_id));
    }
}

// The AAC object type of the AudioSpecificConfig (5: SBR, 29: PS), when the demuxer set no profile.
int aacObjectType(const AVCodecParameters& codec)
{
    // The object type is the first five bits: a first byte of 0x12 gives 2. With no data the
    // result is 0, which audioCode() treats as plain AAC.
    if (codec.extradata_size < 1)
        return 0;
    const int type = codec.extradata[0] >> 3;
    if (type != 31)
        return type;
    // The value 31 is an escape: six more bits follow, counted from 32. The bytes 0xF9 0x48 give
    // 32 + (8 | 2) = 42.
    if (codec.extradata_size < 2)
        return 0;
    return 32 + (((codec.extradata[0] & 0x07) << 3) | (codec.extradata[1] >> 5));
}

// Audio codes come from the codec, never the sample entry: mp4 files enter AAC and MP3 alike as "mp4a".
QString audioCode(const AVCodecParameters& codec)
{
    if (codec.codec_id == AV_CODEC_ID_AAC) {
        const int profile = codec.profile;
        const int objectType = aacObjectType(codec);
        // A profile set by the demuxer wins; the object type counts only while the profile is
        // unknown.
        if (profile == FF_PROFILE_AAC_HE_V2 || (profile == FF_PROFILE_UNKNOWN && objectType == 29))
            return QStringLiteral("aacp");
        if (profile == FF_PROFILE_AAC_HE || (profile == FF_PROFILE_UNKNOWN && objectType == 5))
            return QStringLiteral("aach");
        return QStringLiteral("aac ");
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.codec_id);
    // Uncompressed audio has many codec ids, such as pcm_s16le and pcm_s24be; the name prefix
    // gathers them under one code without listing them.
    if (codec.codec_id >= AV_CODEC_ID_FIRST_AUDIO && descriptor &&
        std::strncmp(descriptor->name, "pcm_", 4) == 0)
        return QStringLiteral("lpcm");
    // These spellings must match the keys in MediaInfo::audioCodecName exactly, including case, or
    // the raw code is shown.
    switch (codec.codec_id) {
    case AV_CODEC_ID_AC3:
        return QStringLiteral("ac-3");
    case AV_CODEC_ID_EAC3:
        return QStringLiteral("ec-3");
    case AV_CODEC_ID_ALAC:
        return QStringLiteral("alac");
    case AV_CODEC_ID_MP3:
        return QStringLiteral(".mp3");
    case AV_CODEC_ID_OPUS:
        return QStringLiteral("opus");
    case AV_CODEC_ID_FLAC:
        return QStringLiteral("fLaC");
    default:
        return QString::fromUtf8(avcodec_get_name(codec.codec_id));
    }
}

// The PQ and HLG strings are the ones MediaInfo::dynamicRange compares with; any other name passes
// through and yields no dynamic range there.
std::optional<QString> transferFunction(AVColorTransferCharacteristic transfer)
{
    switch (transfer) {
    case AVCOL_TRC_SMPTE2084:
        return QStringLiteral("SMPTE_ST_2084_PQ");
    case AVCOL_TRC_ARIB_STD_B67:
        return QStringLiteral("ITU_R_2100_HLG");
    case AVCOL_TRC_UNSPECIFIED:
        return std::nullopt;
    default:
        return QString::fromUtf8(av_color_transfer_name(transfer));
    }
}

// Gives the identity when the stream has no display matrix or one that is too short, so the stored
// size is then also the shown size.
QTransform displayTransform(const AVStream& stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    int32_t matrix[9];
    // Copied because a byte pointer does not promise the alignment that int32_t needs.
    std::memcpy(matrix, data, sizeof matrix);
    // a b u / c d v / x y w, with a to d in 16.16 fixed point.
    const auto fixed = [](int32_t value) { return double(value) / 65536.0; };
    // The translation is left at 0, as only the picture's size is worked out from this. An entry
    // of 65536 becomes 1.0.
    return QTransform(fixed(matrix[0]), fixed(matrix[1]), fixed(matrix[3]), fixed(matrix[4]), 0, 0);
}

// Gives 0 for an unset rate such as 0/0, which also avoids dividing by zero; 30000/1001 gives
// about 29.97.
double rate(AVRational value)
{
    return value.num > 0 && value.den > 0 ? av_q2d(value) : 0;
}

// The tag is passed on as written, "und" included; MediaInfo drops that value later.
std::optional<QString> language(const AVStream& stream)
{
    const AVDictionaryEntry* entry = av_dict_get(stream.metadata, "language", nullptr, 0);
    if (!entry)
        return std::nullopt;
    return QString::fromUtf8(entry->value);
}

// Expects a video or audio stream, since whatever is not video is described as audio. Values the
// container leaves out stay 0 here and become absent in MediaInfo.
MediaAsset::Track track(const AVStream& stream, bool isQuickTimeFamily)
{
    const AVCodecParameters& codec = *stream.codecpar;
    MediaAsset::Track track;
    track.estimatedDataRate = codec.bit_rate > 0 ? double(codec.bit_rate) : 0;
    track.languageCode = language(stream);
    MediaAsset::FormatDescription description;
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
        // Without both sides naturalSize keeps QSizeF's invalid default, which isEmpty() reports,
        // so no resolution is shown.
        if (codec.width > 0 && codec.height > 0)
            track.naturalSize = QSizeF(codec.width, codec.height);
        track.preferredTransform = displayTransform(stream);
        // The average rate is preferred; r_frame_rate, libavformat's estimate of the base rate,
        // serves only when there is no average.
        track.nominalFrameRate =
            rate(stream.avg_frame_rate) > 0 ? rate(stream.avg_frame_rate) : rate(stream.r_frame_rate);
        description.mediaSubType = videoCode(codec, isQuickTimeFamily);
        description.transferFunction = transferFunction(codec.color_trc);
    } else {
        description.mediaSubType = audioCode(codec);
        description.hasStreamDescription = true;
        description.sampleRate = codec.sample_rate;
        description.channelsPerFrame = codec.ch_layout.nb_channels;
    }
    // An unidentified codec gets no description at all, which MediaInfo shows as plain "Video" or
    // "Audio".
    if (codec.codec_id != AV_CODEC_ID_NONE)
        track.formatDescriptions.append(description);
    return track;
}

// The formats whose container-level open leaves out what only the stream's own headers say (an MP3's rate
// and channels, a FLAC's or an Ogg's duration…), by libavformat's demuxer name.
std::optional<AudioStreamHeaders::Format> headerFormat(const char* demuxer)
{
    using Format = AudioStreamHeaders::Format;
    static constexpr std::pair<const char*, Format> formats[] = {
        {"mp3", Format::mpegAudio}, {"flac", Format::flac}, {"ogg", Format::ogg},
        {"wav", Format::wave},      {"aiff", Format::aiff},
    };
    // The whole demuxer name must match, so a demuxer with a combined name such as
    // "mov,mp4,m4a,3gp,3g2,mj2" finds nothing here.
    for (const auto& [name, format] : formats) {
        if (std::strcmp(demuxer, name) == 0)
            return format;
    }
    return std::nullopt;
}

// Fills in what the demuxer left out, from the stream's headers; what it gave stays.
void addHeaderFacts(MediaAsset& asset, const AudioStreamFacts& facts)
{
    // read() marks an unknown duration with NaN, so the test is for a finite value and not for
    // zero.
    if (!std::isfinite(asset.durationInSeconds) && facts.durationInSeconds)
        asset.durationInSeconds = *facts.durationInSeconds;
    // Needs at least one audio track; read() calls this only when there is exactly one.
    MediaAsset::Track& track = asset.audioTracks.first();
    if (track.estimatedDataRate <= 0 && facts.bitsPerSecond)
        track.estimatedDataRate = *facts.bitsPerSecond;
    if (track.formatDescriptions.isEmpty())
        return;
    MediaAsset::FormatDescription& description = track.formatDescriptions.first();
    if (description.sampleRate <= 0 && facts.sampleRate)
        description.sampleRate = *facts.sampleRate;
    if (description.channelsPerFrame <= 0 && facts.channelCount)
        description.channelsPerFrame = *facts.channelCount;
    // Layers I and II go by the codec's name, as other codecs missing from the names table do.
    if (facts.mpegAudioLayer == 1)
        description.mediaSubType = QStringLiteral("mp1");
    else if (facts.mpegAudioLayer == 2)
        description.mediaSubType = QStringLiteral("mp2");
}

} // namespace

// Gives none when an allocation fails or no demuxer accepts the data, and an asset with empty
// track lists when the container opens but holds no usable streams.
std::optional<MediaAsset> read(QIODevice& device, const QString& fileName)
{
    // The buffer must come from av_malloc, because libavformat may free or replace it with its own
    // allocator.
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (!buffer)
        return std::nullopt;
    std::unique_ptr<AVIOContext, IOContextFreer> io(
        avio_alloc_context(buffer, ioBufferSize, 0, &device, readPacket, nullptr, seekDevice));
    // The context takes over the buffer only once it exists; until then the buffer has to be freed
    // by hand.
    if (!io) {
        av_free(buffer);
        return std::nullopt;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return std::nullopt;
    context->pb = io.get();
    // Marks `pb` as the caller's, so closing the format context leaves it alone and `io` remains
    // its one owner.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->interrupt_callback.callback = interruptRequested;
    context->io_open = refuseNestedOpen;
    AVDictionary* rawOptions = nullptr;
    av_dict_set(&rawOptions, "probesize", probeSize, 0);
    av_dict_set(&rawOptions, "analyzeduration", analyzeDuration, 0);
    std::unique_ptr<AVDictionary, DictionaryFreer> options(rawOptions);
    const QByteArray name = QFileInfo(fileName).fileName().toUtf8();
    // avformat_open_input frees the dictionary it is given and puts one with the unused options in
    // its place. Ownership is therefore released before the call and taken back after it.
    AVDictionary* passed = options.release();
    // avformat_open_input frees the context itself when it fails.
    const int opened = avformat_open_input(&context, name.constData(), nullptr, &passed);
    options.reset(passed);
    checkCancelled();
    if (opened < 0)
        return std::nullopt;
    // Declared after `io`, so it is destroyed first: the demuxer closes while its I/O context
    // still exists.
    const std::unique_ptr<AVFormatContext, FormatCloser> format(context);

    // The demuxer's name is a comma-separated list covering mp4 and QuickTime alike, hence the
    // substring search.
    const bool isQuickTimeFamily = format->iformat && std::strstr(format->iformat->name, "mov") != nullptr;
    MediaAsset asset;
    // Durations count in units of AV_TIME_BASE, a million to the second: 90500000 is 90.5 seconds.
    asset.durationInSeconds = format->duration == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN()
                                                                 : double(format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream& stream = *format->streams[i];
        switch (stream.codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // A cover picture is no video track.
            if (!(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
                asset.videoTracks.append(track(stream, isQuickTimeFamily));
            break;
        case AVMEDIA_TYPE_AUDIO:
            asset.audioTracks.append(track(stream, isQuickTimeFamily));
            break;
        // Bypasses track(), which would describe the stream as audio.
        case AVMEDIA_TYPE_SUBTITLE: {
            MediaAsset::Track subtitle;
            subtitle.languageCode = language(stream);
            asset.subtitleTracks.append(subtitle);
            break;
        }
        default:
            break;
        }
    }
    const auto headers = format->iformat ? headerFormat(format->iformat->name) : std::nullopt;
    // The header facts describe one stream, so with several audio tracks it would be unclear which
    // they belong to. Cover pictures do not matter here, as they were never added.
    if (headers && asset.audioTracks.size() == 1) {
        addHeaderFacts(asset, AudioStreamHeaders::read(device, *headers));
        checkCancelled();
    }
    return asset;
}

} // namespace Pallesk::MediaAssetReader
