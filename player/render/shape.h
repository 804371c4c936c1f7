#pragma once
// Geometry the renderer takes: two-sided edges for fills (as SWF shapes store them) and paths
// for strokes.

#include <cstdint>
#include <vector>

#include "player/render/geometry.h"

namespace vantorel::player::render {

// Where a style's winding makes its region. SWF shapes fill even-odd, unless DefineShape4
// sets UsesFillWindingRule (nonzero); Flash draws the corpus case simple_shapes/winding_rule
// so. Stroke outlines always fill nonzero.
enum class FillRule { EvenOdd, NonZero };

// A line or quadratic Bezier curve with a fill style on each side: fill0 on the left of the
// direction from -> to, fill1 on the right (SWF's FillStyle0 / FillStyle1, y pointing down).
// Style n (1-based) is paints[n - 1] of the fill call; 0 means no fill on that side. Each
// edge adds winding to the style on each side, and a style's region is where its winding
// passes the fill rule, so edges may come in any order and closed paths are never
// re-assembled.
struct Edge {
  Point from;
  Point control;  // only for curves
  Point to;
  bool curve = false;
  uint16_t fill0 = 0;
  uint16_t fill1 = 0;

  static Edge line(Point from, Point to, uint16_t fill0, uint16_t fill1) {
    return {from, {}, to, false, fill0, fill1};
  }
  static Edge quad(Point from, Point control, Point to, uint16_t fill0, uint16_t fill1) {
    return {from, control, to, true, fill0, fill1};
  }
};

// A sequence of subpaths for stroking. Each subpath starts with move_to; close() joins its end
// to its start (a closed subpath has joins all round and no caps).
class Path {
 public:
  struct Segment {
    Point control;  // only for curves
    Point to;
    bool curve = false;
  };
  struct Subpath {
    Point start;
    std::vector<Segment> segments;
    bool closed = false;
  };

  void move_to(Point p) { subpaths_.push_back({p, {}, false}); }
  void line_to(Point p) { current().segments.push_back({{}, p, false}); }
  void quad_to(Point control, Point p) { current().segments.push_back({control, p, true}); }
  void close() {
    if (!subpaths_.empty()) subpaths_.back().closed = true;
  }

  const std::vector<Subpath>& subpaths() const { return subpaths_; }
  bool empty() const { return subpaths_.empty(); }

 private:
  // A segment with no move_to before it starts at the origin.
  Subpath& current() {
    if (subpaths_.empty()) subpaths_.push_back({});
    return subpaths_.back();
  }
  std::vector<Subpath> subpaths_;
};

enum class Cap { Round, None, Square };
enum class Join { Round, Bevel, Miter };

struct StrokeStyle {
  // Full width in the path's units. A width that ends up under one device pixel is drawn one
  // pixel wide (Flash's hairline, which is what width 0 gives).
  float width = 1;
  Cap start_cap = Cap::Round;
  Cap end_cap = Cap::Round;
  Join join = Join::Round;
  // A miter reaching further than miter_limit * width from the corner is cut off square at
  // that distance (not turned into a bevel), as Flash documents its miter limit: a factor of
  // the line's thickness. Values under 1 count as 1.
  float miter_limit = 3;
  // The pen, round in the path's own space, stretched by these along its x and y axes before
  // the transform: a line that ignores its shape's scale on an axis undoes that scale here.
  float pen_x = 1;
  float pen_y = 1;
};

}  // namespace vantorel::player::render
