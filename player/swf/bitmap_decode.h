#pragma once
// Turns the bitmap records into pixels, on demand (a movie may define bitmaps it never shows).

#include "player/base/expected.h"
#include "player/codec/bitmap.h"
#include "player/codec/image_decoder.h"
#include "player/swf/tags.h"

namespace vantorel::player::swf {

// DefineBitsLossless 1/2, every format. Colour-mapped rows are padded to 4 bytes, as are
// 15-bit rows; Lossless2 pixels are stored premultiplied already (kept, but clamped to alpha).
Expected<codec::Bitmap> decode_lossless(const DefineBitsLossless& tag);

// DefineBits (with the movie's JPEGTables, which may be null or empty) and DefineBitsJPEG2-4,
// whose alpha plane (3, 4) goes with colours already premultiplied, clamped to it.
Expected<codec::Bitmap> decode_jpeg(const DefineBitsJpeg& tag, const JpegTables* tables,
                                    codec::ImageDecoder& decoder);

}  // namespace vantorel::player::swf
