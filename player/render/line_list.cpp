#include "player/render/line_list.h"

#include <algorithm>
#include <cmath>

#include "player/render/flatten.h"

namespace vantorel::player::render {

namespace {

// Far enough outside any canvas, small enough for int.
constexpr float kCoordinateLimit = 1 << 24;

int clamp_coordinate(double v) {
  return int(std::clamp(v, double(-kCoordinateLimit), double(kCoordinateLimit)));
}

// Flattens one edge into points (device space), first point included; a curve is its chord
// once the budget is spent.
void flatten_edge(const Edge& e, const Affine& m, Flattening flattening, std::vector<Point>& points,
                  size_t& budget) {
  points.clear();
  points.push_back(m.apply(e.from));
  if (e.curve && budget > 0) {
    flatten_quad(points.front(), m.apply(e.control), m.apply(e.to), flattening, points);
  } else {
    points.push_back(m.apply(e.to));
  }
  budget -= std::min(budget, points.size() - 1);
}

}  // namespace

void LineList::clear() { lines_.clear(); }

void LineList::add(Point a, Point b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return;
  if (a.y == b.y) return;
  if (lines_.empty()) {
    min_x_ = max_x_ = a.x;
    min_y_ = max_y_ = a.y;
  }
  min_x_ = std::min({min_x_, a.x, b.x});
  max_x_ = std::max({max_x_, a.x, b.x});
  min_y_ = std::min({min_y_, a.y, b.y});
  max_y_ = std::max({max_y_, a.y, b.y});
  lines_.push_back({a.x, a.y, b.x, b.y});
}

void LineList::add_polyline(std::span<const Point> points, bool reversed) {
  if (points.size() < 2) return;
  if (reversed) {
    for (size_t i = points.size() - 1; i > 0; --i) add(points[i], points[i - 1]);
  } else {
    for (size_t i = 1; i < points.size(); ++i) add(points[i - 1], points[i]);
  }
}

void LineList::add_polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  add_polyline(points, false);
  add(points.back(), points.front());
}

IntRect LineList::bounds() const {
  if (lines_.empty()) return {};
  return {clamp_coordinate(std::floor(min_x_)), clamp_coordinate(std::floor(min_y_)),
          clamp_coordinate(std::ceil(max_x_)) + 1, clamp_coordinate(std::ceil(max_y_)) + 1};
}

void gather_fill_lines(std::span<const Edge> edges, const Affine& transform, Flattening flattening,
                       std::span<LineList> lists) {
  std::vector<Point> points;
  size_t budget = kCurveSegmentBudget;
  for (const Edge& e : edges) {
    const size_t f0 = e.fill0 <= lists.size() ? e.fill0 : 0;
    const size_t f1 = e.fill1 <= lists.size() ? e.fill1 : 0;
    if (f0 == f1) continue;
    flatten_edge(e, transform, flattening, points, budget);
    if (f1 != 0) lists[f1 - 1].add_polyline(points, false);
    if (f0 != 0) lists[f0 - 1].add_polyline(points, true);
  }
}

void gather_union_lines(std::span<const Edge> edges, const Affine& transform, Flattening flattening,
                        LineList& list) {
  // SWF shapes partition the plane among their styles: an edge with a fill on both sides lies
  // inside the union, and one with a fill on one side bounds it, with that side inside.
  std::vector<Point> points;
  size_t budget = kCurveSegmentBudget;
  for (const Edge& e : edges) {
    const bool left = e.fill0 != 0;
    const bool right = e.fill1 != 0;
    if (left == right) continue;
    flatten_edge(e, transform, flattening, points, budget);
    list.add_polyline(points, left);
  }
}

}  // namespace vantorel::player::render
