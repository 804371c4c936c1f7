/*
 * Turns drawing calls into a swf::Shape whose edges hold absolute twip positions and whole-shape
 * style indices. Each line or curve starts at the pen, copies the styles selected at that moment
 * and leaves the pen at its end, so moves and style choices must come before the edges they
 * affect. Layers are index ranges into shared fill, line and edge lists. The open layer's edge
 * range is settled only when a new layer starts or shape() is called.
 */
#include "tools/swfwriter/shape_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::swfwriter {

// One layer exists from the start, so layers.back() is valid in the other methods.
ShapeBuilder::ShapeBuilder() { shape_.layers.push_back({}); }

uint32_t ShapeBuilder::add_fill(const swf::FillStyle& f) {
  shape_.fills.push_back(f);
  // Appending widens the open layer's range. With two fills in an earlier layer, the first fill of
  // the next one returns 2, not 0.
  shape_.layers.back().fills_end = static_cast<uint32_t>(shape_.fills.size());
  return shape_.layers.back().fills_end - 1;
}

uint32_t ShapeBuilder::add_line(const swf::LineStyle& l) {
  shape_.lines.push_back(l);
  shape_.layers.back().lines_end = static_cast<uint32_t>(shape_.lines.size());
  return shape_.layers.back().lines_end - 1;
}

void ShapeBuilder::close_layer() { shape_.layers.back().edges_end = static_cast<uint32_t>(shape_.edges.size()); }

void ShapeBuilder::new_layer() {
  close_layer();
  swf::ShapeLayer l;
  l.fills_begin = l.fills_end = static_cast<uint32_t>(shape_.fills.size());
  l.lines_begin = l.lines_end = static_cast<uint32_t>(shape_.lines.size());
  l.edges_begin = l.edges_end = static_cast<uint32_t>(shape_.edges.size());
  shape_.layers.push_back(l);
  // The old selections index the previous layer's styles, so the new layer starts with none.
  fill0_ = fill1_ = line_ = swf::kNoStyle;
}

void ShapeBuilder::line_to(int32_t x, int32_t y) {
  swf::Edge e;
  e.from = pen_;
  // A straight edge keeps its control point on its end, so bounds() can treat both kinds of edge
  // alike.
  e.to = e.control = {Twips(x), Twips(y)};
  e.fill0 = fill0_;
  e.fill1 = fill1_;
  e.line = line_;
  shape_.edges.push_back(e);
  pen_ = e.to;
}

void ShapeBuilder::curve_to(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  swf::Edge e;
  e.from = pen_;
  e.control = {Twips(cx), Twips(cy)};
  e.to = {Twips(x), Twips(y)};
  e.curved = true;
  e.fill0 = fill0_;
  e.fill1 = fill1_;
  e.line = line_;
  shape_.edges.push_back(e);
  pen_ = e.to;
}

void ShapeBuilder::rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  move_to(x, y);
  line_to(x + w, y);
  line_to(x + w, y + h);
  line_to(x, y + h);
  line_to(x, y);
}

void ShapeBuilder::ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
  // Eight curves; the control point of each sits at 1/cos(22.5 deg) of the radius.
  const double k = 1.0 / std::cos(M_PI / 8);
  auto px = [&](double a, double r) { return static_cast<int32_t>(std::lround(cx + r * rx * std::cos(a))); };
  auto py = [&](double a, double r) { return static_cast<int32_t>(std::lround(cy + r * ry * std::sin(a))); };
  move_to(px(0, 1), py(0, 1));
  // With center 0,0 and both radii 1000, the first curve has its control at (1000, 414) and ends
  // at (707, 707). The eighth ends at a full turn, which rounds back to the starting point and
  // closes the outline.
  for (int i = 0; i < 8; ++i) {
    double mid = (i + 0.5) * M_PI / 4, end = (i + 1) * M_PI / 4;
    curve_to(px(mid, k), py(mid, k), px(end, 1), py(end, 1));
  }
}

const swf::Shape& ShapeBuilder::shape() {
  close_layer();
  return shape_;
}

swf::Rect ShapeBuilder::bounds() const {
  if (shape_.edges.empty()) return {};
  int32_t x0 = std::numeric_limits<int32_t>::max(), y0 = x0;
  int32_t x1 = std::numeric_limits<int32_t>::min(), y1 = x1;
  auto grow = [&](swf::Point p) {
    x0 = std::min(x0, p.x.value);
    y0 = std::min(y0, p.y.value);
    x1 = std::max(x1, p.x.value);
    y1 = std::max(y1, p.y.value);
  };
  for (const auto& e : shape_.edges) {
    grow(e.from);
    // A quadratic curve stays within the triangle of its three points, so the box encloses it,
    // though perhaps with some slack.
    grow(e.control);
    grow(e.to);
  }
  int32_t pad = 0;
  // Counts each line style added, whether or not an edge uses it.
  for (const auto& l : shape_.lines) pad = std::max<int32_t>(pad, l.width / 2);
  return {Twips(x0 - pad), Twips(x1 + pad), Twips(y0 - pad), Twips(y1 + pad)};
}

}  // namespace vantorel::swfwriter
