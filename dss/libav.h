// FFmpeg's libraries, opened the first time a recording is decoded rather
// than when the program starts. libavformat and libavcodec bring about a
// hundred further libraries with them (video codecs, network and TLS), which
// cost start-up time and memory in a window that may never see a .dss file.
//
// Each function's type is taken from the headers the program was built
// against, and each library is opened by the major version of those headers,
// so a library with another ABI is never used. Reading a header needs none of
// this: only decoding does.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vx::dss {

// X(library, function): the functions the decoder calls.
#define VX_LIBAV_FUNCTIONS(X)                   \
  X(avutil, av_log_set_level)                   \
  X(avutil, av_malloc)                          \
  X(avutil, av_free)                            \
  X(avutil, av_freep)                           \
  X(avutil, av_frame_alloc)                     \
  X(avutil, av_frame_free)                      \
  X(avutil, av_frame_unref)                     \
  X(avcodec, av_packet_alloc)                   \
  X(avcodec, av_packet_free)                    \
  X(avcodec, av_packet_unref)                   \
  X(avcodec, avcodec_find_decoder)              \
  X(avcodec, avcodec_alloc_context3)            \
  X(avcodec, avcodec_free_context)              \
  X(avcodec, avcodec_parameters_to_context)     \
  X(avcodec, avcodec_open2)                     \
  X(avcodec, avcodec_send_packet)               \
  X(avcodec, avcodec_receive_frame)             \
  X(avformat, av_find_input_format)             \
  X(avformat, avformat_alloc_context)           \
  X(avformat, avformat_open_input)              \
  X(avformat, avformat_close_input)             \
  X(avformat, av_read_frame)                    \
  X(avformat, avio_alloc_context)               \
  X(avformat, avio_context_free)

struct LibAv {
#define VX_LIBAV_POINTER(library, name) decltype(&::name) name = nullptr;
  VX_LIBAV_FUNCTIONS(VX_LIBAV_POINTER)
#undef VX_LIBAV_POINTER
};

// The functions, loaded once (thread-safe) with FFmpeg's own logging turned
// off; null when a library or a function is missing (a broken installation).
// The libraries stay loaded until the program ends.
const LibAv* LoadLibAv();

}  // namespace vx::dss
