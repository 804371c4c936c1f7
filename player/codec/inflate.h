#pragma once
// Bounded zlib decompression: CWS bodies, DefineBitsLossless data, JPEG alpha planes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "player/base/expected.h"

namespace vantorel::player::codec {

struct InflateResult {
  std::vector<uint8_t> data;
  // The input ended before the stream's end marker (a truncated file).
  bool truncated = false;
  // The stream had more than max_output bytes to give; data holds the first max_output.
  bool exceeded = false;
};

// Inflates a zlib stream (RFC 1950) into at most max_output bytes; it stops there, so a
// hostile stream costs no more than that. A corrupt stream is an error; one that simply stops
// yields what it produced. Bytes after the stream's end are ignored.
Expected<InflateResult> inflate_zlib(std::span<const uint8_t> input, size_t max_output);

}  // namespace vantorel::player::codec
