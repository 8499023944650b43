#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace Pallesk {

// The FFmpeg functions the track encoder calls.
// One function a line, which clang-format would fold into a stair.
// clang-format off
#define PALLESK_FFMPEG_FUNCTIONS(X) \
    X(av_audio_fifo_alloc) \
    X(av_audio_fifo_free) \
    X(av_audio_fifo_read) \
    X(av_audio_fifo_size) \
    X(av_audio_fifo_write) \
    X(av_channel_layout_compare) \
    X(av_channel_layout_copy) \
    X(av_channel_layout_default) \
    X(av_find_best_stream) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_get_buffer) \
    X(av_frame_unref) \
    X(av_free) \
    X(av_freep) \
    X(av_interleaved_write_frame) \
    X(av_malloc) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_rescale_ts) \
    X(av_packet_unref) \
    X(av_read_frame) \
    X(av_rescale) \
    X(av_rescale_q) \
    X(av_samples_alloc_array_and_samples) \
    X(av_samples_set_silence) \
    X(av_write_trailer) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_encoder_by_name) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_output_context2) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_free_context) \
    X(avformat_new_stream) \
    X(avformat_open_input) \
    X(avformat_write_header) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(avio_flush) \
    X(swr_alloc_set_opts2) \
    X(swr_convert) \
    X(swr_free) \
    X(swr_get_delay) \
    X(swr_init)
// clang-format on

// FFmpeg's libraries (libavformat, libavcodec, libavutil, libswresample of the major versions built against),
// loaded on first use rather than at program start: loading them and their dependencies costs about 50 ms,
// which a WAV track copied from a 16-bit WAV source never needs. Thread-safe; loaded once, never unloaded.
struct FFmpegLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a declaration
#define PALLESK_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    PALLESK_FFMPEG_FUNCTIONS(PALLESK_FFMPEG_POINTER)
#undef PALLESK_FFMPEG_POINTER

    // The loaded functions, or null when a library or one of the functions is missing.
    [[nodiscard]] static const FFmpegLibrary* load();
};

} // namespace Pallesk
