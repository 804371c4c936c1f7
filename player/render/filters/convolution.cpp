/*
 * Replaces each pixel by a weighted sum of its neighbourhood. convolve rejects a bad matrix before
 * touching the image, then copies the picture through to_straight into scratch, where the taps
 * inside it are read with unpack. The sums are divided, biased, clamped and premultiplied by the
 * resulting alpha on their way back into the image.
 */
#include "player/render/filters/convolution.h"

#include <algorithm>
#include <cmath>

#include "player/render/filters/premultiplied.h"

namespace vantorel::player::render::filters {

namespace {

struct Straight {
  float r, g, b, a;
};

// Un-premultiplied once per pixel, so each tap of the matrix only unpacks.
uint32_t to_straight(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return a << 24 | un((p >> 16) & 0xff) << 16 | un((p >> 8) & 0xff) << 8 | un(p & 0xff);
}

Straight unpack(uint32_t p) {
  return {float((p >> 16) & 0xff), float((p >> 8) & 0xff), float(p & 0xff), float(p >> 24)};
}

// The range is tested before the cast, since converting a float the integer can't hold is
// undefined. Adding 0.5 rounds: 99.5 becomes 100.
uint32_t clamp_byte(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v + 0.5f);
}

}  // namespace

bool convolve(const Canvas& image, const ConvolutionFilter& f, std::vector<uint32_t>& scratch) {
  const int mx = f.matrix_x, my = f.matrix_y;
  if (mx == 0 || my == 0 || mx > kMaxConvolution || my > kMaxConvolution) return false;
  if (f.matrix.size() != static_cast<size_t>(mx) * my) return false;
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return true;
  // The source is read whole while the image is written: keep a copy, in straight colour.
  scratch.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = image.row(y);
    for (int x = 0; x < w; ++x) scratch[static_cast<size_t>(y) * w + x] = to_straight(row[x]);
  }
  const Rgba8 d = f.default_color;
  const Straight outside{float(d.r), float(d.g), float(d.b), float(d.a)};
  // A divisor of zero, infinity or NaN counts as 1.
  const float divisor = f.divisor != 0 && std::isfinite(f.divisor) ? f.divisor : 1;
  const float bias = std::isfinite(f.bias) ? f.bias : 0;
  auto source = [&](int x, int y) -> Straight {
    if (x < 0 || y < 0 || x >= w || y >= h) {
      if (!f.clamp) return outside;
      x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    }
    return unpack(scratch[static_cast<size_t>(y) * w + x]);
  };
  for (int y = 0; y < h; ++y) {
    uint32_t* row = image.row(y);
    for (int x = 0; x < w; ++x) {
      Straight sum{0, 0, 0, 0};
      for (int j = 0; j < my; ++j)
        for (int i = 0; i < mx; ++i) {
          const float k = f.matrix[static_cast<size_t>(j) * mx + i];
          if (k == 0) continue;
          // Cell (mx / 2, my / 2) sits on the pixel itself: a width of 3 reaches from x - 1 to x +
          // 1, a width of 4 from x - 2 to x + 1.
          const Straight s = source(x + i - mx / 2, y + j - my / 2);
          sum = {sum.r + k * s.r, sum.g + k * s.g, sum.b + k * s.b, sum.a + k * s.a};
        }
      // row[x] still holds the source pixel here, so a preserved alpha must be taken before the
      // write below.
      const uint32_t a = f.preserve_alpha ? row[x] >> 24 : clamp_byte(sum.a / divisor + bias);
      auto channel = [&](float v) { return mul255(clamp_byte(v / divisor + bias), a); };
      row[x] = a << 24 | channel(sum.r) << 16 | channel(sum.g) << 8 | channel(sum.b);
    }
  }
  return true;
}

}  // namespace vantorel::player::render::filters
