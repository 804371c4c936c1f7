#pragma once
// Scan conversion: line segments to per-pixel coverage, one row at a time.
//
// Each segment deposits, in a row of cells, the change in coverage it causes from one pixel to
// the next (exact signed area, a sixteenth of a winding step for each sample of a 4 x 4 grid
// it passes, or a winding step at the crossing of the pixel-centre line for hard edges). A running sum along each row then gives every pixel's
// winding-weighted coverage: clamped to 1 for the nonzero rule, folded into 0..1 (|w| mod 2,
// above 1 mirrored) for even-odd; exact wherever segments of a region do not share a pixel.
// Pixels only receive coverage; writing them is the caller's.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "player/render/geometry.h"
#include "player/render/line_list.h"
#include "player/render/shape.h"
#include "player/render/simd.h"

namespace vantorel::player::render {

// Receives coverage row by row, left to right: spans(y, x, length, values) for pixels whose
// coverage varies (values[0..length), 0..255, zeros possible), and run(y, x, length, value)
// for stretches where it is one nonzero value (the inside of a shape, between its edges).
template <typename T>
concept CoverageSink = requires(T sink, const uint8_t* values) {
  sink.span(0, 0, 0, values);
  sink.run(0, 0, 0, uint8_t{255});
};

// Clips a segment (area coordinates, y0 != y1) to the rows [0, height): false when nothing of
// it is left. Double precision keeps this exact enough for coordinates far outside.
inline bool clip_to_rows(double& x0, double& y0, double& x1, double& y1, int height) {
  const double top = std::min(y0, y1), bottom = std::max(y0, y1);
  if (bottom <= 0 || top >= height) return false;
  auto x_at = [&](double y) { return x0 + (x1 - x0) * ((y - y0) / (y1 - y0)); };
  if (top < 0) {
    const double x = x_at(0);
    (y0 < y1 ? x0 : x1) = x;
    (y0 < y1 ? y0 : y1) = 0;
  }
  if (bottom > height) {
    const double x = x_at(height);
    (y0 > y1 ? x0 : x1) = x;
    (y0 > y1 ? y0 : y1) = height;
  }
  return true;
}

// For a crossing at x of a row of samples_across grid samples (4 a pixel), the first sample
// whose centre is right of it or on it, 0..samples_across: the ceiling of x * 4 - 0.5, taken
// by hand (std::ceil is a library call without SSE4.1).
inline int first_grid_sample(float x, int samples_across) {
  const float v = x * 4 - 0.5f;
  if (v >= float(samples_across)) return samples_across;
  if (!(v > 0)) return 0;
  const int sample = int(v);
  return sample + (float(sample) < v);
}

// How a pass samples a pixel.
enum class Sampling {
  Centre,  // one sample at the pixel centre: hard edges
  Grid,    // 16 samples at the centres of a 4 x 4 grid of sub-pixels
  Area,    // the exact area covered
};

class Coverage {
 public:
  // Starts a new pass over area (device pixels, not empty). Segments outside it are clipped:
  // what lies left of it still counts (it covers the row to its right), the rest is dropped.
  void begin(IntRect area, Sampling sampling, FillRule rule);
  void add(const Line& line);
  void add(const LineList& list) {
    for (const Line& l : list.lines()) add(l);
  }

  // Hands the coverage to a sink and leaves the cells clear for the next begin().
  template <CoverageSink Sink>
  void sweep(Sink& sink);

 private:
  // Cells are grouped in blocks; a row records which blocks segments wrote to, so the sweep
  // steps over untouched blocks, where coverage cannot change, a run at a time.
  static constexpr int kBlockShift = 2;
  static constexpr int kBlock = 1 << kBlockShift;

