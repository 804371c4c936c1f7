#pragma once
// Decodes JPEG, PNG and GIF bytes into a Bitmap. The interface carries no library types:
// image_decoder_debian.cpp realises it over libjpeg-turbo, libpng and giflib.

#include <cstdint>
#include <memory>
#include <span>

#include "player/base/expected.h"
#include "player/codec/bitmap.h"

namespace vantorel::player::codec {

enum class ImageFormat { Jpeg, Png, Gif, Unknown };

// By signature: FF D8 (JPEG, also after the erroneous FF D9 FF D8 prefix), 89 'PNG', 'GIF8'.
ImageFormat sniff_image_format(std::span<const uint8_t> data);

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Opaque for JPEG; PNG and GIF keep their transparency (premultiplied). Images larger than
  // the caps in limits.h are errors.
  virtual Expected<Bitmap> decode(std::span<const uint8_t> data) = 0;
};

// The platform's decoder.
std::unique_ptr<ImageDecoder> make_image_decoder();

}  // namespace vantorel::player::codec
