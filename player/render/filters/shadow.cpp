#include "player/render/filters/shadow.h"

#include <algorithm>

#include "player/render/filters/premultiplied.h"

namespace vantorel::player::render::filters {

namespace {

// The alpha the shadow is made of: the image's (its complement for an inner shadow), moved
// by the offset; what the offset brings in from outside the image is transparent (outer) or
// opaque (inner, as the outside of the shape).
void source_plane(const Canvas& image, const Shadow& s, std::vector<uint8_t>& plane) {
  const int w = image.width, h = image.height;
  plane.assign(static_cast<size_t>(w) * h, s.inner ? 255 : 0);
  for (int y = 0; y < h; ++y) {
    const int sy = y - s.dy;
    if (sy < 0 || sy >= h) continue;
    const uint32_t* src = image.row(sy);
    uint8_t* dst = plane.data() + static_cast<size_t>(y) * w;
    for (int x = std::max(0, s.dx); x < std::min(w, w + s.dx); ++x) {
      uint8_t a = static_cast<uint8_t>(src[x - s.dx] >> 24);
      dst[x] = s.inner ? 255 - a : a;
    }
  }
}

}  // namespace

void shadow(const Canvas& image, const Shadow& s, ShadowScratch& scratch) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return;
  source_plane(image, s, scratch.plane);
  box_blur_plane(scratch.plane.data(), w, h, s.blur, scratch.line);
  const uint32_t strength = static_cast<uint32_t>(std::clamp(s.strength, 0.0f, 255.0f) * 256);
  const bool keeps_image = !s.knockout && !s.hide_image;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = image.row(y);
    const uint8_t* plane = scratch.plane.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const uint32_t src = row[x], src_a = src >> 24;
      // Most pixels keep the image as it is: an opaque image over the shadow, or no shadow.
      if (keeps_image && !s.inner && src_a == 255) continue;
      uint32_t k = std::min<uint32_t>(255, (plane[x] * strength + 128) >> 8);
      uint32_t shade;
      if (s.gradient) {
        shade = (*s.gradient)[k];
        if (s.inner) shade = scale_pixel(shade, src_a);
      } else {
        shade = shade_of(s.r, s.g, s.b, s.a, s.inner ? mul255(k, src_a) : k);
      }
      if (keeps_image && shade == 0) continue;
      const uint32_t ka = shade >> 24;
      uint32_t out;
      if (s.inner) {
        // Over the image, inside its shape.
        out = s.knockout || s.hide_image ? shade : add_pixels(shade, scale_pixel(src, 255 - ka));
      } else if (s.knockout) {
        out = scale_pixel(shade, 255 - src_a);
      } else if (s.hide_image) {
        out = shade;
      } else {
        out = add_pixels(src, scale_pixel(shade, 255 - src_a));
      }
      row[x] = out;
    }
  }
}

}  // namespace vantorel::player::render::filters
