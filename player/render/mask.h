#pragma once
// An 8-bit coverage buffer the size of a canvas. A mask layer is the union of the shapes drawn
// into it (Renderer::fill_mask / stroke_mask); content drawn through it has its coverage
// multiplied by the mask's value (DrawOptions::mask). A mask drawn at High from the start
// also keeps which of each pixel's 16 samples it covers (sample_coverage.h), and High
// content drawn through it counts the samples inside both.

#include <cstdint>
#include <vector>

#include "player/base/expected.h"

namespace vantorel::player::render {

class Mask {
 public:
  // Fails on sizes below 0 or above 16384 a side: a mask is always a canvas' size.
  static Expected<Mask> create(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // 0 is outside, 255 fully inside.
  uint8_t* row(int y) { return values_.data() + static_cast<size_t>(y) * width_; }
  const uint8_t* row(int y) const { return values_.data() + static_cast<size_t>(y) * width_; }
  uint8_t at(int x, int y) const { return row(y)[x]; }
  void clear() {
    values_.assign(values_.size(), 0);
    samples_.clear();
    drawn_ = false;
  }

  // The sample sets, when every shape drawn into the mask since clear() was drawn at High.
  bool has_samples() const { return !samples_.empty(); }
  uint16_t* sample_row(int y) { return samples_.data() + static_cast<size_t>(y) * width_; }
  const uint16_t* sample_row(int y) const {
    return samples_.data() + static_cast<size_t>(y) * width_;
  }
  // For the renderer: a mask about to be drawn into at High keeps samples if nothing was
  // drawn into it yet; one drawn into otherwise loses them (its values alone then hold).
  void begin_drawing(bool with_samples) {
    if (with_samples && !drawn_) samples_.assign(values_.size(), 0);
    if (!with_samples) samples_.clear();
    drawn_ = true;
  }

 private:
  Mask(int width, int height)
      : width_(width), height_(height), values_(static_cast<size_t>(width) * height, 0) {}
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> values_;
  std::vector<uint16_t> samples_;  // empty, or one set a pixel
  bool drawn_ = false;
};

}  // namespace vantorel::player::render
