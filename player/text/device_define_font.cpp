/*
 * Rescales a device font's metrics, outlines and kerning from its own em to DefineFont3's 20480
 * units, rounding and clamping each number to its field. Glyphs go first, because the codes they
 * leave in a set decide which kerning pairs are kept.
 */
#include "player/text/device_define_font.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace vantorel::player::text {

namespace {

// Far beyond any glyph, well inside int32 and the rasterizer's reach.
constexpr float kMaxCoordinate = 1 << 22;

Twips units(float v, float scale) {
  return Twips(int32_t(std::lround(std::clamp(v * scale, -kMaxCoordinate, kMaxCoordinate))));
}

template <typename T>
T clamp_to(float v) {
  // Saturates instead of wrapping: for uint16_t, 70000 becomes 65535 and -3 becomes 0.
  return T(std::lround(std::clamp<float>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max())));
}

swf::Shape glyph_shape(const DeviceGlyph& glyph, float scale) {
  swf::Shape s;
  s.fills.push_back(swf::FillStyle::solid({0, 0, 0, 255}));
  for (const Contour& c : glyph.contours) {
    swf::Point from{units(c.start.x, scale), units(c.start.y, scale)};
    for (const OutlineSegment& seg : c.segments) {
      swf::Edge e;
      e.from = from;
      e.to = {units(seg.to.x, scale), units(seg.to.y, scale)};
      // A straight edge repeats its end as control, so the test below drops a zero-length line but
      // keeps a curve that loops back to its start.
      e.control = seg.curved ? swf::Point{units(seg.control.x, scale), units(seg.control.y, scale)} : e.to;
      e.curved = seg.curved;
      e.fill0 = 0;
      from = e.to;
      if (e.from == e.to && e.control == e.to) continue;
      s.edges.push_back(e);
    }
  }
  swf::ShapeLayer layer;
  layer.fills_end = 1;
  layer.edges_end = uint32_t(s.edges.size());
  s.layers.push_back(layer);
  return s;
}

}  // namespace

swf::DefineFont device_define_font(const DeviceFont& font, uint16_t id) {
  swf::DefineFont f;
  f.version = 3;
  f.id = id;
  f.wide_codes = true;
  f.has_layout = true;
  // An em of 2048 gives 10, so an advance of 1139 becomes 11390; a zero em gives 0 rather than a
  // division by zero.
  const float scale = font.units_per_em > 0 ? kDefineFont3Em / font.units_per_em : 0;
  f.ascent = clamp_to<uint16_t>(font.ascent * scale);
  f.descent = clamp_to<uint16_t>(font.descent * scale);
  std::unordered_set<uint32_t> codes;
  for (const DeviceGlyph& g : font.glyphs) {
    // The first glyph of a repeated code wins; codes past 0xffff never enter the set.
    if (g.code > 0xffff || !codes.insert(g.code).second) continue;
    swf::Glyph out;
    out.code = uint16_t(g.code);
    out.advance = clamp_to<uint16_t>(g.advance * scale);
    out.shape = glyph_shape(g, scale);
    f.glyphs.push_back(std::move(out));
  }
  for (const DeviceKerning& k : font.kerning) {
    // Both codes being in the set also makes the 16-bit casts below lossless.
    if (!codes.count(k.left) || !codes.count(k.right)) continue;
    f.kerning.push_back({uint16_t(k.left), uint16_t(k.right), clamp_to<int16_t>(k.adjustment * scale)});
  }
  return f;
}

}  // namespace vantorel::player::text
