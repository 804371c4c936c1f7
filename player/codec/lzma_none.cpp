// A build without an LZMA decoder (Debian has no liblzma for MinGW): ZWS movies are refused.

#include "player/codec/lzma.h"

namespace vantorel::player::codec {

bool lzma_available() { return false; }

Expected<InflateResult> decompress_lzma(std::span<const uint8_t>, std::span<const uint8_t>, uint64_t, size_t) {
  return make_error("LZMA-compressed movies (ZWS) cannot be played by this build");
}

}  // namespace vantorel::player::codec
