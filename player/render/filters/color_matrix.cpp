/*
 * Puts pixels through the matrix in place: color_matrix walks the image, and at each change of
 * colour color_matrix_pixel divides the alpha out, applies the four rows, clamps and premultiplies
 * by the new alpha.
 */
#include "player/render/filters/color_matrix.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::render::filters {

namespace {

uint32_t clamp_byte(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v + 0.5f);
}

}  // namespace

uint32_t color_matrix_pixel(uint32_t argb, const float (&m)[20]) {
  const uint32_t a = argb >> 24;
  float in[4] = {0, 0, 0, static_cast<float>(a)};
  // A transparent pixel keeps zero colour, which avoids dividing by zero; the offsets can still
  // make it visible.
  if (a > 0) {
    for (int c = 0; c < 3; ++c) {
      uint32_t v = (argb >> (16 - 8 * c)) & 0xff;
      in[c] = std::min(255.0f, static_cast<float>(v) * 255.0f / static_cast<float>(a));
    }
  }
  uint32_t out[4];
  for (int row = 0; row < 4; ++row) {
    const float* r = m + 5 * row;
    out[row] = clamp_byte(r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4]);
  }
  const uint32_t oa = out[3];
  // Rounded, and never above the new alpha as v is at most 255: 200 at alpha 128 gives 25727 / 255
  // = 100.
  auto pre = [oa](uint32_t v) { return (v * oa + 127) / 255; };
  return oa << 24 | pre(out[0]) << 16 | pre(out[1]) << 8 | pre(out[2]);
}

void color_matrix(const Canvas& image, const float (&matrix)[20]) {
  // Drawn images are mostly runs of one colour (and transparent around the object): the last
  // pixel's result is kept and reused.
  uint32_t last_in = 0, last_out = color_matrix_pixel(0, matrix);
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = image.row(y);
    for (int x = 0; x < image.width; ++x) {
      if (row[x] != last_in) {
        last_in = row[x];
        last_out = color_matrix_pixel(last_in, matrix);
      }
      row[x] = last_out;
    }
  }
}

}  // namespace vantorel::player::render::filters
