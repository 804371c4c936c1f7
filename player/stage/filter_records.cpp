#include "player/stage/filter_records.h"

#include <algorithm>
#include <iterator>
#include <variant>

namespace vantorel::player::stage {

namespace {

namespace rf = render::filters;

double pixels(Fixed16 v) { return v.raw / 65536.0; }

rf::Rgba8 rgba(swf::Rgba c) { return {c.r, c.g, c.b, c.a}; }

rf::GradientStops stops_of(const swf::GradientFilter& g) {
  rf::GradientStops s;
  for (const swf::Rgba& c : g.colors) s.colors.push_back(rgba(c));
  s.ratios = g.ratios;
  return s;
}

// Glows, drop shadows, bevels and gradient filters name the fields they share alike; a glow
// has no angle or distance.
template <typename Record, typename Out>
void common_fields(const Record& r, Out& out) {
  out.blur = {pixels(r.blur_x), pixels(r.blur_y), r.flags.passes};
  out.strength = static_cast<float>(r.strength.raw) / 256.0f;
  out.knockout = r.flags.knockout;
  out.hide_image = !r.flags.composite_source;
  if constexpr (requires { r.angle; }) {
    out.angle = pixels(r.angle);
    out.distance = pixels(r.distance);
  }
}

template <typename Record>
rf::ShadowFilter shadow_of(const Record& r, swf::Rgba color) {
  rf::ShadowFilter s;
  s.color = rgba(color);
  common_fields(r, s);
  s.inner = r.flags.inner;
  return s;
}

// Flash draws the colour a bevel stores first on the side away from the angle, and the
// second on the side the angle points to (the corpus shows it; the SWF documents name them
// the other way round).
template <typename Record>
rf::BevelFilter bevel_of(const Record& r, swf::Rgba first, swf::Rgba second) {
  rf::BevelFilter b;
  b.highlight = rgba(first);
  b.shadow = rgba(second);
  common_fields(r, b);
  b.kind = r.flags.on_top ? rf::BevelKind::Full : r.flags.inner ? rf::BevelKind::Inner : rf::BevelKind::Outer;
  return b;
}

rf::Filter convert(const swf::BlurFilter& b) {
  return rf::BlurFilter{pixels(b.blur_x), pixels(b.blur_y), b.passes};
}
rf::Filter convert(const swf::DropShadowFilter& d) { return shadow_of(d, d.color); }
rf::Filter convert(const swf::GlowFilter& g) { return shadow_of(g, g.color); }
rf::Filter convert(const swf::BevelFilter& b) { return bevel_of(b, b.shadow_color, b.highlight_color); }

// A gradient glow is a shadow, a gradient bevel a bevel, coloured level by level from the ramp.
rf::Filter convert(const swf::GradientFilter& g) {
  if (g.bevel) {
    rf::BevelFilter b = bevel_of(g, {}, {});
    b.gradient = stops_of(g);
    return b;
  }
  rf::ShadowFilter s = shadow_of(g, {});
  s.gradient = stops_of(g);
  return s;
}

rf::Filter convert(const swf::ColorMatrixFilter& c) {
  rf::ColorMatrixFilter f;
  std::copy(std::begin(c.matrix), std::end(c.matrix), f.matrix);
  return f;
}

rf::Filter convert(const swf::ConvolutionFilter& c) {
  rf::ConvolutionFilter f;
  f.matrix_x = c.matrix_x;
  f.matrix_y = c.matrix_y;
  f.divisor = c.divisor;
  f.bias = c.bias;
  f.matrix = c.matrix;
  f.default_color = rgba(c.default_color);
  f.clamp = c.clamp;
  f.preserve_alpha = c.preserve_alpha;
  return f;
}

}  // namespace

std::vector<render::filters::Filter> render_filters(std::span<const swf::Filter> records) {
  std::vector<render::filters::Filter> out;
  out.reserve(records.size());
  for (const swf::Filter& r : records)
    out.push_back(std::visit([](const auto& record) { return convert(record); }, r));
  return out;
}

}  // namespace vantorel::player::stage
