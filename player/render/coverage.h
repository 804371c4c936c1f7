#pragma once
// Scan conversion: line segments to per-pixel coverage, one row at a time.
//
// Each segment deposits, in a row of cells, the change in coverage it causes from one pixel to
// the next (exact signed area for anti-aliasing, or a winding step at the crossing of the
// pixel-centre line for hard edges). A running sum along each row then gives every pixel's
// winding-weighted coverage, clamped to 1: the nonzero rule, exact wherever segments of a
// region do not share a pixel. Pixels only receive coverage; writing them is the caller's.

#include <cmath>
#include <cstdint>
#include <vector>

#include "player/render/geometry.h"
#include "player/render/line_list.h"

namespace vantorel::player::render {

class Coverage {
 public:
  // Starts a new pass over area (device pixels, not empty). Segments outside it are clipped:
  // what lies left of it still counts (it covers the row to its right), the rest is dropped.
  void begin(IntRect area, bool antialias);
  void add(const Line& line);
  void add(const LineList& list) {
    for (const Line& l : list.lines()) add(l);
  }

  // Calls row(y, x, length, coverage) for each row that has coverage, coverage[0..length)
  // being pixels x.. of device row y (0..255; zeros may occur inside). Leaves the cells clear
  // for the next begin().
  template <typename RowFn>
  void sweep(RowFn&& row);

 private:
  void add_clipped(double x0, double y0, double x1, double y1);
  void add_area(float x0, float y0, float x1, float y1);
  void add_centre_crossings(float x0, float y0, float x1, float y1);
  void touch(int y, int x_min, int x_max);

  IntRect area_;
  int width_ = 0, height_ = 0;
  bool antialias_ = true;
  // width_ + 2 cells per row: a segment on the right edge writes one cell past the last pixel.
  std::vector<float> cells_;
  std::vector<int> row_min_, row_max_;
  std::vector<uint8_t> values_;
};

template <typename RowFn>
void Coverage::sweep(RowFn&& row) {
  const size_t stride = size_t(width_) + 2;
  for (int y = 0; y < height_; ++y) {
    const int lo = row_min_[y];
    if (lo > row_max_[y]) continue;
    const int hi = std::min(row_max_[y], width_ - 1);
    float* cells = cells_.data() + y * stride;
    float sum = 0;
    uint8_t* out = values_.data();
    if (antialias_) {
      for (int x = lo; x <= hi; ++x) {
        sum += cells[x];
        cells[x] = 0;
        out[x - lo] = uint8_t(std::min(std::fabs(sum), 1.0f) * 255 + 0.5f);
      }
    } else {
      for (int x = lo; x <= hi; ++x) {
        sum += cells[x];
        cells[x] = 0;
        out[x - lo] = std::fabs(sum) > 0.5f ? 255 : 0;
      }
    }
    for (int x = hi + 1; x <= row_max_[y]; ++x) cells[x] = 0;
    row_min_[y] = width_ + 2;
    row_max_[y] = -1;
    // Past the last touched cell the coverage stays what the sum has reached.
    const float a = std::fabs(sum);
    const uint8_t tail = antialias_ ? uint8_t(std::min(a, 1.0f) * 255 + 0.5f) : (a > 0.5f ? 255 : 0);
    int length = hi - lo + 1;
    if (tail != 0 && hi + 1 < width_) {
      std::fill(out + length, out + (width_ - lo), tail);
      length = width_ - lo;
    }
    if (length > 0) row(area_.y0 + y, area_.x0 + lo, length, static_cast<const uint8_t*>(out));
  }
}

}  // namespace vantorel::player::render
