// A build without libavcodec: MP3, Nellymoser, Speex and G.711 sounds stay silent.

#include "player/audio/decoder.h"

namespace vantorel::player::audio {

std::unique_ptr<Decoder> make_library_decoder(const Format&) { return nullptr; }

}  // namespace vantorel::player::audio
