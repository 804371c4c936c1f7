// Coverage from a 4 x 4 grid of samples a pixel, Flash's high-quality anti-aliasing: a pixel
// an edge crosses takes a sixteenth for each sample inside, so its edges come in 17 levels.

#include <algorithm>
#include <cmath>

#include "player/render/coverage.h"

namespace vantorel::player::render {

namespace {
constexpr int kGrid = 4;  // samples per pixel along each axis
constexpr float kStep = 1.0f / kGrid;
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
