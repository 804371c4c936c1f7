#include "player/render/filters/filter_list.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "player/render/filters/bevel.h"
#include "player/render/filters/box_blur.h"
#include "player/render/filters/color_matrix.h"
#include "player/render/filters/convolution.h"
#include "player/render/filters/gradient_table.h"

namespace vantorel::player::render::filters {

namespace {

double pixels(Fixed16 v) { return v.raw / 65536.0; }

BlurSize blur_of(Fixed16 x, Fixed16 y, int passes, float scale) {
  return blur_size(pixels(x), pixels(y), passes, scale);
}

// Offsets beyond this many device pixels are clamped: the reach must stay bounded.
constexpr double kMaxDistance = 4096;

int offset(double v) { return static_cast<int>(std::lround(std::clamp(v, -kMaxDistance, kMaxDistance))); }

Shadow shadow_of(swf::Rgba color, Fixed16 bx, Fixed16 by, double angle, double distance,
                 Fixed8 strength, const swf::FilterFlags& f, float scale) {
  Shadow s;
  s.r = color.r, s.g = color.g, s.b = color.b, s.a = color.a;
  s.blur = blur_of(bx, by, f.passes, scale);
  s.strength = static_cast<float>(strength.raw) / 256.0f;
  if (std::isfinite(angle) && std::isfinite(distance)) {
    s.dx = offset(std::cos(angle) * distance * scale);
    s.dy = offset(std::sin(angle) * distance * scale);
  }
  s.inner = f.inner;
  s.knockout = f.knockout;
  s.hide_image = !f.composite_source;
  return s;
}

// Flash draws the colour a bevel stores first on the side away from the angle, and the
// second on the side the angle points to (the corpus shows it; the SWF documents name them
// the other way round).
Bevel bevel_of(const swf::BevelFilter& f, float scale) {
  Bevel b;
  auto rgba = [](swf::Rgba c) { return Rgba8{c.r, c.g, c.b, c.a}; };
  b.highlight = rgba(f.shadow_color);
  b.shadow = rgba(f.highlight_color);
  b.blur = blur_of(f.blur_x, f.blur_y, f.flags.passes, scale);
  b.strength = static_cast<float>(f.strength.raw) / 256.0f;
  const double angle = pixels(f.angle), distance = pixels(f.distance);
  if (std::isfinite(angle) && std::isfinite(distance)) {
    b.dx = offset(std::cos(angle) * distance * scale);
    b.dy = offset(std::sin(angle) * distance * scale);
  }
  b.kind = f.flags.on_top ? BevelKind::Full : f.flags.inner ? BevelKind::Inner : BevelKind::Outer;
  b.knockout = f.flags.knockout;
  b.hide_image = !f.flags.composite_source;
  return b;
}

// The filters that draw: a blur, a colour matrix, a shadow, a bevel (plain or gradient) or a
// convolution.
using Step = std::variant<std::monostate, BlurSize, const swf::ColorMatrixFilter*, Shadow, Bevel,
                          const swf::ConvolutionFilter*>;

// A gradient glow is a shadow, a gradient bevel a bevel, coloured by level from the ramp.
Step gradient_of(const swf::GradientFilter& f, float scale) {
  const GradientTable table = gradient_table(f.colors, f.ratios);
  if (!f.bevel) {
    Shadow s = shadow_of({}, f.blur_x, f.blur_y, pixels(f.angle), pixels(f.distance), f.strength,
                         f.flags, scale);
    s.gradient = table;
    return s;
  }
  swf::BevelFilter plain;
  plain.blur_x = f.blur_x, plain.blur_y = f.blur_y;
  plain.angle = f.angle, plain.distance = f.distance;
  plain.strength = f.strength;
  plain.flags = f.flags;
  Bevel b = bevel_of(plain, scale);
  b.gradient = table;
  return b;
}


Step step_of(const swf::Filter& filter, float scale) {
  if (auto* b = std::get_if<swf::BlurFilter>(&filter))
    return blur_of(b->blur_x, b->blur_y, b->passes, scale);
  if (auto* c = std::get_if<swf::ColorMatrixFilter>(&filter)) return c;
  if (auto* g = std::get_if<swf::GlowFilter>(&filter))
    return shadow_of(g->color, g->blur_x, g->blur_y, 0, 0, g->strength, g->flags, scale);
  if (auto* d = std::get_if<swf::DropShadowFilter>(&filter))
    return shadow_of(d->color, d->blur_x, d->blur_y, pixels(d->angle), pixels(d->distance),
                     d->strength, d->flags, scale);
  if (auto* b = std::get_if<swf::BevelFilter>(&filter)) return bevel_of(*b, scale);
  if (auto* g = std::get_if<swf::GradientFilter>(&filter)) return gradient_of(*g, scale);
  if (auto* c = std::get_if<swf::ConvolutionFilter>(&filter)) return c;
  return std::monostate{};
}

template <typename F>
void for_each_step(std::span<const swf::Filter> filters, float scale, F&& f) {
  const size_t n = std::min(filters.size(), kMaxFilters);
  for (size_t i = 0; i < n; ++i) f(step_of(filters[i], scale));
}

void grow(FilterReach& r, const BlurSize& b, int dx, int dy) {
  r.left += reach_x(b) + std::max(0, -dx);
  r.right += reach_x(b) + std::max(0, dx);
  r.top += reach_y(b) + std::max(0, -dy);
  r.bottom += reach_y(b) + std::max(0, dy);
}

}  // namespace

FilterReach filter_reach(std::span<const swf::Filter> filters, float scale) {
  FilterReach r;
  for_each_step(filters, scale, [&](const Step& step) {
    if (auto* b = std::get_if<BlurSize>(&step)) grow(r, *b, 0, 0);
    // An inner shadow draws inside the shape only, but the outside it is made of must reach
    // as far as the blur does, or the shape's edge would glow as if beside more shape.
    if (auto* s = std::get_if<Shadow>(&step)) grow(r, s->blur, s->dx, s->dy);
    // A convolution reads and writes half its matrix around each pixel.
    if (auto* c = std::get_if<const swf::ConvolutionFilter*>(&step)) {
      const int half_x = std::min<int>((*c)->matrix_x, kMaxConvolution) / 2;
      const int half_y = std::min<int>((*c)->matrix_y, kMaxConvolution) / 2;
      grow(r, BlurSize{{half_x, 0}, {half_y, 0}, 1}, 0, 0);
    }
    // A bevel reaches out by its offset either way; an inner one draws nothing there but
    // reads its blurred alpha there.
    if (auto* b = std::get_if<Bevel>(&step)) {
      grow(r, b->blur, b->dx, b->dy);
      grow(r, BlurSize{{}, {}, 0}, -b->dx, -b->dy);
    }
  });
  return r;
}

namespace {

int margin_of(const BlurAxis& a, int passes) {
  if (a.none() || passes <= 0) return 0;
  const double width = 2.0 * a.half + 1 + 2.0 * a.frac / 256;
  return static_cast<int>(std::ceil(width * (passes + 1) / 2 - 1e-9));
}

void grow_margin(FilterReach& r, const BlurSize& b, int dx, int dy) {
  const int x = margin_of(b.x, b.passes), y = margin_of(b.y, b.passes);
  r.left += x + std::max(0, -dx);
  r.right += x + std::max(0, dx);
  r.top += y + std::max(0, -dy);
  r.bottom += y + std::max(0, dy);
}

}  // namespace

FilterReach filter_margin(std::span<const swf::Filter> filters, float scale) {
  FilterReach r;
  for_each_step(filters, scale, [&](const Step& step) {
    if (auto* b = std::get_if<BlurSize>(&step)) grow_margin(r, *b, 0, 0);
    if (auto* s = std::get_if<Shadow>(&step)) grow_margin(r, s->blur, s->dx, s->dy);
    if (auto* b = std::get_if<Bevel>(&step)) {
      grow_margin(r, b->blur, b->dx, b->dy);
      grow_margin(r, BlurSize{{}, {}, 0}, -b->dx, -b->dy);
    }
    if (auto* c = std::get_if<const swf::ConvolutionFilter*>(&step)) {
      const int half_x = std::min<int>((*c)->matrix_x, kMaxConvolution) / 2;
      const int half_y = std::min<int>((*c)->matrix_y, kMaxConvolution) / 2;
      grow(r, BlurSize{{half_x, 0}, {half_y, 0}, 1}, 0, 0);
    }
  });
  return r;
}

uint64_t filter_work(std::span<const swf::Filter> filters, int width, int height) {
  const uint64_t area = static_cast<uint64_t>(std::max(width, 0)) * std::max(height, 0);
  uint64_t passes = 0;
  for_each_step(filters, 1, [&](const Step& step) {
    const BlurSize* b = std::get_if<BlurSize>(&step);
    if (auto* s = std::get_if<Shadow>(&step)) b = &s->blur;
    if (auto* v = std::get_if<Bevel>(&step)) b = &v->blur;
    // A convolution costs a pass for every matrix entry (capped: larger ones are not drawn).
    if (auto* c = std::get_if<const swf::ConvolutionFilter*>(&step))
      passes += std::min<uint64_t>((*c)->matrix.size(), kMaxConvolution * kMaxConvolution);
    passes += 1 + (b ? 2 * static_cast<uint64_t>(b->passes) : 0);
  });
  return area * passes;
}

bool apply_filters(const Canvas& image, std::span<const swf::Filter> filters, float scale,
                   FilterScratch& scratch) {
  if (filter_work(filters, image.width, image.height) > kMaxFilterWork) return false;
  for_each_step(filters, scale, [&](const Step& step) {
    if (auto* b = std::get_if<BlurSize>(&step)) box_blur(image, *b, scratch.line);
    if (auto* c = std::get_if<const swf::ColorMatrixFilter*>(&step)) color_matrix(image, (*c)->matrix);
    if (auto* s = std::get_if<Shadow>(&step)) shadow(image, *s, scratch.shadow);
    if (auto* b = std::get_if<Bevel>(&step)) bevel(image, *b, scratch.shadow);
    if (auto* c = std::get_if<const swf::ConvolutionFilter*>(&step))
      convolve(image, **c, scratch.line);
  });
  return true;
}

}  // namespace vantorel::player::render::filters
