/*
 * Builds the in-between shape of a morph at one ratio: the start and end fills, lines and edges
 * are paired by index, and each pair is blended value by value. interpolate_morph turns the ratio
 * into one Lerp and passes it to fill, line and edge, which blend through it. Nothing is kept
 * between calls.
 */
#include "player/stage/morph.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::stage {

namespace {

struct Lerp {
  double t;
  float tf;

  int32_t i32(int32_t a, int32_t b) const {
    // The difference is taken in double, so far-apart ends cannot overflow 32 bits. The result
    // rounds to nearest: 10 to 23 at t 0.2 is 12.6, giving 13.
    return static_cast<int32_t>(std::lround(a + (static_cast<double>(b) - a) * t));
  }
  Twips twips(Twips a, Twips b) const { return Twips(i32(a.value, b.value)); }
  // Colour channels interpolate in single precision and truncate, as Flash's output shows
  // (ratio 0.6 from 255 to 0 gives 101, not 102).
  uint8_t u8(uint8_t a, uint8_t b) const {
    float v = static_cast<float>(a) * (1.0f - tf) + static_cast<float>(b) * tf;
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
  }
  swf::Point point(const swf::Point& a, const swf::Point& b) const {
    return {twips(a.x, b.x), twips(a.y, b.y)};
  }
  swf::Rgba color(const swf::Rgba& a, const swf::Rgba& b) const {
    return {u8(a.r, b.r), u8(a.g, b.g), u8(a.b, b.b), u8(a.a, b.a)};
  }
  swf::Matrix matrix(const swf::Matrix& a, const swf::Matrix& b) const {
    swf::Matrix m;
    m.a = Fixed16(i32(a.a.raw, b.a.raw));
    m.b = Fixed16(i32(a.b.raw, b.b.raw));
    m.c = Fixed16(i32(a.c.raw, b.c.raw));
    m.d = Fixed16(i32(a.d.raw, b.d.raw));
    m.tx = twips(a.tx, b.tx);
    m.ty = twips(a.ty, b.ty);
    return m;
  }
};

// A straight edge keeps its control point on its end; interpolating that against a curve
// would bend the start of the line, so it stands at the middle instead.
swf::Point control_of(const swf::Edge& e) {
  if (e.curved) return e.control;
  // Halving before adding keeps the sum of two large coordinates within 32 bits; two odd ones lose
  // a twip (3 and 5 give 3).
  return {Twips((e.from.x.value / 2) + (e.to.x.value / 2)),
          Twips((e.from.y.value / 2) + (e.to.y.value / 2))};
}

swf::Edge edge(const Lerp& l, const swf::Edge& a, const swf::Edge& b) {
  swf::Edge e = a;
  e.from = l.point(a.from, b.from);
  e.to = l.point(a.to, b.to);
  // One curved side is enough to make the result a curve; two straight ones stay straight, with
  // the control on the end.
  e.curved = a.curved || b.curved;
  e.control = e.curved ? l.point(control_of(a), control_of(b)) : e.to;
  return e;
}

swf::FillStyle fill(const Lerp& l, const swf::FillStyle& a, const swf::FillStyle& b) {
  swf::FillStyle f = a;
  f.color = l.color(a.color, b.color);
  f.matrix = l.matrix(a.matrix, b.matrix);
  // Stops past the shorter list keep the start's values, since f began as a copy of a.
  size_t n = std::min(a.gradient.stops.size(), b.gradient.stops.size());
  for (size_t i = 0; i < n; ++i) {
    f.gradient.stops[i].ratio = l.u8(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio);
    f.gradient.stops[i].color = l.color(a.gradient.stops[i].color, b.gradient.stops[i].color);
  }
  f.gradient.focal_point =
      Fixed8(static_cast<int16_t>(l.i32(a.gradient.focal_point.raw, b.gradient.focal_point.raw)));
  return f;
}

swf::LineStyle line(const Lerp& l, const swf::LineStyle& a, const swf::LineStyle& b) {
  swf::LineStyle s = a;
  s.width = static_cast<uint16_t>(std::clamp(l.i32(a.width, b.width), 0, 65535));
  s.color = l.color(a.color, b.color);
  // Unless both sides have a fill, the start's stays as copied, present or not.
  if (a.fill && b.fill) s.fill = fill(l, *a.fill, *b.fill);
  return s;
}

}  // namespace

swf::Shape interpolate_morph(const swf::DefineMorphShape& morph, uint16_t ratio) {
  // Ratio 0 gives the start, 65535 the end, and 13107 gives t 0.2.
  Lerp l{ratio / 65535.0, static_cast<float>(ratio / 65535.0)};
  swf::Shape s;
  size_t fills = std::min(morph.start_fills.size(), morph.end_fills.size());
  for (size_t i = 0; i < fills; ++i) s.fills.push_back(fill(l, morph.start_fills[i], morph.end_fills[i]));
  size_t lines = std::min(morph.start_lines.size(), morph.end_lines.size());
  for (size_t i = 0; i < lines; ++i) s.lines.push_back(line(l, morph.start_lines[i], morph.end_lines[i]));
  // Edges without a partner are dropped, as are fills and lines above.
  size_t edges = std::min(morph.start_edges.size(), morph.end_edges.size());
  for (size_t i = 0; i < edges; ++i) s.edges.push_back(edge(l, morph.start_edges[i], morph.end_edges[i]));
  swf::ShapeLayer all;
  // The single layer ends at the final counts, so it is filled in only after the loops.
  all.fills_end = static_cast<uint32_t>(s.fills.size());
  all.lines_end = static_cast<uint32_t>(s.lines.size());
  all.edges_end = static_cast<uint32_t>(s.edges.size());
  s.layers.push_back(all);
  return s;
}

}  // namespace vantorel::player::stage
