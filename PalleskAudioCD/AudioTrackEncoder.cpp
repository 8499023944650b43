/*
 * Converts one track file into the chosen format and tags the result. A plain 16-bit WAV bound for
 * WAV is copied sample by sample without FFmpeg; otherwise PCMSource decodes to 16-bit interleaved
 * frames, which encode() passes buffer by buffer to a Sink, either a WAV writer or an FFmpeg
 * encoder. A Sink is complete only after finish(). Errors and cancellation travel as exceptions,
 * and encodeAndTag() removes the file it made when one passes through.
 */
#include "AudioTrackEncoder.h"

#include "AudioCDError.h"
#include "CancellationToken.h"
#include "FFmpegLibrary.h"
#include "FLACTagWriter.h"
#include "FileSystemProviderError.h"
#include "MP4TagWriter.h"
#include "MakeProviderError.h"
#include "UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// FFmpeg's functions; only reached after encode() has loaded them.
const FFmpegLibrary& ff()
{
    return *FFmpegLibrary::load();
}

struct FormatInputDeleter {
    void operator()(AVFormatContext* context) const { ff().avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { ff().avcodec_free_context(&context); }
};
struct SwrDeleter {
    void operator()(SwrContext* context) const { ff().swr_free(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { ff().av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { ff().av_packet_free(&packet); }
};
// Freeing the context does not free its buffer. The buffer is taken from the context and not from
// the pointer first handed over, because FFmpeg may have replaced it.
struct IOContextDeleter {
    void operator()(AVIOContext* context) const
    {
        ff().av_freep(&context->buffer);
        ff().avio_context_free(&context);
    }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { ff().av_audio_fifo_free(fifo); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Every FFmpeg failure ends the conversion with the track's number and title and FFmpeg's code (0: none;
// a failed allocation is out of memory).
class Failure {
public:
    Failure(int trackNumber, QString trackTitle)
        : m_trackNumber(trackNumber), m_trackTitle(std::move(trackTitle))
    {}
    // Results that are not negative pass through, so a call that returns a count or an index can
    // be checked and used in one expression.
    int check(int result) const
    {
        if (result < 0)
            fail(result);
        return result;
    }
    template <typename T> T* check(T* pointer) const
    {
        if (!pointer)
            fail(AVERROR(ENOMEM));
        return pointer;
    }
    [[noreturn]] void fail(int status = 0) const
    {
        throw AudioCDError::encodingFailed(m_trackNumber, m_trackTitle, status);
    }

private:
    int m_trackNumber;
    QString m_trackTitle;
};

// The source decoded to 16-bit interleaved PCM at its own rate and channels.
class PCMSource {
public:
    // A failure part way through throws, and the members already set release what they hold.
    PCMSource(const QString& path, const Failure& failure) : m_failure(failure)
    {
        // The open call frees the context itself when it fails, so m_input takes it over only
        // after the check.
        AVFormatContext* opened = nullptr;
        failure.check(
            ff().avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr));
        m_input.reset(opened);
        failure.check(ff().avformat_find_stream_info(m_input.get(), nullptr));
        const AVCodec* decoder = nullptr;
        m_streamIndex =
            failure.check(ff().av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0));
        const AVStream* stream = m_input->streams[m_streamIndex];
        m_decoder.reset(failure.check(ff().avcodec_alloc_context3(decoder)));
        failure.check(ff().avcodec_parameters_to_context(m_decoder.get(), stream->codecpar));
        failure.check(ff().avcodec_open2(m_decoder.get(), decoder, nullptr));
        if (m_decoder->sample_rate <= 0 || m_decoder->ch_layout.nb_channels <= 0)
            failure.fail();
        // The output uses the standard channel order for this number of channels, whatever order
        // the decoder reports.
        ff().av_channel_layout_default(&m_layout, m_decoder->ch_layout.nb_channels);
        SwrContext* resampler = nullptr;
        // The rate is the same on both sides: only the sample format and the channel order change.
        failure.check(ff().swr_alloc_set_opts2(&resampler, &m_layout, AV_SAMPLE_FMT_S16,
                                               m_decoder->sample_rate, &m_decoder->ch_layout,
                                               m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr));
        m_resampler.reset(resampler);
        failure.check(ff().swr_init(m_resampler.get()));
        // 16-bit interleaved in the standard channel order (a CD track's WAV or AIFF) needs no conversion.
        const AVChannelLayout& decoded = m_decoder->ch_layout;
        // A layout without a stated order gives nothing to rearrange, so it counts as standard.
        m_passesThrough = m_decoder->sample_fmt == AV_SAMPLE_FMT_S16 &&
                          (ff().av_channel_layout_compare(&decoded, &m_layout) == 0 ||
                           decoded.order == AV_CHANNEL_ORDER_UNSPEC);
        // Used for progress only. A stream lasting 441000 ticks of 1/44100 second is 441000 frames
        // at 44100 Hz; failing that, a container duration of 10,000,000 microseconds gives the
        // same number. With neither, the total stays 0.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            m_totalFrames =
                ff().av_rescale_q(stream->duration, stream->time_base, {1, m_decoder->sample_rate});
        else if (m_input->duration > 0)
            m_totalFrames = ff().av_rescale(m_input->duration, m_decoder->sample_rate, AV_TIME_BASE);
        m_packet.reset(failure.check(ff().av_packet_alloc()));
        m_frame.reset(failure.check(ff().av_frame_alloc()));
    }

    [[nodiscard]] int sampleRate() const { return m_decoder->sample_rate; }
    [[nodiscard]] int channels() const { return m_layout.nb_channels; }
    [[nodiscard]] const AVChannelLayout& layout() const { return m_layout; }
    [[nodiscard]] qint64 totalFrames() const { return m_totalFrames; }

    // Fills buffer with up to capacity frames; 0 at the end.
    int read(int16_t* buffer, int capacity)
    {
        int filled = 0;
        while (filled < capacity) {
            // What is already decoded goes out first. Coming back with room left means the held
            // data is used up, so decodeMore() may replace it.
            const int pending = takePending(buffer + qsizetype(filled) * channels(), capacity - filled);
            filled += pending;
            if (filled == capacity || m_ended)
                break;
            // The loop goes round once more after the end is set, so that takePending() can empty
            // the resampler before the break above.
            if (!decodeMore())
                m_ended = true;
        }
        return filled;
    }

private:
    // Frames already decoded: the rest of the held frame when it is 16-bit interleaved already, else what the
    // resampler holds.
    int takePending(int16_t* out, int capacity)
    {
        if (m_passesThrough) {
            // Before the first frame, and after the last has been released, nb_samples is 0, so
            // the count is not positive and nothing is copied.
            const int count = std::min(capacity, m_frame->nb_samples - m_frameOffset);
            if (count <= 0)
                return 0;
            const auto* samples = reinterpret_cast<const int16_t*>(m_frame->data[0]);
            std::copy_n(samples + qsizetype(m_frameOffset) * channels(), qsizetype(count) * channels(), out);
            m_frameOffset += count;
            return count;
        }
        auto* data = reinterpret_cast<uint8_t*>(out);
        // Null input asks the resampler for what it still holds. Before the end this is done only
        // while it reports a delay; after the end it is done on each call, until it has nothing
        // left and returns 0.
        if (m_ended || ff().swr_get_delay(m_resampler.get(), sampleRate()) > 0)
            return m_failure.check(ff().swr_convert(m_resampler.get(), &data, capacity, nullptr, 0));
        return 0;
    }

    // Decodes the next frame into the resampler; false at the end of the stream.
    bool decodeMore()
    {
        for (;;) {
            // In this mode the samples are handed out straight from the frame, so it is released
            // only here, when the next one is wanted.
            if (m_passesThrough)
                ff().av_frame_unref(m_frame.get());
            const int received = ff().avcodec_receive_frame(m_decoder.get(), m_frame.get());
            if (received == 0 && m_passesThrough) {
                m_frameOffset = 0;
                return true;
            }
            if (received == 0) {
                // With no room for output the resampler queues the frame, and takePending()
                // fetches it in the sizes the caller asks for.
                m_failure.check(ff().swr_convert(m_resampler.get(), nullptr, 0,
                                                 const_cast<const uint8_t**>(m_frame->extended_data),
                                                 m_frame->nb_samples));
                ff().av_frame_unref(m_frame.get());
                return true;
            }
            if (received == AVERROR_EOF)
                return false;
            // EAGAIN means that the decoder wants another packet; other errors end the conversion.
            if (received != AVERROR(EAGAIN))
                m_failure.check(received);
            if (m_draining)
                return false;
            const int readResult = ff().av_read_frame(m_input.get(), m_packet.get());
            if (readResult == AVERROR_EOF) {
                m_draining = true;
                // The null packet tells the decoder that no more input comes. Frames it still
                // holds are then received on the next rounds, until it reports the end.
                m_failure.check(ff().avcodec_send_packet(m_decoder.get(), nullptr));
                continue;
            }
            m_failure.check(readResult);
            // Packets of other streams, such as a cover picture, are dropped.
            if (m_packet->stream_index == m_streamIndex)
                m_failure.check(ff().avcodec_send_packet(m_decoder.get(), m_packet.get()));
            ff().av_packet_unref(m_packet.get());
        }
    }

    // Held by reference, so the Failure must outlive this object; encode() declares it first.
    const Failure& m_failure;
    std::unique_ptr<AVFormatContext, FormatInputDeleter> m_input;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_decoder;
    std::unique_ptr<SwrContext, SwrDeleter> m_resampler;
    PacketPtr m_packet;
    FramePtr m_frame;
    AVChannelLayout m_layout{};
    int m_streamIndex = -1;
    // How many frames of m_frame have been handed out; used only when the samples pass through
    // unconverted.
    int m_frameOffset = 0;
    bool m_passesThrough = false;
    qint64 m_totalFrames = 0;
    // The file has no more packets, though the decoder may still hold frames.
    bool m_draining = false;
    // The decoder has given its last frame, though the resampler may still hold samples.
    bool m_ended = false;
};

// What a converted buffer goes into.
class Sink {
public:
    virtual ~Sink() = default;
    // The count is in frames, so a stereo buffer holds twice that many samples.
    virtual void write(const int16_t* frames, int count) = 0;
    // Must follow the last write: destroying a sink does not complete the file.
    virtual void finish() = 0;
};

void writeAll(int fd, const char* bytes, qsizetype size, const Failure& failure)
{
    while (size > 0) {
        // A write may take fewer bytes than asked for, so the loop goes on from where it stopped;
        // an interrupted call is repeated.
        const ssize_t count = ::write(fd, bytes, size_t(size));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failure.fail(AVERROR(errno));
        bytes += count;
        size -= count;
    }
}

// The 44-byte header of a 16-bit PCM WAV.
QByteArray wavHeader(int rate, int channels, quint32 dataSize)
{
    QByteArray bytes;
    const auto add32 = [&bytes](quint32 value) {
        // Bytes are taken from the lowest up, so the header is little-endian on any machine.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((value >> shift) & 0xFF));
    };
    const auto add16 = [&bytes](quint16 value) { bytes.append(char(value & 0xFF)).append(char(value >> 8)); };
    bytes.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 − 8 = 36, plus the samples.
    add32(36 + dataSize);
    bytes.append("WAVEfmt ");
    add32(16);
    add16(1);
    add16(quint16(channels));
    add32(quint32(rate));
    // For 44100 Hz stereo this is 44100 × 2 × 2 = 176400 bytes a second, and the frame size that
    // follows is 4.
    add32(quint32(rate * channels * 2));
    add16(quint16(channels * 2));
    add16(16);
    bytes.append("data");
    add32(dataSize);
    return bytes;
}

// A source that is already a 16-bit interleaved PCM WAV (mono or stereo, a data chunk that lies within the
// file): its samples go to a WAV destination as they are, without decoding. Anything else goes through
// FFmpeg.
struct PlainWAV {
    // Stays open from the header check to the copy, so both work on the same file.
    UniqueFd fd;
    int sampleRate = 0;
    int channels = 0;
    qint64 dataOffset = 0;
    qint64 frames = 0;
};

quint32 littleEndian32(const uchar* bytes)
{
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) |
           (quint32(bytes[3]) << 24);
}

bool preadAll(int fd, uchar* buffer, qsizetype size, qint64 offset)
{
    // Reading by offset leaves the descriptor's position alone. Reaching the end of the file
    // before size bytes are read counts as failure.
    while (size > 0) {
        const ssize_t count = ::pread(fd, buffer, size_t(size), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        buffer += count;
        size -= count;
        offset += count;
    }
    return true;
}

std::optional<PlainWAV> plainWAV(const QString& path)
{
    // An empty result is no error here: encode() then lets FFmpeg try the file.
    PlainWAV wav;
    wav.fd = UniqueFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!wav.fd || ::fstat(wav.fd.get(), &info) != 0)
        return std::nullopt;
    uchar riff[12];
    if (!preadAll(wav.fd.get(), riff, 12, 0) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    const qint64 fileSize = info.st_size;
    bool hasFormat = false;
    // Walks the chunks after the 12-byte RIFF header. The offset grows by at least 8 on each
    // round, so the walk ends even with chunks of size 0.
    for (qint64 offset = 12; offset + 8 <= fileSize;) {
        uchar chunk[8];
        if (!preadAll(wav.fd.get(), chunk, 8, offset))
            return std::nullopt;
        // Held in 64 bits, so the sums with the offset cannot wrap for a size near 4 GB.
        const qint64 size = littleEndian32(chunk + 4);
        const qint64 body = offset + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uchar format[16];
            if (size < 16 || !preadAll(wav.fd.get(), format, 16, body))
                return std::nullopt;
            const int tag = format[0] | (format[1] << 8);
            wav.channels = format[2] | (format[3] << 8);
            wav.sampleRate = int(littleEndian32(format + 4));
            const int blockAlign = format[12] | (format[13] << 8);
            const int bits = format[14] | (format[15] << 8);
            // Tag 1 is plain PCM. The frame size must agree with the channel count, because the
            // copy works it out from the channels alone.
            if (tag != 1 || bits != 16 || wav.channels < 1 || wav.channels > 2 || wav.sampleRate <= 0 ||
                blockAlign != wav.channels * 2)
                return std::nullopt;
            hasFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format has to come first, since the frame count below divides by it. A chunk
            // that claims more than the file holds is left to FFmpeg.
            if (!hasFormat || size == 0 || body + size > fileSize)
                return std::nullopt;
            wav.dataOffset = body;
            // Bytes after the last whole frame are left out: 4003 bytes of stereo make 1000
            // frames.
            wav.frames = size / (wav.channels * 2);
            return wav;
        }
        // Chunks start at even offsets, so an odd size is followed by one padding byte: a 5-byte
        // body takes up 6.
        offset = body + size + (size & 1);
    }
    return std::nullopt;
}

// Copies the samples of a plain WAV into a WAV destination through one buffer of framesPerBuffer frames'
// bytes, with progress and cancellation after each. The steps end on multiples of the buffer's length in the
// destination, not in the samples, so every write but the first covers whole pages; the source's samples
// rarely start on a page (ffmpeg writes a LIST chunk first), which a read copes with better than the kernel's
// copy: steps offset by the header, or copy_file_range from an offset source, made a 10-minute track take
// half as long again as cp.
void copyPlainWAV(const PlainWAV& source, int destination, const Failure& failure,
                  const std::function<void(double)>& progress)
{
    const qint64 bytesPerFrame = qint64(source.channels) * 2;
    const qint64 dataBytes = source.frames * bytesPerFrame;
    // The header stores 36 plus the data size in 32 bits. Checked before anything is written.
    if (dataBytes > 0xFFFFFFFFLL - 36)
        failure.fail(AVERROR(EFBIG));
    // The length is known from the start, so this header is final, unlike the one WAVSink writes.
    const QByteArray header = wavHeader(source.sampleRate, source.channels, quint32(dataBytes));
    writeAll(destination, header.constData(), header.size(), failure);
    // Reserving the whole track up front spares the file system an allocation per buffer; a file system that
    // cannot reserve just grows the file as before.
    (void)::fallocate(destination, 0, 0, header.size() + dataBytes);
    const CancellationToken token = CurrentCancellation::token();
    token.throwIfCancelled();
    const qint64 stepBytes = qint64(AudioTrackEncoder::framesPerBuffer) * bytesPerFrame;
    std::vector<uchar> buffer(static_cast<size_t>(stepBytes));
    qint64 done = 0;
    while (done < dataBytes) {
        const qint64 written = header.size() + done;
        // Ends the step where the file, header included, reaches the next multiple of the step.
        // With steps of 65536 bytes the first copies 65536 − 44 = 65492 and the second a full
        // 65536. A step is therefore no longer than the buffer.
        const qint64 stepEnd = std::min(dataBytes, (written / stepBytes + 1) * stepBytes - header.size());
        const qint64 length = stepEnd - done;
        if (!preadAll(source.fd.get(), buffer.data(), length, source.dataOffset + done))
            failure.fail(errno ? AVERROR(errno) : AVERROR_EOF);
        writeAll(destination, reinterpret_cast<const char*>(buffer.data()), length, failure);
        done = stepEnd;
        if (progress)
            progress(std::min(1.0, double(qint64(done / bytesPerFrame)) / double(source.frames)));
        // Cancelling throws and leaves the partly written file in place; encodeAndTag() removes
        // it.
        token.throwIfCancelled();
    }
}

// A 16-bit PCM WAV written by hand; the sizes go into the header at the end.
class WAVSink final : public Sink {
public:
    WAVSink(int fd, int sampleRate, int channels, const Failure& failure)
        : m_fd(fd), m_rate(sampleRate), m_channels(channels), m_failure(failure)
    {
        // Takes up the first 44 bytes with a data size of 0, so the samples follow directly;
        // finish() writes the header again with the real size.
        writeAll(m_fd, header(0).constData(), 44, m_failure);
    }
    void write(const int16_t* frames, int count) override
    {
        const qsizetype bytes = qsizetype(count) * m_channels * 2;
        writeAll(m_fd, reinterpret_cast<const char*>(frames), bytes, m_failure);
        m_dataSize += bytes;
        if (m_dataSize > 0xFFFFFFFFLL - 36)
            m_failure.fail(AVERROR(EFBIG));
    }
    void finish() override
    {
        const QByteArray bytes = header(quint32(m_dataSize));
        // Writes at offset 0 whatever the descriptor's position is after the samples.
        if (::pwrite(m_fd, bytes.constData(), 44, 0) != 44)
            m_failure.fail(AVERROR(errno));
    }

private:
    QByteArray header(quint32 dataSize) const { return wavHeader(m_rate, m_channels, dataSize); }

    // Borrowed: encode() opens the descriptor and closes it after the sink is gone.
    int m_fd;
    int m_rate;
    int m_channels;
    const Failure& m_failure;
    qint64 m_dataSize = 0;
};

// The write callback of the I/O context. It reports the number of bytes written or a negative
// FFmpeg code, and opaque points to the descriptor kept in EncoderSink.
int writeToFd(void* opaque, uint8_t* buffer, int size)
{
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t count = ::write(fd, buffer + done, size_t(size - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return AVERROR(errno);
        done += int(count);
    }
    return done;
}

int64_t seekFd(void* opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    // The muxer asks for the file's size here and not for a move, so the position is put back
    // after looking at the end.
    if (whence == AVSEEK_SIZE) {
        const off_t here = ::lseek(fd, 0, SEEK_CUR);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, here, SEEK_SET);
        return end;
    }
    // The force flag is FFmpeg's own and means nothing to lseek, so it is masked out.
    const off_t result = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : result;
}

// An FFmpeg encoder and muxer writing to the destination's descriptor through our own I/O context.
class EncoderSink final : public Sink {
public:
    // The order of the steps matters: the encoder's settings must be complete before it is opened,
    // its parameters are copied to the stream after that, and the container header needs both the
    // stream and the I/O context.
    EncoderSink(int fd, const QString& path, AudioFileFormat format, const PCMSource& source,
                const Failure& failure)
        : m_fd(fd), m_failure(failure)
    {
        const char* codecName = format == AudioFileFormat::aac             ? "aac"
                                : format == AudioFileFormat::appleLossless ? "alac"
                                                                           : "flac";
        // The "ipod" muxer writes the M4A container, which serves AAC and Apple Lossless alike.
        const char* muxerName = format == AudioFileFormat::flac ? "flac" : "ipod";
        const AVCodec* codec = failure.check(ff().avcodec_find_encoder_by_name(codecName));
        m_encoder.reset(failure.check(ff().avcodec_alloc_context3(codec)));
        m_encoder->sample_rate = source.sampleRate();
        failure.check(ff().av_channel_layout_copy(&m_encoder->ch_layout, &source.layout()));
        m_encoder->sample_fmt = preferredSampleFormat(codec);
        // One tick is one frame, so the running sample count can serve as the timestamp in
        // encodeFrame().
        m_encoder->time_base = {1, source.sampleRate()};
        m_encoder->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format == AudioFileFormat::aac)
            m_encoder->bit_rate = AudioTrackEncoder::aacBitRate;
        else
            m_encoder->bits_per_raw_sample = 16;

        AVFormatContext* output = nullptr;
        failure.check(ff().avformat_alloc_output_context2(&output, nullptr, muxerName,
                                                          QFile::encodeName(path).constData()));
        m_output.reset(output);
        // Keeps changeable data such as the muxer's version out of the file.
        m_output->flags |= AVFMT_FLAG_BITEXACT;
        // Such a container wants the codec's setup data in its header and not in the packets. The
        // encoder must know this before avcodec_open2.
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        failure.check(ff().avcodec_open2(m_encoder.get(), codec, nullptr));
        m_stream = failure.check(ff().avformat_new_stream(m_output.get(), nullptr));
        m_stream->time_base = m_encoder->time_base;
        failure.check(ff().avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()));

        constexpr int ioBufferSize = 64 * 1024;
        // Comes from FFmpeg's own allocator because FFmpeg may free or replace it.
        auto* ioBuffer = static_cast<unsigned char*>(failure.check(ff().av_malloc(ioBufferSize)));
        // The context keeps the address of m_fd, so this object must not move while the context
        // lives. The 1 opens it for writing, and no read callback is given.
        m_io.reset(ff().avio_alloc_context(ioBuffer, ioBufferSize, 1, &m_fd, nullptr, writeToFd, seekFd));
        if (!m_io) {
            // No context took over the buffer, so m_io's deleter would not free it.
            ff().av_free(ioBuffer);
            failure.fail();
        }
        m_output->pb = m_io.get();
        // Tells FFmpeg that the I/O context is ours to free.
        m_output->flags |= AVFMT_FLAG_CUSTOM_IO;
        failure.check(ff().avformat_write_header(m_output.get(), nullptr));

        // Turns the 16-bit interleaved input into the encoder's sample format at the same rate and
        // layout.
        SwrContext* converter = nullptr;
        failure.check(ff().swr_alloc_set_opts2(&converter, &m_encoder->ch_layout, m_encoder->sample_fmt,
                                               source.sampleRate(),
                                               const_cast<AVChannelLayout*>(&source.layout()),
                                               AV_SAMPLE_FMT_S16, source.sampleRate(), 0, nullptr));
        m_converter.reset(converter);
        failure.check(ff().swr_init(m_converter.get()));
        // A frame size of 0 means the encoder takes frames of any length; 4096 is then used.
        m_frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 4096;
        m_fifo.reset(failure.check(ff().av_audio_fifo_alloc(
            m_encoder->sample_fmt, m_encoder->ch_layout.nb_channels, m_frameSize * 2)));
        m_packet.reset(failure.check(ff().av_packet_alloc()));
        m_frame.reset(failure.check(ff().av_frame_alloc()));
    }

    void write(const int16_t* frames, int count) override
    {
        if (count <= 0)
            return;
        uint8_t** converted = nullptr;
        int lineSize = 0;
        // Allocates an array of plane pointers and one block with the samples of all planes.
        m_failure.check(ff().av_samples_alloc_array_and_samples(
            &converted, &lineSize, m_encoder->ch_layout.nb_channels, count, m_encoder->sample_fmt, 0));
        // Frees the block through its first pointer and then the array, also when a check below
        // throws.
        const std::unique_ptr<uint8_t*, void (*)(uint8_t**)> holder(converted, [](uint8_t** data) {
            ff().av_freep(&data[0]);
            ff().av_freep(&data);
        });
        const auto* input = reinterpret_cast<const uint8_t*>(frames);
        const int done =
            m_failure.check(ff().swr_convert(m_converter.get(), converted, count, &input, count));
        m_failure.check(ff().av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(converted), done));
        // Full frames are encoded now, and the rest waits in the queue for the next write or for
        // finish(). At a frame size of 1024, 2500 queued samples make two frames and leave 452.
        while (ff().av_audio_fifo_size(m_fifo.get()) >= m_frameSize)
            encodeFrame(m_frameSize);
    }

