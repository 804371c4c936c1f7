#include "player/swf/bitmap_decode.h"

#include <algorithm>

#include "player/base/checked.h"
#include "player/codec/inflate.h"
#include "player/codec/jpeg_stream.h"
#include "player/codec/limits.h"

namespace vantorel::player::swf {
namespace {

using codec::Bitmap;

// A premultiplied pixel whose colour exceeds its alpha would overflow when blended. Flash
// Player clamps so for JPEG alpha; for Lossless2 it is said to use the colours as they are,
// but our compositor needs valid premultiplied pixels, so those are clamped too.
uint32_t clamp_premultiplied(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{a} << 24) | (uint32_t{std::min(r, a)} << 16) | (uint32_t{std::min(g, a)} << 8) |
         std::min(b, a);
}

size_t row_bytes(const DefineBitsLossless& t) {
  switch (t.format) {
    case LosslessFormat::ColorMapped8: return (size_t{t.width} + 3) & ~size_t{3};
    case LosslessFormat::Rgb15: return (size_t{t.width} * 2 + 3) & ~size_t{3};
    case LosslessFormat::Rgb24: return size_t{t.width} * 4;
  }
  return 0;
}

// Missing bytes at the end of the data read as zero: a short stream shows what it holds.
struct Source {
  const std::vector<uint8_t>& data;
  uint8_t at(size_t i) const { return i < data.size() ? data[i] : 0; }
};

void decode_colormapped(const DefineBitsLossless& t, const Source& src, Bitmap& out) {
  bool alpha = t.version >= 2;
  size_t entry = alpha ? 4 : 3;
  std::vector<uint32_t> table(256, alpha ? 0u : 0xff000000u);
  for (size_t i = 0; i < t.color_table_size; ++i) {
    size_t o = i * entry;
    uint8_t r = src.at(o), g = src.at(o + 1), b = src.at(o + 2);
    table[i] = alpha ? clamp_premultiplied(src.at(o + 3), r, g, b) : codec::opaque(r, g, b);
  }
  size_t base = t.color_table_size * entry, stride = row_bytes(t);
  for (size_t y = 0; y < t.height; ++y) {
    for (size_t x = 0; x < t.width; ++x) {
      out.pixels[y * t.width + x] = table[src.at(base + y * stride + x)];
    }
  }
}

void decode_rgb15(const DefineBitsLossless& t, const Source& src, Bitmap& out) {
  size_t stride = row_bytes(t);
  auto expand = [](unsigned v5) { return static_cast<uint8_t>((v5 << 3) | (v5 >> 2)); };
  for (size_t y = 0; y < t.height; ++y) {
    for (size_t x = 0; x < t.width; ++x) {
      size_t o = y * stride + x * 2;
      unsigned v = (unsigned{src.at(o)} << 8) | src.at(o + 1);  // big-endian bit fields
      out.pixels[y * t.width + x] = codec::opaque(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
  }
}

void decode_rgb24(const DefineBitsLossless& t, const Source& src, Bitmap& out) {
  bool alpha = t.version >= 2;
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    size_t o = i * 4;
    uint8_t r = src.at(o + 1), g = src.at(o + 2), b = src.at(o + 3);
    out.pixels[i] = alpha ? clamp_premultiplied(src.at(o), r, g, b) : codec::opaque(r, g, b);
  }
}

}  // namespace

Expected<Bitmap> decode_lossless(const DefineBitsLossless& t) {
  if (!codec::image_size_allowed(t.width, t.height)) {
    return make_error("bitmap size " + std::to_string(t.width) + "x" + std::to_string(t.height) +
                      " not allowed");
  }
  size_t table = t.format == LosslessFormat::ColorMapped8 ? size_t{t.color_table_size} * 4 : 0;
  auto pixels_size = checked_mul(row_bytes(t), size_t{t.height});
  if (!pixels_size) return make_error("bitmap size overflows");
  auto inflated = codec::inflate_zlib(t.data, *pixels_size + table);
  if (!inflated) return make_error(inflated.error().message);
  if (inflated->data.empty()) return make_error("bitmap data is empty");

  Bitmap out;
  out.width = t.width;
  out.height = t.height;
  out.pixels.assign(size_t{t.width} * t.height, 0);
  Source src{inflated->data};
  switch (t.format) {
    case LosslessFormat::ColorMapped8: decode_colormapped(t, src, out); break;
    case LosslessFormat::Rgb15: decode_rgb15(t, src, out); break;
    case LosslessFormat::Rgb24: decode_rgb24(t, src, out); break;
  }
  return out;
}

Expected<Bitmap> decode_jpeg(const DefineBitsJpeg& tag, const JpegTables* tables,
                             codec::ImageDecoder& decoder) {
  std::vector<uint8_t> stream = tag.version == 1 && tables
                                    ? codec::join_jpeg_tables(tables->data, tag.image)
                                    : codec::repair_jpeg(tag.image);
  bool jpeg = codec::sniff_image_format(stream) == codec::ImageFormat::Jpeg;
  // PNG and GIF go to the decoder as stored; only JPEG streams need the repairs.
  auto image = decoder.decode(jpeg ? std::span<const uint8_t>(stream) : std::span<const uint8_t>(tag.image));
  if (!image) return image;
  if (tag.version < 3 || tag.alpha.empty() || !jpeg) return image;

  size_t count = image->pixels.size();
  auto alpha = codec::inflate_zlib(tag.alpha, count);
  if (!alpha) return make_error("alpha plane: " + alpha.error().message);
  // Flash's tools store the colours of a JPEG with alpha premultiplied already; Flash Player
  // takes them so and clamps each channel to the pixel's alpha (a colour saved straight shows
  // brighter edges, as it does in Flash Player).
  for (size_t i = 0; i < count; ++i) {
    uint32_t p = image->pixels[i];
    uint8_t a = i < alpha->data.size() ? alpha->data[i] : 255;
    image->pixels[i] = clamp_premultiplied(a, uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
  }
  return image;
}

}  // namespace vantorel::player::swf
