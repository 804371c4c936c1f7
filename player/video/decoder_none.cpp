// A build without libavcodec: video characters show nothing.

#include "player/video/decoder.h"

namespace vantorel::player::video {

std::unique_ptr<Decoder> make_decoder(Codec, const DecodeOptions&) { return nullptr; }

}  // namespace vantorel::player::video
