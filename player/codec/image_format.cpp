// The part of the image decoder every platform shares.

#include "player/codec/image_decoder.h"

namespace vantorel::player::codec {

ImageFormat sniff_image_format(std::span<const uint8_t> d) {
  if (d.size() >= 2 && d[0] == 0xff && (d[1] == 0xd8 || d[1] == 0xd9)) return ImageFormat::Jpeg;
  if (d.size() >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return ImageFormat::Png;
  if (d.size() >= 6 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') return ImageFormat::Gif;
  return ImageFormat::Unknown;
}

}  // namespace vantorel::player::codec