    void finish() override
    {
        // The order is fixed: the short last frame, the null frame that makes the encoder give up
        // what it holds, its packets, and then the trailer.
        if (const int rest = ff().av_audio_fifo_size(m_fifo.get()); rest > 0)
            encodeFrame(rest);
        m_failure.check(ff().avcodec_send_frame(m_encoder.get(), nullptr));
        drainPackets();
        m_failure.check(ff().av_write_trailer(m_output.get()));
        ff().avio_flush(m_io.get());
        // A failed write is remembered in the context, so an error during the last flush is still
        // caught here.
        m_failure.check(m_io->error);
    }

private:
    static AVSampleFormat preferredSampleFormat(const AVCodec* codec)
    {
        // 16-bit formats first, so the lossless encoders work from 16-bit data.
        for (const AVSampleFormat* format = codec->sample_fmts; format && *format != AV_SAMPLE_FMT_NONE;
             ++format) {
            if (*format == AV_SAMPLE_FMT_S16 || *format == AV_SAMPLE_FMT_S16P)
                return *format;
        }
        // An encoder without a 16-bit format gets the first it lists, and one that lists none gets
        // 16-bit interleaved.
        return codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    }

    void encodeFrame(int count)
    {
        // Only the last frame can be short. An encoder that cannot take that gets a full frame
        // ending in silence: with 452 samples left of 1024, the other 572 are silent.
        const bool padded =
            count < m_frameSize && !(m_encoder->codec->capabilities &
                                     (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
        m_frame->nb_samples = padded ? m_frameSize : count;
        m_frame->format = m_encoder->sample_fmt;
        m_frame->sample_rate = m_encoder->sample_rate;
        m_failure.check(ff().av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout));
        // The buffer is sized from the sample count, format and layout, so those must be set
        // first.
        m_failure.check(ff().av_frame_get_buffer(m_frame.get(), 0));
        if (padded)
            ff().av_samples_set_silence(m_frame->extended_data, 0, m_frameSize,
                                        m_encoder->ch_layout.nb_channels, m_encoder->sample_fmt);
        // Reads over the start of the silence set above, which leaves the padding after the real
        // samples.
        if (ff().av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_frame->extended_data), count) !=
            count)
            m_failure.fail();
        // The timestamp counts samples put in before this frame. Padding is not counted.
        m_frame->pts = m_samplesEncoded;
        m_samplesEncoded += count;
        m_failure.check(ff().avcodec_send_frame(m_encoder.get(), m_frame.get()));
        // Drops our hold on the samples, so the next call allocates a fresh buffer and does not
        // write into one the encoder may still be using.
        ff().av_frame_unref(m_frame.get());
        drainPackets();
    }

