/*
 * Copies JPEG bytes while leaving out end-of-image and start-of-image pairs, so that streams
 * stored back to back read as one.
 */
#include "player/codec/jpeg_stream.h"

namespace vantorel::player::codec {

std::vector<uint8_t> repair_jpeg(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size());
  size_t i = 0;
  while (i < data.size()) {
    if (i + 4 <= data.size() && data[i] == 0xff && data[i + 1] == 0xd9 && data[i + 2] == 0xff &&
        data[i + 3] == 0xd8) {
      i += 4;
      continue;
    }
    out.push_back(data[i++]);
  }
  return out;
}

std::vector<uint8_t> join_jpeg_tables(std::span<const uint8_t> tables,
                                      std::span<const uint8_t> image) {
  std::vector<uint8_t> joined(tables.begin(), tables.end());
  joined.insert(joined.end(), image.begin(), image.end());
  // If the tables end in FF D9 and the image starts with FF D8, the pair forms at the seam and is
  // dropped here.
  return repair_jpeg(joined);
}

}  // namespace vantorel::player::codec
