#include "player/codec/lzma.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vantorel::player::codec {

namespace {

// A ZWS body differs from the .lzma ("alone") format only in its header: the alone decoder
// wants the 5 properties bytes followed by the 64-bit uncompressed size. Writing the size
// from the SWF header lets streams without an end marker finish too.
std::vector<uint8_t> alone_header(std::span<const uint8_t> properties, uint64_t size) {
  std::vector<uint8_t> h(properties.begin(), properties.end());
  for (int i = 0; i < 8; ++i) h.push_back(static_cast<uint8_t>(size >> (8 * i)));
  return h;
}

}  // namespace

bool lzma_available() { return true; }

Expected<InflateResult> decompress_lzma(std::span<const uint8_t> properties,
                                        std::span<const uint8_t> stream, uint64_t expected_size,
                                        size_t max_output) {
  if (properties.size() != 5) return make_error("lzma: properties must be 5 bytes");
  lzma_stream z = LZMA_STREAM_INIT;
  // The memory limit bounds the dictionary a hostile header can ask for.
  if (lzma_alone_decoder(&z, uint64_t{1} << 28) != LZMA_OK) return make_error("lzma: cannot initialise");

  InflateResult out;
  std::vector<uint8_t> header = alone_header(properties, expected_size);
  size_t limit = static_cast<size_t>(std::min<uint64_t>(max_output, expected_size));
  out.data.resize(std::min<size_t>(limit, std::max<size_t>(stream.size() * 4, 4096)));
  size_t produced = 0;
  lzma_ret rc = LZMA_OK;
  auto run = [&](const uint8_t* in, size_t n, bool last) {
    z.next_in = in;
    z.avail_in = n;
    while (true) {
      if (produced == out.data.size()) {
        if (produced == limit) return;
        out.data.resize(std::min(limit, std::max<size_t>(produced * 2, 4096)));
      }
      z.next_out = out.data.data() + produced;
      z.avail_out = out.data.size() - produced;
      rc = lzma_code(&z, last ? LZMA_FINISH : LZMA_RUN);
      produced = out.data.size() - z.avail_out;
      if (rc != LZMA_OK) return;
      if (z.avail_in == 0 && z.avail_out != 0) return;
    }
  };
  run(header.data(), header.size(), false);
  if (rc == LZMA_OK) run(stream.data(), stream.size(), true);
  lzma_end(&z);
  out.data.resize(produced);
  if (rc == LZMA_STREAM_END) return out;
  if (produced == limit) {
    out.exceeded = expected_size > max_output;
    return out;
  }
  if (rc == LZMA_OK || rc == LZMA_BUF_ERROR) {
    out.truncated = true;
    return out;
  }
  if (rc == LZMA_MEMLIMIT_ERROR) return make_error("lzma: dictionary too large");
  if (produced > 0 && rc == LZMA_DATA_ERROR) {
    // A stream that runs into garbage has still yielded a usable prefix.
    out.truncated = true;
    return out;
  }
  return make_error("lzma: corrupt data (code " + std::to_string(static_cast<int>(rc)) + ")");
}

}  // namespace vantorel::player::codec
