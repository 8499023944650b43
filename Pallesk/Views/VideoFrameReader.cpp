/*
 * Gets one still picture out of a media file with FFmpeg, preferring an embedded cover to a
 * decoded frame. The file is opened under the job's cancellation token, which FFmpeg also polls
 * through an interrupt callback while it reads. If no attached picture can be used, the best video
 * stream is decoded from about a tenth of the duration until the first frame comes out, and that
 * frame is scaled and converted to a QImage. Failures give an absent result; only cancellation
 * throws.
 */
#include "VideoFrameReader.h"

#include "CancellationToken.h"
#include "LocalFileDevice.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>

namespace Pallesk::VideoFrameReader {

namespace {

// FFmpeg's close and free functions take the address of a pointer so that they can null it; here
// that is the deleter's own parameter.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// Most films give a frame within a few hundred packets of a key frame; this bounds a damaged file.
constexpr int maximumPacketsRead = 4000;

// FFmpeg calls this during blocking reads, and a nonzero answer makes the read fail. The opaque
// pointer is the token set in openInput.
int interruptRequested(void* opaque)
{
    return static_cast<const CancellationToken*>(opaque)->isCancelled() ? 1 : 0;
}

FormatPtr openInput(const QString& path, const CancellationToken* token)
{
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->interrupt_callback.callback = interruptRequested;
    // The context keeps this pointer, not a copy of the token.
    context->interrupt_callback.opaque = const_cast<CancellationToken*>(token);
    // FFmpeg opens by name and would wait on a named pipe; it is handed the regular file opened here instead,
    // which its own open of /proc/self/fd/N reaches again.
    const auto file = LocalFileDevice::openForReading(path);
    // No FormatPtr owns the context yet, so it is freed by hand on this path.
    if (!file) {
        avformat_free_context(context);
        return nullptr;
    }
    // The number is needed only during the open below. FFmpeg then holds a descriptor of its own,
    // so this file may close on return.
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(file->handle());
    // avformat_open_input frees the context itself when it fails.
    if (avformat_open_input(&context, opened.constData(), nullptr, nullptr) < 0)
        return nullptr;
    FormatPtr format(context);
    // Some formats do not describe their streams in the header, so FFmpeg reads ahead here to fill
    // in the codec parameters used later.
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return nullptr;
    return format;
}

// Shrinks but never enlarges. With a side of 128, 1920x1080 becomes 128x72. A strip of 4000x10
// would come out 0 high and is raised to 1, since an empty image could not be made.
QSize fittedSize(QSize size, int maxSide)
{
    if (size.width() <= maxSide && size.height() <= maxSide)
        return size;
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Takes the first attached picture that Qt can decode and passes over those it cannot. The bytes
// come with the opened stream, so no packet is read and no position moves, which leaves the
// context ready for videoFrame.
std::optional<QImage> attachedPicture(AVFormatContext* format, int maxSide)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->attached_pic.size <= 0)
            continue;
        QImage image = QImage::fromData(stream->attached_pic.data, stream->attached_pic.size);
        if (image.isNull())
            continue;
        const QSize size = fittedSize(image.size(), maxSide);
        return size == image.size() ? image
                                    : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return std::nullopt;
}

// The stream's parameters must be copied into the context before avcodec_open2, because some
// decoders need its size and extra data to start.
CodecPtr openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    // One thread keeps the decoding on the calling worker, and avoids the extra delay that frame
    // threads add before the first picture.
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

// The container's duration is in microseconds and the seek wants the stream's own units: 100
// seconds gives a target of 10 seconds, which is 900000 at a time base of 1/90000. An unknown
// duration is negative and skips the seek. The seek's result is ignored, so decoding is tried even
// when it fails.
void seekToTenth(AVFormatContext* format, const AVStream* stream)
{
    if (format->duration <= 0)
        return;
    const int64_t target = av_rescale_q(format->duration / 10, AV_TIME_BASE_Q, stream->time_base);
    // Backward lands on a key frame at or before the target, from which decoding can start.
    av_seek_frame(format, stream->index, target, AVSEEK_FLAG_BACKWARD);
}

// Pixels need not be square, so the width is corrected first: 720x576 at 16:11 is shown 1047 wide,
// and with a side of 128 the result is 128x70.
QImage convertFrame(const AVFrame* frame, const AVCodecContext* decoder, int maxSide)
{
    QSize displaySize(frame->width, frame->height);
    const AVRational aspect =
        frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : decoder->sample_aspect_ratio;
    // The product is taken in 64 bits, as width times numerator could overflow an int.
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
        displaySize.setWidth(int(int64_t(frame->width) * aspect.num / aspect.den));
    const QSize size = fittedSize(displaySize, maxSide);
    ScalerPtr scaler(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(),
                                    size.height(), AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    QImage image(size, QImage::Format_RGB32);
    // RGB32 is packed, so only the first plane is used. The stride comes from the image, whose
    // rows may be padded.
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return image;
}

std::optional<QImage> videoFrame(AVFormatContext* format, int maxSide, const CancellationToken& token)
{
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::nullopt;
    const AVStream* stream = format->streams[index];
    CodecPtr decoder = openDecoder(stream);
    if (!decoder)
        return std::nullopt;
    seekToTenth(format, stream);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;
    bool draining = false;
    // Each pass counts, including packets of other streams and passes made while draining.
    for (int read = 0; read < maximumPacketsRead; ++read) {
        token.throwIfCancelled();
        if (!draining) {
            if (av_read_frame(format, packet.get()) < 0) {
                // The end of the file or a read error. A null packet tells the decoder to release
                // the frames it still holds, and later passes only collect them.
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == index;
                if (ours)
                    avcodec_send_packet(decoder.get(), packet.get());
                // The packet is reused, so its data is released on each pass, whichever stream it
                // belongs to.
                av_packet_unref(packet.get());
                if (!ours)
                    continue;
            }
        }
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0) {
            QImage image = convertFrame(frame.get(), decoder.get(), maxSide);
            if (image.isNull())
                return std::nullopt;
            return image;
        }
        // EAGAIN only means that more input is needed. Anything else, such as the end of a drained
        // decoder, leaves no frame to hope for.
        if (received != AVERROR(EAGAIN))
            return std::nullopt;
    }
    return std::nullopt;
}

// The file opened under token, which is checked before and after.
FormatPtr openCancellably(const QString& path, const CancellationToken& token)
{
    token.throwIfCancelled();
    FormatPtr format = openInput(path, &token);
    // A cancelled open comes back as null like a failed one; this check tells them apart by
    // throwing.
    token.throwIfCancelled();
    return format;
}

} // namespace

std::optional<QImage> picture(const QString& path, int maxSide)
{
    // Declared before format and so destroyed after it, since the context points to this token.
    const CancellationToken token = CurrentCancellation::token();
    FormatPtr format = openCancellably(path, token);
    if (!format)
        return std::nullopt;
    if (auto cover = attachedPicture(format.get(), maxSide))
        return cover;
    auto frame = videoFrame(format.get(), maxSide, token);
    // An interrupted read looks like the end of the file inside videoFrame, so cancellation is
    // checked once more before its result is believed.
    token.throwIfCancelled();
    return frame;
}

std::optional<QImage> embeddedPicture(const QString& path, int maxSide)
{
    FormatPtr format = openCancellably(path, CurrentCancellation::token());
    return format ? attachedPicture(format.get(), maxSide) : std::nullopt;
}

} // namespace Pallesk::VideoFrameReader
