/*
 * Shades an image in place from the slope of its blurred alpha. The alpha is first copied to the
 * scratch plane and blurred there, so the image can be overwritten while the plane is still being
 * read. Each pixel then takes the difference of two plane values on opposite sides of it: the sign
 * picks shadow or highlight, the size sets how strong it is, and a gradient uses both to pick a
 * ramp entry. The kind masks that shade by the pixel's own alpha before it meets the image.
 */
#include "player/render/filters/bevel.h"

#include <algorithm>

#include "player/render/filters/premultiplied.h"

namespace vantorel::player::render::filters {

void bevel(const Canvas& image, const Bevel& b, ShadowScratch& scratch) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return;
  std::vector<uint8_t>& plane = scratch.plane;
  plane.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = image.row(y);
    for (int x = 0; x < w; ++x) plane[static_cast<size_t>(y) * w + x] = row[x] >> 24;
  }
  box_blur_plane(plane.data(), w, h, b.blur, scratch.line);
  auto at = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return plane[static_cast<size_t>(y) * w + x];
  };
  // In 256ths: a strength of 1.5 becomes 384, so a difference of 100 gives (100 * 384 + 128) >> 8
  // = 150 below. The clamp keeps that product within 32 bits.
  const uint32_t strength = static_cast<uint32_t>(std::clamp(b.strength, 0.0f, 255.0f) * 256);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = image.row(y);
    for (int x = 0; x < w; ++x) {
      const int d = at(x - b.dx, y - b.dy) - at(x + b.dx, y + b.dy);
      const uint32_t src = row[x], src_a = src >> 24;
      uint32_t k = std::min<uint32_t>(255, (static_cast<uint32_t>(d < 0 ? -d : d) * strength + 128) >> 8);
      const uint32_t mask = b.kind == BevelKind::Inner   ? src_a
                            : b.kind == BevelKind::Outer ? 255 - src_a
                                                         : 255;
      uint32_t shade;
      if (b.gradient) {
        // -255..255 onto the ramp's 0..255, 0 at its middle.
        const int level = ((d > 0 ? static_cast<int>(k) : -static_cast<int>(k)) + 256) / 2;
        shade = scale_pixel((*b.gradient)[std::min(level, 255)], mask);
      } else {
        const Rgba8& c = d > 0 ? b.shadow : b.highlight;
        shade = shade_of(c.r, c.g, c.b, c.a, mul255(k, mask));
      }
      // With knockout or hide_image even an empty shade is written, since that is what erases the
      // image.
      if (shade == 0 && !b.knockout && !b.hide_image) continue;  // the image as it is
      const uint32_t ka = shade >> 24;
      if (b.knockout || b.hide_image) {
        row[x] = shade;
      } else if (b.kind == BevelKind::Outer) {
        row[x] = add_pixels(src, scale_pixel(shade, 255 - src_a));
      } else {
        row[x] = add_pixels(shade, scale_pixel(src, 255 - ka));
      }
    }
  }
}

}  // namespace vantorel::player::render::filters
