/*
 * Decompresses in steps, growing the output buffer as the stream fills it and never past
 * max_output. The loop ends at the stream's end, at the limit, on exhausted input or on corrupt
 * data. When it stops at the limit, one more step tells a complete result from a cut one.
 */
#include "player/codec/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace vantorel::player::codec {

Expected<InflateResult> inflate_zlib(std::span<const uint8_t> input, size_t max_output) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return make_error("zlib: cannot initialise");
  InflateResult out;
  // Grow as the stream produces, so a small stream with a large limit stays small.
  out.data.resize(std::min<size_t>(max_output, std::max<size_t>(input.size() * 4, 4096)));
  size_t produced = 0;
  size_t consumed = 0;
  int rc = Z_OK;
  while (true) {
    if (produced == out.data.size()) {
      if (produced == max_output) break;
      out.data.resize(std::min(max_output, std::max<size_t>(produced * 2, 4096)));
    }
    // zlib's counters are unsigned int, so larger buffers go in pieces.
    size_t in_chunk = std::min<size_t>(input.size() - consumed, UINT_MAX);
    size_t out_chunk = std::min<size_t>(out.data.size() - produced, UINT_MAX);
    z.next_in = const_cast<Bytef*>(input.data() + consumed);
    z.avail_in = static_cast<uInt>(in_chunk);
    z.next_out = out.data.data() + produced;
    z.avail_out = static_cast<uInt>(out_chunk);
    rc = inflate(&z, Z_NO_FLUSH);
    consumed += in_chunk - z.avail_in;
    produced += out_chunk - z.avail_out;
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR only says that no progress was possible. With all input used that means a
    // truncated stream; otherwise the loop goes round again.
    if (rc == Z_BUF_ERROR && consumed == input.size()) {
      out.truncated = true;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      std::string why = z.msg ? z.msg : "corrupt data";
      inflateEnd(&z);
      return make_error("zlib: " + why);
    }
  }
  if (rc != Z_STREAM_END && produced == max_output && !out.truncated) {
    // Full: find out whether the stream had more to give, one byte's worth.
    uint8_t probe = 0;
    // A stream that fits exactly may still have its trailer unread. A byte landing in probe proves
    // there was more data; no byte and no end counts as truncated.
    z.next_out = &probe;
    z.avail_out = 1;
    z.next_in = const_cast<Bytef*>(input.data() + consumed);
    z.avail_in = static_cast<uInt>(std::min<size_t>(input.size() - consumed, UINT_MAX));
    int more = inflate(&z, Z_NO_FLUSH);
    out.exceeded = z.avail_out == 0;
    if (!out.exceeded && more != Z_STREAM_END) out.truncated = true;
  }
  inflateEnd(&z);
  out.data.resize(produced);
  return out;
}

}  // namespace vantorel::player::codec
