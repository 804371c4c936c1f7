#pragma once
// An 8-bit coverage buffer the size of a canvas. A mask layer is the union of the shapes drawn
// into it (Renderer::fill_mask / stroke_mask); content drawn through it has its coverage
// multiplied by the mask's value (DrawOptions::mask).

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
  void clear() { values_.assign(values_.size(), 0); }

 private:
  Mask(int width, int height)
      : width_(width), height_(height), values_(static_cast<size_t>(width) * height, 0) {}
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> values_;
};

}  // namespace vantorel::player::render
