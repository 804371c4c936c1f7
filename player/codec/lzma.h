#pragma once
// Bounded LZMA decompression of a ZWS body.

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/codec/inflate.h"

namespace vantorel::player::codec {

// A ZWS file stores, after its 8-byte header: the compressed length (UI32), the 5 LZMA
// properties bytes, then the raw LZMA stream (with or without an end marker). expected_size
// is how many bytes the stream should yield (the header's file length minus 8). Output stops
// at max_output as with inflate_zlib; a stream that stops early yields what it produced.
// False in a build without an LZMA decoder, where decompress_lzma refuses every stream.
bool lzma_available();

Expected<InflateResult> decompress_lzma(std::span<const uint8_t> properties,
                                        std::span<const uint8_t> stream, uint64_t expected_size,
                                        size_t max_output);

}  // namespace vantorel::player::codec
