/*
 * Splits a SWF shape into layers of fill edges and stroke paths, keeping its styles beside them.
 * build_geometry measures the whole shape, then runs build_layer on each layer, or once over
 * everything when the shape lists none. build_layer clamps the layer's ranges to the arrays before
 * anything is indexed, and the edge and stroke steps after it depend on that.
 */
#include "player/stage/shape_geometry.h"

#include <algorithm>

namespace vantorel::player::stage {

namespace {

// The renderer numbers styles with 16 bits; a layer with more fills keeps the first ones.
constexpr uint32_t kMaxLayerFills = 65535;

render::Point point(const swf::Point& p) {
  return {static_cast<float>(p.x.value), static_cast<float>(p.y.value)};
}

bool same(const swf::Point& a, const swf::Point& b) { return a == b; }

// Gives a layer-local number from 1, with 0 for no fill. If fills_begin is 4 and fill_count 3,
// index 5 becomes 2 and index 7 becomes 0. The cap on fill_count keeps local + 1 within 16 bits.
uint16_t local_fill(uint32_t index, const LayerGeometry& layer) {
  if (index == swf::kNoStyle || index < layer.fills_begin) return 0;
  uint32_t local = index - layer.fills_begin;
  if (local >= layer.fill_count) return 0;
  return static_cast<uint16_t>(local + 1);
}

void grow_box(std::array<float, 4>& b, const swf::Point& p) {
  float x = float(p.x.value), y = float(p.y.value);
  b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
}

void add_fill_edge(const swf::Edge& e, LayerGeometry& layer) {
  uint16_t f0 = local_fill(e.fill0, layer);
  uint16_t f1 = local_fill(e.fill1, layer);
  if (f0 == f1) return;  // the same style on both sides adds nothing
  // The numbers differ here, so at most one is 0 and no box is grown twice for the same edge.
  for (uint16_t f : {f0, f1}) {
    if (f == 0) continue;
    auto& b = layer.style_boxes[f - 1];
    grow_box(b, e.from);
    grow_box(b, e.to);
    // A quadratic curve stays inside the triangle of its three points, so including the control
    // point makes the box hold the curve, though it may be larger.
    if (e.curved) grow_box(b, e.control);
  }
  if (e.curved) {
    layer.fill_edges.push_back(render::Edge::quad(point(e.from), point(e.control), point(e.to), f0, f1));
  } else {
    layer.fill_edges.push_back(render::Edge::line(point(e.from), point(e.to), f0, f1));
  }
}

// Joins the edges of one line style into subpaths: an edge starting where the previous one
// ended continues it; a subpath ending at its own start is closed (joined all round) unless
// the style asks for open ends.
render::Path stroke_path(const std::vector<const swf::Edge*>& edges, bool no_close) {
  render::Path path;
  swf::Point start, last;
  bool open = false;
  auto finish = [&] {
    if (open && !no_close && same(last, start)) path.close();
  };
  for (const swf::Edge* e : edges) {
    // Closing is judged only when a run breaks or the edges end. A-B, B-C, C-A closes, but if A-D
    // follows directly it continues the same subpath, which then ends at D and stays open.
    if (!open || !same(e->from, last)) {
      finish();
      path.move_to(point(e->from));
      start = e->from;
      open = true;
    }
    if (e->curved) {
      path.quad_to(point(e->control), point(e->to));
    } else {
      path.line_to(point(e->to));
    }
    last = e->to;
  }
  // The last subpath has no following edge to finish it; with no edges at all this does nothing.
  finish();
  return path;
}

LayerGeometry build_layer(const swf::Shape& shape, const swf::ShapeLayer& l) {
  LayerGeometry layer;
  // The end is clamped to the array first and the start to that end, so the unsigned subtraction
  // cannot wrap. With 3 fills, a layer claiming 5 to 9 becomes 3 to 3 and has none.
  uint32_t fills_end = std::min<uint32_t>(l.fills_end, static_cast<uint32_t>(shape.fills.size()));
  layer.fills_begin = std::min(l.fills_begin, fills_end);
  layer.fill_count = std::min(fills_end - layer.fills_begin, kMaxLayerFills);
  // Boxes start inside out so the first point sets all four sides; a style no edge uses stays
  // empty.
  layer.style_boxes.assign(layer.fill_count, {1e30f, 1e30f, -1e30f, -1e30f});
  uint32_t lines_end = std::min<uint32_t>(l.lines_end, static_cast<uint32_t>(shape.lines.size()));
  uint32_t lines_begin = std::min(l.lines_begin, lines_end);
  uint32_t edges_end = std::min<uint32_t>(l.edges_end, static_cast<uint32_t>(shape.edges.size()));
  uint32_t edges_begin = std::min(l.edges_begin, edges_end);

  // Buckets edges by line style, keeping their order within each, because stroke_path joins only
  // neighbours. The pointers refer to shape.edges and are used only during this call.
  std::vector<std::vector<const swf::Edge*>> by_line(lines_end - lines_begin);
  for (uint32_t i = edges_begin; i < edges_end; ++i) {
    const swf::Edge& e = shape.edges[i];
    add_fill_edge(e, layer);
    if (e.line != swf::kNoStyle && e.line >= lines_begin && e.line < lines_end)
      by_line[e.line - lines_begin].push_back(&e);
  }
  for (uint32_t k = 0; k < by_line.size(); ++k) {
    if (by_line[k].empty()) continue;
    // Strokes keep the shape-wide line index, unlike fills, which are renumbered per layer.
    uint32_t line = lines_begin + k;
    layer.strokes.push_back({line, stroke_path(by_line[k], shape.lines[line].no_close)});
  }
  return layer;
}

}  // namespace

static void measure(const swf::Shape& shape, ShapeGeometry& g) {
  auto grow = [&](const swf::Point& p) {
    float x = float(p.x.value), y = float(p.y.value);
    // The first point sets the box; growing from the default zeros would wrongly take in the
    // origin.
    if (g.empty) {
      g.x0 = g.x1 = x;
      g.y0 = g.y1 = y;
      g.empty = false;
      return;
    }
    g.x0 = std::min(g.x0, x);
    g.x1 = std::max(g.x1, x);
    g.y0 = std::min(g.y0, y);
    g.y1 = std::max(g.y1, y);
  };
  for (const swf::Edge& e : shape.edges) {
    grow(e.from);
    grow(e.to);
    if (e.curved) grow(e.control);
  }
  for (const swf::LineStyle& l : shape.lines) g.half_line = std::max(g.half_line, l.width / 2.0f);
}

// The winding rule and script bitmaps are left at their defaults, even-odd and empty, so a caller
// that needs others must set them on the result.
ShapeGeometry build_geometry(const swf::Shape& shape) {
  ShapeGeometry g;
  g.fills = shape.fills;
  g.lines = shape.lines;
  measure(shape, g);
  if (shape.layers.empty()) {
    swf::ShapeLayer all;
    all.fills_end = static_cast<uint32_t>(shape.fills.size());
    all.lines_end = static_cast<uint32_t>(shape.lines.size());
    all.edges_end = static_cast<uint32_t>(shape.edges.size());
    g.layers.push_back(build_layer(shape, all));
    return g;
  }
  for (const swf::ShapeLayer& l : shape.layers) g.layers.push_back(build_layer(shape, l));
  return g;
}

}  // namespace vantorel::player::stage
