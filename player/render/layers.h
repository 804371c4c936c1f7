#pragma once
// Composites the fill styles of one shape together, so that two styles sharing an edge leave
// no seam. Drawn one after the other, each through its own anti-aliased coverage, a pixel
// split half and half between two styles would show a quarter of the backdrop through; here
// a pixel that styles cover only in part keeps what covers it apart from the canvas until the
// shape is done.
//
// Such a pixel's state is the fraction already covered by earlier styles and the colour on
// it. A style's coverage is taken to overlap the covered part as little as it can (the rest
// lands on bare backdrop): exact where styles partition a pixel, where one lies inside
// another, and for a single style; over a covered part a style composites over what is there,
// so translucent styles stack as they do when drawn in order. A style covering a pixel fully
// is simply composited over it, which is what most pixels of a shape see.

#include <cstdint>
#include <vector>

#include "player/render/canvas.h"
#include "player/render/geometry.h"

namespace vantorel::player::render {

// Four floats in one register (GCC/Clang vector extensions; plain code where there is no SIMD).
typedef float Floats4 __attribute__((vector_size(16)));

class Layers {
 public:
  // Starts a shape over area (inside the canvas).
  void begin(const Canvas& canvas, IntRect area);
  // Adds one style's coverage (0..255) for pixels x.. of row y, with one premultiplied colour
  // per pixel (colors) or one for all (colors null). Styles come in drawing order.
  void add(int y, int x, int length, const uint8_t* coverage, const uint32_t* colors, uint32_t color);
  // The same for one coverage value over the whole stretch.
  void add_run(int y, int x, int length, uint8_t coverage, const uint32_t* colors, uint32_t color);
  // Writes what is still held apart into the canvas.
  void resolve();

 private:
  struct Partial {
    Floats4 c;      // the colour over the covered part, premultiplied, 0..255 of the pixel
    float covered;  // 0..1
  };
  size_t index(int y, int x) const { return size_t(y - area_.y0) * size_t(width_) + size_t(x - area_.x0); }
  // Pixel i (of row y, at target) partly covered by colour s.
  void add_partial(size_t i, int y, uint32_t& target, float coverage, Floats4 s);
  uint32_t resolved(size_t i, uint32_t backdrop) const;

  Canvas canvas_;
  IntRect area_;
  int width_ = 0;
  std::vector<uint8_t> held_;      // per pixel: is it held apart (a Partial in use)?
  std::vector<Partial> partials_;  // valid where held_
  // Pixels as they become held (some more than once), with their rows.
  struct Held {
    uint32_t index;
    int y;
  };
  std::vector<Held> held_list_;
};

}  // namespace vantorel::player::render
