#pragma once
// Which of a pixel's 16 samples (the 4 x 4 grid of Sampling::Grid) a region covers, as a set
// of bits: bit 4 * row + column. Drawing through a mask at High combines the samples of the
// mask and of what it clips (a pixel counts the samples inside both), as Flash does; products
// of two per-pixel coverages would darken every pixel both edges pass, and leave a seam where
// a shape ends exactly on its mask's edge.
//
// The crossings are those of Coverage's grid: the same samples, so the number of bits set is
// the count Sampling::Grid turns into coverage.

#include <cstdint>
#include <utility>
#include <vector>

#include "player/render/geometry.h"
#include "player/render/line_list.h"
#include "player/render/shape.h"

namespace vantorel::player::render {

// Receives sample sets row by row: samples(y, x, length, bits) with bits[0..length).
template <typename T>
concept SampleSink = requires(T sink, const uint16_t* bits) { sink.samples(0, 0, 0, bits); };

// The coverage (0..255) of a pixel with `count` of its 16 samples inside, as Sampling::Grid
// gives it.
inline uint8_t sample_coverage(int count) { return uint8_t((count * 255 * 2 + 16) / 32); }

class SampleCoverage {
 public:
  static constexpr int kGrid = 4;

  void begin(IntRect area, FillRule rule);
  void add(const Line& line);
  void add(const LineList& list) {
    for (const Line& l : list.lines()) add(l);
  }

  // Hands every row's sample sets to the sink and leaves nothing for the next begin().
  template <SampleSink Sink>
  void sweep(Sink& sink) {
    for (int y = 0; y < height_; ++y) {
      if (!row_bits(y)) continue;
      sink.samples(area_.y0 + y, area_.x0 + lo_, hi_ - lo_, bits_.data() + lo_);
    }
  }

 private:
  struct Crossing {
    int sample;   // the first sample of the row right of the crossing, 0..4 * width
    int winding;  // +1 or -1
  };
  void add_clipped(double x0, double y0, double x1, double y1);
  // Fills bits_ for pixel row y; false when no sample of it is inside. Sets lo_/hi_ to the
  // pixels that may have bits.
  bool row_bits(int y);

  IntRect area_;
  int width_ = 0, height_ = 0;
  bool even_odd_ = false;
  // Per sample row (kGrid a pixel row), its crossings in the order they came.
  std::vector<std::vector<Crossing>> rows_;
  std::vector<uint16_t> bits_;
  int lo_ = 0, hi_ = 0;
};

}  // namespace vantorel::player::render
