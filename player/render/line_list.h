#pragma once
// Directed line segments in device space, the input of scan conversion. The direction of each
// segment is its winding: the region it bounds lies on its right (y pointing down), and what
// counts is only that all segments of one region agree.

#include <span>
#include <vector>

#include "player/render/flatten.h"
#include "player/render/geometry.h"
#include "player/render/shape.h"

namespace vantorel::player::render {

struct Line {
  float x0, y0, x1, y1;
};

class LineList {
 public:
  void clear();
  // Drops segments with a non-finite coordinate and horizontal ones (they add no winding).
  void add(Point a, Point b);
  // Adds a polyline's segments, forward or backward.
  void add_polyline(std::span<const Point> points, bool reversed);
  // Adds the segments of a closed polygon, including the one back to its first point.
  void add_polygon(std::span<const Point> points);

  bool empty() const { return lines_.empty(); }
  const std::vector<Line>& lines() const { return lines_; }
  // The pixels the segments can touch (their bounding box, rounded outward), clamped to a
  // range that integer maths can hold; empty when there are no segments.
  IntRect bounds() const;

 private:
  std::vector<Line> lines_;
  float min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
};

// Past this many segments in one call, curves are drawn as their chords: a movie with a huge
// number of curves gets a coarser picture rather than unbounded memory.
inline constexpr size_t kCurveSegmentBudget = size_t(1) << 21;

// Transforms a shape's edges and sorts their flattened segments into one list per fill style
// (lists[n - 1] for style n; lists must already have one entry per style). An edge with the
// same style on both sides adds nothing; styles beyond lists.size() are ignored.
void gather_fill_lines(std::span<const Edge> edges, const Affine& transform, Flattening flattening,
                       std::span<LineList> lists);

// The same, but every style's segments go into one list: the union of all fills (for masks).
void gather_union_lines(std::span<const Edge> edges, const Affine& transform, Flattening flattening,
                        LineList& list);

}  // namespace vantorel::player::render
