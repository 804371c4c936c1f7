// The Windows form of base/libav.h: the libraries are linked in, static (a .scr carries its
// decoders with it), so the table holds their own functions and is never empty.
#include "player/base/libav.h"

namespace vantorel::player::base {

const Libav* libav() {
  static const Libav av{
      ::avcodec_find_decoder, ::avcodec_alloc_context3, ::avcodec_open2, ::avcodec_free_context,
      ::avcodec_send_packet, ::avcodec_receive_frame, ::av_parser_init, ::av_parser_parse2,
      ::av_parser_close, ::av_packet_alloc, ::av_packet_free, ::av_packet_unref,
      ::av_new_packet, ::av_frame_alloc, ::av_frame_free, ::av_frame_unref,
      ::av_channel_layout_default,
  };
  return &av;
}

}  // namespace vantorel::player::base
