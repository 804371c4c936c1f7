// Coverage from a 4 x 4 grid of samples a pixel, Flash's high-quality anti-aliasing: a pixel
// an edge crosses takes a sixteenth for each sample inside, so its edges come in 17 levels.

#include <algorithm>
#include <cmath>

#include "player/render/coverage.h"
#include "player/render/simd.h"

namespace vantorel::player::render {

namespace {
constexpr int kGrid = 4;  // samples per pixel along each axis
constexpr float kStep = 1.0f / kGrid;

// first_grid_sample for four crossings at once, the same bit for bit.
simd::i32x4 first_grid_samples(simd::f32x4 x, int samples_across) {
  using simd::f32x4;
  using simd::i32x4;
  const f32x4 v = x * 4 - 0.5f;
  const f32x4 across = simd::splat(float(samples_across));
  // Within [0, samples_across] before converting (NaN to 0), then the ceiling.
  const f32x4 held = simd::select(v > 0.0f, simd::select(v < across, v, across), simd::splat(0));
  const i32x4 sample = __builtin_convertvector(held, i32x4);
  return sample - (__builtin_convertvector(sample, f32x4) < held);  // a true comparison is -1
}
}  // namespace

// The rows are clipped already. Each sample row the segment passes (its centre in [y0, y1))
// gets a winding step of a sixteenth per sample right of the crossing: the samples of the
// crossing's pixel in its cell, the rest of the row in the next one.
void Coverage::add_grid_crossings(float x0, float y0, float x1, float y1) {
  float dir = kStep * kStep;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -dir;
  }
  const float dxdy = (x1 - x0) / (y1 - y0);
  const size_t stride = size_t(width_) + 2;
  const int samples_across = kGrid * width_;
  const int first = std::max(0, int(std::ceil(y0 * kGrid - 0.5f)));
  const int end = std::min(kGrid * height_, int(std::ceil(y1 * kGrid - 0.5f)));
  // Sample rows a pixel row at a time, so the row's touched blocks are marked once.
  for (int sy = first; sy < end;) {
    const int y = sy / kGrid;
    const int row_end = std::min(end, (y + 1) * kGrid);
    float* cells = cells_.data() + size_t(y) * stride;
    int lo = width_, hi = 0;
    if (sy + kGrid == row_end) {
      // All four sample rows of the pixel row: their crossings at once. The steps are whole
      // sixteenths, so the sums below are exact, whatever order they are added in.
      const float base = float(sy);
      const simd::f32x4 rows{base, base + 1, base + 2, base + 3};
      const simd::f32x4 x = x0 + ((rows + 0.5f) * kStep - y0) * dxdy;
      const simd::i32x4 sample = first_grid_samples(x, samples_across);
      const simd::i32x4 pixel = sample >> 2, inside = kGrid - (sample & (kGrid - 1));
      if (pixel[0] == pixel[1] && pixel[0] == pixel[2] && pixel[0] == pixel[3]) {
        // A steep edge: all four in one pixel.
        const int total = inside[0] + inside[1] + inside[2] + inside[3];
        cells[pixel[0]] += dir * float(total);
        cells[pixel[0] + 1] += dir * float(kGrid * kGrid - total);
        touch(y, pixel[0], pixel[0] + 1);
      } else {
        for (int k = 0; k < kGrid; ++k) {
          cells[pixel[k]] += dir * float(inside[k]);
          cells[pixel[k] + 1] += dir * float(kGrid - inside[k]);
        }
        lo = std::min(std::min(pixel[0], pixel[1]), std::min(pixel[2], pixel[3]));
        hi = std::max(std::max(pixel[0], pixel[1]), std::max(pixel[2], pixel[3]));
        touch(y, lo, hi + 1);
      }
      sy = row_end;
      continue;
    }
    for (; sy < row_end; ++sy) {
      const float x = x0 + ((float(sy) + 0.5f) * kStep - y0) * dxdy;
      // The first sample whose centre is right of the crossing, counted along the whole row.
      const int sample = first_grid_sample(x, samples_across);
      const int pixel = sample / kGrid, inside = kGrid - sample % kGrid;
      cells[pixel] += dir * float(inside);
      cells[pixel + 1] += dir * float(kGrid - inside);
      lo = std::min(lo, pixel);
      hi = std::max(hi, pixel);
    }
    touch(y, lo, hi + 1);
  }
}

}  // namespace vantorel::player::render
