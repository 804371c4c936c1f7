#pragma once
// Builds a swf::Shape by drawing: styles, then moves, lines and curves in twips, the way the
// reader would have resolved them from shape records.

#include <cstdint>

#include "player/swf/shape.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

class ShapeBuilder {
 public:
  ShapeBuilder();

  // Styles of the current layer; the returned index is the whole-shape index edges use.
  uint32_t add_fill(const swf::FillStyle& f);
  uint32_t add_line(const swf::LineStyle& l);
  // Starts a layer drawn above the previous ones, with styles of its own.
  void new_layer();

  // Styles for the edges drawn next (swf::kNoStyle for none).
  void fill0(uint32_t i) { fill0_ = i; }
  void fill1(uint32_t i) { fill1_ = i; }
  void line(uint32_t i) { line_ = i; }

  void move_to(int32_t x, int32_t y) { pen_ = {Twips(x), Twips(y)}; }
  void line_to(int32_t x, int32_t y);
  void curve_to(int32_t cx, int32_t cy, int32_t x, int32_t y);

  // A closed axis-aligned rectangle from the pen's styles, drawn clockwise on screen (y down)
  // so fill1 (the right side) is its inside.
  void rect(int32_t x, int32_t y, int32_t w, int32_t h);
  // A closed ellipse of eight quadratic curves, clockwise on screen like rect().
  void ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry);

  const swf::Shape& shape();
  // The edges' extent, widened by half the widest line.
  swf::Rect bounds() const;

 private:
  using Twips = player::Twips;
  void close_layer();

  swf::Shape shape_;
  swf::Point pen_;
  uint32_t fill0_ = swf::kNoStyle, fill1_ = swf::kNoStyle, line_ = swf::kNoStyle;
};

}  // namespace vantorel::swfwriter