    void drainPackets()
    {
        for (;;) {
            const int result = ff().avcodec_receive_packet(m_encoder.get(), m_packet.get());
            // EAGAIN means that the encoder wants another frame first; the end is reported once
            // the null frame from finish() has been worked off.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            m_failure.check(result);
            // Writing the header may have changed the stream's time base, so the packet's times
            // are converted from the encoder's.
            ff().av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            // This call takes over the packet's data and leaves the packet blank, so it needs no
            // release before the next round.
            m_failure.check(ff().av_interleaved_write_frame(m_output.get(), m_packet.get()));
        }
    }

    struct OutputDeleter {
        void operator()(AVFormatContext* context) const { ff().avformat_free_context(context); }
    };

    int m_fd;
    const Failure& m_failure;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_encoder;
    std::unique_ptr<AVFormatContext, OutputDeleter> m_output;
    std::unique_ptr<SwrContext, SwrDeleter> m_converter;
    std::unique_ptr<AVAudioFifo, FifoDeleter> m_fifo;
    PacketPtr m_packet;
    FramePtr m_frame;
    std::unique_ptr<AVIOContext, IOContextDeleter> m_io;
    // Belongs to m_output and is freed with it.
    AVStream* m_stream = nullptr;
    int m_frameSize = 0;
    qint64 m_samplesEncoded = 0;
};

} // namespace

