#pragma once
// libavcodec and libavutil, opened on first use instead of at start-up. Linked in, they cost
// every start of the program some 25 ms (Debian's builds bring dozens of codec libraries with
// them), while most movies need neither: a saver shows its first frame that much sooner.
// On Windows they are linked in, static (base/libav_static.cpp), and the table is never empty.
//
//   const base::Libav* av = base::libav();
//   if (!av) return false;                       // not installed: that sound stays silent
//   AVPacket* p = av->av_packet_alloc();
//
// Only the functions the engine calls are here; add one as a decoder comes to need it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace vantorel::player::base {

struct Libav {
  // libavcodec
  decltype(&::avcodec_find_decoder) avcodec_find_decoder;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
  decltype(&::avcodec_open2) avcodec_open2;
  decltype(&::avcodec_free_context) avcodec_free_context;
  decltype(&::avcodec_send_packet) avcodec_send_packet;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame;
  decltype(&::av_parser_init) av_parser_init;
  decltype(&::av_parser_parse2) av_parser_parse2;
  decltype(&::av_parser_close) av_parser_close;
  decltype(&::av_packet_alloc) av_packet_alloc;
  decltype(&::av_packet_free) av_packet_free;
  decltype(&::av_packet_unref) av_packet_unref;
  decltype(&::av_new_packet) av_new_packet;
  // libavutil
  decltype(&::av_frame_alloc) av_frame_alloc;
  decltype(&::av_frame_free) av_frame_free;
  decltype(&::av_frame_unref) av_frame_unref;
  decltype(&::av_channel_layout_default) av_channel_layout_default;
};

// The libraries of the major versions the engine was built against, opened once (from any
// thread); nullptr when either is missing or lacks a function, which stays so.
const Libav* libav();

}  // namespace vantorel::player::base