  void add_clipped(double x0, double y0, double x1, double y1);
  void add_area(float x0, float y0, float x1, float y1);
  void add_centre_crossings(double x0, double y0, double x1, double y1);
  void add_grid_crossings(float x0, float y0, float x1, float y1);
  void touch(int y, int x_min, int x_max);
  // The coverage (0..255) of a running sum, for each kind of pass.
  template <bool antialias, bool even_odd>
  static uint8_t convert(float sum) {
    float a = std::fabs(sum);
    if constexpr (even_odd) {
      a -= 2.0f * float(int(a * 0.5f));
      if constexpr (antialias) return uint8_t(int((a > 1.0f ? 2.0f - a : a) * 255 + 0.5f));
      return (a > 0.5f && a < 1.5f) ? 255 : 0;
    }
    if constexpr (antialias) return uint8_t(int(std::min(a, 1.0f) * 255 + 0.5f));
    return a > 0.5f ? 255 : 0;
  }
  uint8_t value_of(float sum) const {
    if (antialias_) return even_odd_ ? convert<true, true>(sum) : convert<true, false>(sum);
    return even_odd_ ? convert<false, true>(sum) : convert<false, false>(sum);
  }
  template <bool antialias, bool even_odd>
  static void accumulate(float* cells, uint8_t* out, int start, int end, float& sum) {
    for (int x = start; x < end; ++x) {
      sum += cells[x];
      cells[x] = 0;
      out[x] = convert<antialias, even_odd>(sum);
    }
  }
  // convert() on four sums at once, the same bit for bit.
  template <bool antialias, bool even_odd>
  static simd::i32x4 convert4(simd::f32x4 sum) {
    using simd::f32x4;
    using simd::i32x4;
    f32x4 a = f32x4(i32x4(sum) & 0x7fffffff);
    if constexpr (even_odd) {
      a -= 2.0f * __builtin_convertvector(__builtin_convertvector(a * 0.5f, i32x4), f32x4);
      if constexpr (antialias) {
        return __builtin_convertvector(simd::select(a > 1.0f, 2.0f - a, a) * 255 + 0.5f, i32x4);
      }
      return ((a > 0.5f) & (a < 1.5f)) & 255;
    }
    if constexpr (antialias) {
      return __builtin_convertvector(simd::select(a > 1.0f, simd::splat(1), a) * 255 + 0.5f, i32x4);
    }
    return (a > 0.5f) & 255;
  }
  // accumulate() over one block of four cells, for passes whose cells hold whole multiples of
  // a sixteenth (grid samples, centre crossings): their sums are exact in any order, so a
  // running sum taken four cells at a time gives what the cell-by-cell one does.
  template <bool antialias, bool even_odd>
  static void accumulate4(float* cells, uint8_t* out, float& sum) {
    using simd::f32x4;
    const f32x4 zero{};
    f32x4 c = simd::load<f32x4>(cells);
    simd::store(cells, zero);
    c += __builtin_shufflevector(zero, c, 0, 4, 5, 6);
    c += __builtin_shufflevector(zero, c, 0, 1, 4, 5);
    c += sum;
    sum = c[3];
    simd::store_bytes(out, convert4<antialias, even_odd>(c));
  }
  template <bool antialias, bool even_odd>
  void accumulate_block(float* cells, uint8_t* out, int start, int end, float& sum) const {
    if (end - start == kBlock && sampling_ != Sampling::Area) {
      accumulate4<antialias, even_odd>(cells + start, out + start, sum);
      return;
    }
    accumulate<antialias, even_odd>(cells, out, start, end, sum);
  }
  template <CoverageSink Sink>
  void sweep_row(Sink& sink, int y);

  IntRect area_;
  int width_ = 0, height_ = 0;
  Sampling sampling_ = Sampling::Area;
  bool antialias_ = true;  // any sampling but Centre: coverage between 0 and 1
  bool even_odd_ = false;
  // width_ + 2 cells per row: a segment on the right edge writes one cell past the last pixel.
  std::vector<float> cells_;
  // Per row, one bit per block of cells, words_ words a row.
  std::vector<uint64_t> touched_;
  int words_ = 0;
  std::vector<uint8_t> values_;
};

template <CoverageSink Sink>
void Coverage::sweep(Sink& sink) {
  for (int y = 0; y < height_; ++y) sweep_row(sink, y);
}

template <CoverageSink Sink>
void Coverage::sweep_row(Sink& sink, int y) {
  uint64_t* bits = touched_.data() + size_t(y) * size_t(words_);
  const size_t stride = size_t(width_) + 2;
  float* cells = cells_.data() + size_t(y) * stride;
  const int device_y = area_.y0 + y;
  uint8_t* out = values_.data();
  float sum = 0;
  int pixel = 0;        // the next pixel (area x) not yet handed on
  int span_start = -1;  // where the pending span of touched blocks starts, if any
  auto flush = [&] {
    const int end = std::min(pixel, width_);
    if (span_start >= 0 && end > span_start) {
      sink.span(device_y, area_.x0 + span_start, end - span_start, out + span_start);
    }
    span_start = -1;
  };
  for (int w = 0; w < words_; ++w) {
    uint64_t word = bits[w];
    bits[w] = 0;
    while (word != 0) {
      const int block = w * 64 + __builtin_ctzll(word);
      word &= word - 1;
      const int start = block << kBlockShift;
      // Untouched blocks before this one: the coverage the sum has reached, unchanged.
      if (start > pixel) {
        flush();
        const uint8_t v = value_of(sum);
        const int end = std::min(start, width_);
        if (v != 0 && end > pixel) sink.run(device_y, area_.x0 + pixel, end - pixel, v);
        pixel = start;
      }
      if (span_start < 0) span_start = start;
      const int end = std::min(start + kBlock, int(stride));
      if (antialias_) {
        if (even_odd_) accumulate_block<true, true>(cells, out, start, end, sum);
        else accumulate_block<true, false>(cells, out, start, end, sum);
      } else {
        if (even_odd_) accumulate_block<false, true>(cells, out, start, end, sum);
        else accumulate_block<false, false>(cells, out, start, end, sum);
      }
      pixel = end;
    }
  }
  flush();
  const uint8_t tail = value_of(sum);
  if (tail != 0 && pixel < width_) sink.run(device_y, area_.x0 + pixel, width_ - pixel, tail);
}

}  // namespace vantorel::player::render