void AudioTrackEncoder::encode(const QString& source, const QString& destination, AudioFileFormat format,
                               int trackNumber, const QString& trackTitle,
                               const std::function<void(double)>& progress, bool* createdDestination)
{
    // Declared first because the source and the sink keep references to it.
    const Failure failure(trackNumber, trackTitle);
    if (format == AudioFileFormat::wav) {
        // Tried before FFmpeg is loaded, so a plain WAV can be copied to WAV without the library.
        if (const auto plain = plainWAV(source)) {
            // O_EXCL refuses a destination that already exists. The flag below is set only after
            // this succeeds, so it tells the caller whether the file is ours to remove.
            UniqueFd fd(::open(QFile::encodeName(destination).constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (!fd)
                throw posixProviderError(errno, destination);
            if (createdDestination)
                *createdDestination = true;
            copyPlainWAV(*plain, fd.get(), failure, progress);
            // Closing can report a write error that was held back until then, so its result
            // counts.
            if (fd.close() != 0)
                failure.fail(AVERROR(errno));
            return;
        }
    }
    if (!FFmpegLibrary::load())
        failure.fail();
    // Opened before the destination is created, so a source that cannot be decoded leaves no empty
    // file behind.
    PCMSource input(source, failure);
    UniqueFd fd(
        ::open(QFile::encodeName(destination).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd)
        throw posixProviderError(errno, destination);
    if (createdDestination)
        *createdDestination = true;
    std::unique_ptr<Sink> sink;
    if (format == AudioFileFormat::wav)
        sink = std::make_unique<WAVSink>(fd.get(), input.sampleRate(), input.channels(), failure);
    else
        sink = std::make_unique<EncoderSink>(fd.get(), destination, format, input, failure);

    const CancellationToken token = CurrentCancellation::token();
    std::vector<int16_t> buffer(size_t(framesPerBuffer) * size_t(input.channels()));
    token.throwIfCancelled();
    qint64 framesDone = 0;
    for (;;) {
        const int count = input.read(buffer.data(), framesPerBuffer);
        if (count == 0)
            break;
        sink->write(buffer.data(), count);
        framesDone += count;
        if (progress) {
            const qint64 total = input.totalFrames();
            // The total comes from the file's stated duration and may fall short of what is
            // decoded, hence the cap at 1. An unknown total reports 0 throughout.
            progress(total > 0 ? std::min(1.0, double(framesDone) / double(total)) : 0.0);
        }
        token.throwIfCancelled();
    }
    sink->finish();
    // The sink works on the borrowed descriptor, so it goes before the descriptor is closed.
    sink.reset();
    if (fd.close() != 0)
        failure.fail(AVERROR(errno));
}

void AudioTrackEncoder::encodeAndTag(const QString& source, const QString& destination,
                                     AudioFileFormat format, const AudioTrackTags& tags,
                                     const std::function<void(double)>& progress)
{
    bool created = false;
    try {
        encode(source, destination, format, tags.trackNumber, tags.title, progress, &created);
        // The tag writers open the finished file by its path, which is why they run after encode()
        // has closed it.
        switch (format) {
        case AudioFileFormat::aac:
        case AudioFileFormat::appleLossless:
            MP4TagWriter::write(destination, tags);
            break;
        case AudioFileFormat::flac:
            FLACTagWriter::write(tags.commentFields(), tags.coverJPEGData, destination);
            break;
        case AudioFileFormat::wav:
            break;
        }
    } catch (...) {
        // A destination that was there before makes encode() throw with created still false, so
        // that file is kept. Failed tagging and cancellation remove the new file too.
        if (created)
            QFile::remove(destination);
        throw;
    }
}

} // namespace Pallesk
