#pragma once
// Which of a pixel's 16 samples (the 4 x 4 grid of Sampling::Grid) a region covers, as a set
// of bits: bit 4 * row + column. Drawing through a mask at High combines the samples of the
// mask and of what it clips (a pixel counts the samples inside both), as Flash does; products
// of two per-pixel coverages would darken every pixel both edges pass, and leave a seam where
// a shape ends exactly on its mask's edge.
//
// The crossings are those of Coverage's grid: the same samples, so the number of bits set is
// the count Sampling::Grid turns into coverage.

#include <algorithm>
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

  // Hands every row's sample sets to the sink and leaves nothing for the next begin(). Rows
  // go in bands, so the memory is a band's worth of samples whatever the area or the number
  // of segments.
  template <SampleSink Sink>
  void sweep(Sink& sink) {
    for (int band = 0; band < height_; band += kBandRows) {
      const int rows = std::min(kBandRows, height_ - band);
      fill_band(band, rows);
      for (int y = 0; y < rows; ++y) {
        if (!row_bits(band, y)) continue;
        sink.samples(area_.y0 + band + y, area_.x0 + lo_, hi_ - lo_, bits_.data() + lo_);
      }
    }
    segments_.clear();
  }

 private:
  static constexpr int kBandRows = 16;
  // A segment clipped to the area, in float as the grid computes its crossings.
  struct Segment {
    float x0, y0, dxdy;
    int first, end;  // the sample rows it crosses, [first, end)
    int winding;     // +1 downwards, -1 upwards
  };
  void add_clipped(double x0, double y0, double x1, double y1);
  // Adds the crossings of the band of pixel rows [band, band + rows) to the deltas.
  void fill_band(int band, int rows);
  // Fills bits_ for pixel row y of the band; false when no sample of it is inside. Sets
  // lo_/hi_ to the pixels that may have bits.
  bool row_bits(int band, int y);
  void set_run(int s0, int s1, int shift);

  IntRect area_;
  int width_ = 0, height_ = 0;
  bool even_odd_ = false;
  std::vector<Segment> segments_;
  // Per sample row of the band, the change of winding at each sample (kGrid * width_ + 1).
  std::vector<int32_t> deltas_;
  // Which samples of the band have a delta, once each: marked_ flags them, touched_ lists
  // them per sample row (so the sweep visits crossings, not every sample).
  std::vector<uint8_t> marked_;
  std::vector<std::vector<int>> touched_;
  // Per sample row of the band, the first and last sample a crossing touched.
  std::vector<int> first_sample_, last_sample_;
  std::vector<uint16_t> bits_;
  int lo_ = 0, hi_ = 0;
  bool any_run_ = false;
};

}  // namespace vantorel::player::render
