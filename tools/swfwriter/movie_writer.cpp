/*
 * Assembles a whole SWF byte stream. write_movie puts the stage rectangle, frame rate, frame count
 * and tags into one plain body, then wrap_body sets the eight-byte header before it and compresses
 * the body as asked. The header itself stays uncompressed, so a reader can pick the decompressor
 * from its first byte. LZMA bodies first pass through lzma_body, which adds a length and
 * properties ahead of the stream.
 */
#include "tools/swfwriter/movie_writer.h"

#include <lzma.h>

#include <stdexcept>

#include "tools/swfwriter/write_basic.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::swfwriter {

namespace {

// ZWS: compressed length, the 5 LZMA properties bytes, then the raw LZMA stream.
std::vector<uint8_t> lzma_body(const std::vector<uint8_t>& body, LzmaEndMarker end_marker) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  // LZMA1EXT with the size given writes no end marker; with the flag set, it writes one.
  options.ext_flags = end_marker == LzmaEndMarker::Write ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  options.ext_size_low = static_cast<uint32_t>(body.size());
  options.ext_size_high = static_cast<uint32_t>(uint64_t{body.size()} >> 32);
  // All ones in both halves stand for an unknown size and replace the real one set just above.
  if (end_marker == LzmaEndMarker::Write) options.ext_size_low = options.ext_size_high = UINT32_MAX;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  // Shares its options with the filter that compresses, so the five property bytes describe the
  // very stream that follows.
  lzma_filter plain[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  uint8_t props[5];
  if (lzma_properties_encode(plain, props) != LZMA_OK) throw std::runtime_error("lzma properties failed");

  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&z, filters) != LZMA_OK) throw std::runtime_error("lzma init failed");
  // One lzma_code call has to finish the job, so the buffer leaves room for data that grows: a
  // 10,000-byte body gets 16,024 bytes. Running out shows as a result other than LZMA_STREAM_END
  // and throws.
  std::vector<uint8_t> out(body.size() + body.size() / 2 + 1024);
  z.next_in = body.data();
  z.avail_in = body.size();
  z.next_out = out.data();
  z.avail_out = out.size();
  lzma_ret rc = lzma_code(&z, LZMA_FINISH);
  size_t n = out.size() - z.avail_out;
  // Freed before the result is checked, so the throw below leaks no encoder state.
  lzma_end(&z);
  if (rc != LZMA_STREAM_END) throw std::runtime_error("lzma compression failed");
  out.resize(n);
  ByteWriter w;
  // Counts the raw stream alone, without the five property bytes after it.
  w.u32(static_cast<uint32_t>(n));
  w.bytes(props);
  w.bytes(out);
  return std::move(w.data());
}

}  // namespace

std::vector<uint8_t> wrap_body(swf::Compression compression, uint8_t version,
                               const std::vector<uint8_t>& body, LzmaEndMarker end_marker) {
  ByteWriter w;
  char sig = compression == swf::Compression::Zlib ? 'C' : compression == swf::Compression::Lzma ? 'Z' : 'F';
  w.u8(static_cast<uint8_t>(sig));
  w.u8('W');
  w.u8('S');
  w.u8(version);
  // The length is that of the uncompressed file, header included, whatever the compression: a
  // 100-byte body gives 108.
  w.u32(static_cast<uint32_t>(body.size() + 8));
  switch (compression) {
    case swf::Compression::None: w.bytes(body); break;
    case swf::Compression::Zlib: w.bytes(zlib_compress(body)); break;
    case swf::Compression::Lzma: w.bytes(lzma_body(body, end_marker)); break;
  }
  return std::move(w.data());
}

std::vector<uint8_t> write_movie(const swf::Header& header, const std::vector<swf::Tag>& tags) {
  ByteWriter w;
  write_rect(w, header.stage);
  w.fixed8(header.frame_rate);
  w.u16(header.frame_count);
  std::vector<uint8_t> body = std::move(w.data());
  for (const auto& t : tags) append_tag(body, t);
  append_tag(body, static_cast<uint16_t>(swf::TagCode::End), {});
  return wrap_body(header.compression, header.version, body);
}

}  // namespace vantorel::swfwriter
