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

BlurSize blur_of(const BlurFilter& b, float scale) {
  return blur_size(b.blur_x, b.blur_y, b.passes, scale);
}

// Offsets beyond this many device pixels are clamped: the reach must stay bounded.
constexpr double kMaxDistance = 4096;

int offset(double v) { return static_cast<int>(std::lround(std::clamp(v, -kMaxDistance, kMaxDistance))); }

// The device offset `distance` movie pixels along `angle` makes (none when either is not finite).
void offset_of(double angle, double distance, float scale, int& dx, int& dy) {
  if (!std::isfinite(angle) || !std::isfinite(distance)) return;
  dx = offset(std::cos(angle) * distance * scale);
  dy = offset(std::sin(angle) * distance * scale);
}

// What shadows and bevels share, at the device's scale.
template <typename Settings, typename Scaled>
void scale_common(const Settings& f, float scale, Scaled& out) {
  out.blur = blur_of(f.blur, scale);
  out.strength = f.strength;
  offset_of(f.angle, f.distance, scale, out.dx, out.dy);
  out.knockout = f.knockout;
  out.hide_image = f.hide_image;
  if (f.gradient) out.gradient = gradient_table(f.gradient->colors, f.gradient->ratios);
}

Shadow shadow_of(const ShadowFilter& f, float scale) {
  Shadow s;
  s.r = f.color.r, s.g = f.color.g, s.b = f.color.b, s.a = f.color.a;
  s.inner = f.inner;
  scale_common(f, scale, s);
  return s;
}

Bevel bevel_of(const BevelFilter& f, float scale) {
  Bevel b;
  b.highlight = f.highlight;
  b.shadow = f.shadow;
  b.kind = f.kind;
  scale_common(f, scale, b);
  return b;
}

// A filter at the device's scale: a blur, a colour matrix, a shadow, a bevel (plain or
// gradient) or a convolution.
using Step = std::variant<BlurSize, const ColorMatrixFilter*, Shadow, Bevel, const ConvolutionFilter*>;

Step step_of(const Filter& filter, float scale) {
  if (auto* b = std::get_if<BlurFilter>(&filter)) return blur_of(*b, scale);
  if (auto* s = std::get_if<ShadowFilter>(&filter)) return shadow_of(*s, scale);
  if (auto* b = std::get_if<BevelFilter>(&filter)) return bevel_of(*b, scale);
  if (auto* c = std::get_if<ColorMatrixFilter>(&filter)) return c;
  return &std::get<ConvolutionFilter>(filter);
}

template <typename F>
void for_each_step(std::span<const Filter> filters, float scale, F&& f) {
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

FilterReach filter_reach(std::span<const Filter> filters, float scale) {
  FilterReach r;
  for_each_step(filters, scale, [&](const Step& step) {
    if (auto* b = std::get_if<BlurSize>(&step)) grow(r, *b, 0, 0);
    // An inner shadow draws inside the shape only, but the outside it is made of must reach
    // as far as the blur does, or the shape's edge would glow as if beside more shape.
    if (auto* s = std::get_if<Shadow>(&step)) grow(r, s->blur, s->dx, s->dy);
    // A convolution reads and writes half its matrix around each pixel.
    if (auto* c = std::get_if<const ConvolutionFilter*>(&step)) {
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

bool bounded_by_image(std::span<const Filter> filters) {
  const size_t n = std::min(filters.size(), kMaxFilters);
  for (size_t i = 0; i < n; ++i)
    if (std::holds_alternative<ConvolutionFilter>(filters[i]) ||
        std::holds_alternative<ColorMatrixFilter>(filters[i]))
      return true;
  return false;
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

FilterReach filter_margin(std::span<const Filter> filters, float scale) {
  FilterReach r;
  for_each_step(filters, scale, [&](const Step& step) {
    if (auto* b = std::get_if<BlurSize>(&step)) grow_margin(r, *b, 0, 0);
    if (auto* s = std::get_if<Shadow>(&step)) grow_margin(r, s->blur, s->dx, s->dy);
    if (auto* b = std::get_if<Bevel>(&step)) {
      grow_margin(r, b->blur, b->dx, b->dy);
      grow_margin(r, BlurSize{{}, {}, 0}, -b->dx, -b->dy);
    }
    if (auto* c = std::get_if<const ConvolutionFilter*>(&step)) {
      const int half_x = std::min<int>((*c)->matrix_x, kMaxConvolution) / 2;
      const int half_y = std::min<int>((*c)->matrix_y, kMaxConvolution) / 2;
      grow(r, BlurSize{{half_x, 0}, {half_y, 0}, 1}, 0, 0);
    }
  });
  return r;
}

uint64_t filter_work(std::span<const Filter> filters, int width, int height) {
  const uint64_t area = static_cast<uint64_t>(std::max(width, 0)) * std::max(height, 0);
  uint64_t passes = 0;
  for_each_step(filters, 1, [&](const Step& step) {
    const BlurSize* b = std::get_if<BlurSize>(&step);
    if (auto* s = std::get_if<Shadow>(&step)) b = &s->blur;
    if (auto* v = std::get_if<Bevel>(&step)) b = &v->blur;
    // A convolution costs a pass for every matrix entry (capped: larger ones are not drawn).
    if (auto* c = std::get_if<const ConvolutionFilter*>(&step))
      passes += std::min<uint64_t>((*c)->matrix.size(), kMaxConvolution * kMaxConvolution);
    passes += 1 + (b ? 2 * static_cast<uint64_t>(b->passes) : 0);
  });
  return area * passes;
}

bool apply_filters(const Canvas& image, std::span<const Filter> filters, float scale,
                   FilterScratch& scratch) {
  if (filter_work(filters, image.width, image.height) > kMaxFilterWork) return false;
  for_each_step(filters, scale, [&](const Step& step) {
    if (auto* b = std::get_if<BlurSize>(&step)) box_blur(image, *b, scratch.line);
    if (auto* c = std::get_if<const ColorMatrixFilter*>(&step)) color_matrix(image, (*c)->matrix);
    if (auto* s = std::get_if<Shadow>(&step)) shadow(image, *s, scratch.shadow);
    if (auto* b = std::get_if<Bevel>(&step)) bevel(image, *b, scratch.shadow);
    if (auto* c = std::get_if<const ConvolutionFilter*>(&step))
      convolve(image, **c, scratch.line);
  });
  return true;
}

}  // namespace vantorel::player::render::filters
