#pragma once
// Composites the fill styles of one shape together, so that two styles sharing an edge leave
// no seam. Drawn one after the other, each through its own anti-aliased coverage, a pixel
// split half and half between two styles would show a quarter of the backdrop through; here
// the styles of a shape build up one picture per pixel first, and only that goes over the
// canvas.
//
// Per pixel the state is the fraction already covered by earlier styles and the colour on it.
// A style's coverage is taken to overlap the covered part as little as it can (the rest lands
// on bare backdrop): exact where styles partition a pixel, where one lies inside another, and
// for a single style; a style over a covered part composites over what is there, so
// translucent styles stack as they do when drawn in order.

#include <cstdint>
#include <vector>

#include "player/render/canvas.h"
#include "player/render/geometry.h"

namespace vantorel::player::render {

class Layers {
 public:
  // Starts a shape over area (inside the canvas), whose pixels are the backdrop.
  void begin(const Canvas& canvas, IntRect area);
  // Adds one style's coverage (0..255) for pixels x.. of row y, with one premultiplied colour
  // per pixel or one for all. Styles come in drawing order.
  void add(int y, int x, int length, const uint8_t* coverage, const uint32_t* colors);
  void add(int y, int x, int length, const uint8_t* coverage, uint32_t color);
  // Writes the shape into the canvas.
  void resolve();

 private:
  struct Pixel {
    float covered;     // 0..1
    float c[4];        // a, r, g, b of what covers it, premultiplied, 0..255
  };
  Pixel* at(int y, int x) { return &pixels_[size_t(y - area_.y0) * size_t(width_) + size_t(x - area_.x0)]; }
  void touch(int y, int x0, int x1);
  void add_pixel(Pixel& p, float coverage, uint32_t color, uint32_t backdrop);

  Canvas canvas_;
  IntRect area_;
  int width_ = 0;
  std::vector<Pixel> pixels_;
  std::vector<int> row_min_, row_max_;
};

}  // namespace vantorel::player::render
