/*
 * Moves test pictures between packed premultiplied ARGB in memory and straight-alpha RGBA in PNG
 * files, and measures how far two pictures differ channel by channel.
 */
#include "test_image.h"

#include <cstdlib>

#include "player/render/pixel.h"
#include "tools/render/png_io.h"

namespace vantorel::player::render::testing {

bool write_png(const std::string& path, const TestImage& image) {
  tools::RgbaImage straight{image.width, image.height, {}};
  straight.rgba.reserve(image.pixels.size() * 4);
  for (uint32_t p : image.pixels) {
    const uint32_t c = unpremultiply(p);
    // PNG bytes run R, G, B, A while the pixel packs A in its top byte, so 0x80ff4020 goes out as
    // ff 40 20 80.
    straight.rgba.insert(straight.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
  }
  return static_cast<bool>(tools::write_png(path, straight));
}

std::optional<TestImage> read_png(const std::string& path) {
  const auto straight = tools::read_png(path);
  if (!straight) return std::nullopt;
  TestImage image(straight->width, straight->height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* c = &straight->rgba[i * 4];
    // Widened before shifting: a byte promotes to signed int, where an alpha of 128 or more would
    // not fit after << 24.
    image.pixels[i] = premultiply(uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
  }
  return image;
}

Difference compare(const TestImage& a, const TestImage& b, int tolerance) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    d.max_channel = 255;
    // One more than the larger image has channel values: 2x2 against 3x2 gives 4 * 6 + 1 = 25.
    d.outliers = 4 * std::max(a.width * a.height, b.width * b.height) + 1;
    return d;
  }
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      // Both channels become int before subtracting, since an unsigned difference would wrap when
      // b's is larger.
      const int diff = std::abs(int((a.pixels[i] >> shift) & 255) - int((b.pixels[i] >> shift) & 255));
      d.max_channel = std::max(d.max_channel, diff);
      if (diff > tolerance) ++d.outliers;
    }
  }
  return d;
}

}  // namespace vantorel::player::render::testing
