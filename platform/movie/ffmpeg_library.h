// FFmpeg's libraries, loaded when a movie is first read or written. Linking them would load
// about a hundred more shared libraries into every program that can play movies, whether it
// does or not; the movie layer alone calls them, through this table. Private to this folder.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace plat::movie_detail {

// Every FFmpeg function the movie layer calls.
#define FF_MOVIE_FUNCTIONS(X)          \
    X(av_find_best_stream)             \
    X(av_frame_alloc)                  \
    X(av_frame_free)                   \
    X(av_frame_get_buffer)             \
    X(av_frame_make_writable)          \
    X(av_guess_format)                 \
    X(av_image_check_size)             \
    X(av_interleaved_write_frame)      \
    X(av_log_set_level)                \
    X(av_packet_alloc)                 \
    X(av_packet_free)                  \
    X(av_packet_rescale_ts)            \
    X(av_packet_unref)                 \
    X(av_pix_fmt_desc_get)             \
    X(av_read_frame)                   \
    X(av_seek_frame)                   \
    X(av_strerror)                     \
    X(av_write_trailer)                \
    X(avcodec_alloc_context3)          \
    X(avcodec_find_encoder)            \
    X(avcodec_flush_buffers)           \
    X(avcodec_free_context)            \
    X(avcodec_open2)                   \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context)   \
    X(avcodec_receive_frame)           \
    X(avcodec_receive_packet)          \
    X(avcodec_send_frame)              \
    X(avcodec_send_packet)             \
    X(avformat_alloc_output_context2)  \
    X(avformat_close_input)            \
    X(avformat_find_stream_info)       \
    X(avformat_free_context)           \
    X(avformat_new_stream)             \
    X(avformat_open_input)             \
    X(avformat_seek_file)              \
    X(avformat_write_header)           \
    X(avio_closep)                     \
    X(avio_flush)                      \
    X(avio_open)                       \
    X(sws_freeContext)                 \
    X(sws_getCoefficients)             \
    X(sws_getColorspaceDetails)        \
    X(sws_getContext)                  \
    X(sws_scale)                       \
    X(sws_setColorspaceDetails)

struct FfmpegLibrary {
#define FF_MOVIE_POINTER(name) decltype(&::name) name = nullptr;
    FF_MOVIE_FUNCTIONS(FF_MOVIE_POINTER)
#undef FF_MOVIE_POINTER
};

// The loaded table, or nullptr with the reason (a library or function that cannot be found).
// Loading happens once; later calls give the same answer.
const FfmpegLibrary* loadFfmpeg(std::string* message);

// The table after a successful loadFfmpeg().
const FfmpegLibrary& ffmpeg();

}  // namespace plat::movie_detail
