// flash.geom.Transform's view of the stage: a clip's placement matrix, the matrices up to
// the stage, and its bounds in stage pixels.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <variant>

#include "player/script_host.h"
#include "player/stage/damage.h"

namespace vantorel::player {

namespace {

// The four factors become plain doubles and the offset becomes pixels, so products made by then()
// stay in pixels throughout.
avm1::ClipMatrix from_swf(const swf::Matrix& m) {
  return {m.a.to_double(), m.b.to_double(), m.c.to_double(), m.d.to_double(), m.tx.to_pixels(), m.ty.to_pixels()};
}

// m then n.
avm1::ClipMatrix then(const avm1::ClipMatrix& m, const avm1::ClipMatrix& n) {
  // Points are rows: x' = a*x + c*y + tx. Order matters: a move by 10 and then a doubling gives tx
  // = 10*2 = 20, while the doubling first leaves it at 10.
  return {m.a * n.a + m.b * n.c,          m.a * n.b + m.b * n.d,          m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,          m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
}

}  // namespace

// An id with no timeline gives nullopt; a timeline without a placement gives the default matrix,
// the same one concatenated_matrix starts from.
std::optional<avm1::ClipMatrix> ScriptGeom::matrix(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  stage::Placement* place = t->placement();
  return place ? from_swf(place->matrix) : avm1::ClipMatrix{};
}

void ScriptGeom::set_matrix(avm1::ClipId clip, const avm1::ClipMatrix& m) {
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* place = t ? t->placement() : nullptr;
  if (!place) return;
  // All six numbers are checked before the first write, so one NaN or infinity leaves the whole
  // placement as it was, never half changed.
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    if (!std::isfinite(v)) return;
  // What is kept for the clip beside its matrix belongs to the old matrix, so it goes before the
  // new one is written.
  kept_.erase(clip);
  place->script_transformed = true;
  place->matrix.a = Fixed16::from_double(m.a);
  place->matrix.b = Fixed16::from_double(m.b);
  place->matrix.c = Fixed16::from_double(m.c);
  place->matrix.d = Fixed16::from_double(m.d);
  place->matrix.tx = Twips::from_pixels(m.tx);
  place->matrix.ty = Twips::from_pixels(m.ty);
}

// Multiplies the clip's own matrix and then each ancestor's, innermost first, so the result takes
// a point from the clip's space to the stage's.
std::optional<avm1::ClipMatrix> ScriptGeom::concatenated_matrix(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  avm1::ClipMatrix m;
  int guard = 0;
  // The walk ends after 10000 levels and returns the product so far. A timeline without a
  // placement adds nothing, but its parents still count.
  for (stage::Timeline* cur = t; cur && guard < 10000; cur = cur->parent(), ++guard) {
    if (stage::Placement* place = cur->placement()) m = then(m, from_swf(place->matrix));
  }
  return m;
}

// The box is in the clip's own space, before its matrix. No such clip is nullopt; a clip that
// draws nothing is a box marked empty, and callers must test that mark before using the edges.
std::optional<avm1::PixelBox> ScriptGeom::own_bounds(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  const stage::DisplayObject* obj = t->display_object();
  stage::TwipsBox box;
  avm1::PixelBox out;
  if (!obj || !stage::object_bounds(*obj, stage_.library(), box)) {
    out.empty = true;
    return out;
  }
  out.x0 = box.x0 / Twips::kPerPixel, out.y0 = box.y0 / Twips::kPerPixel;
  out.x1 = box.x1 / Twips::kPerPixel, out.y1 = box.y1 / Twips::kPerPixel;
  return out;
}

// The edge value reported when there are no bounds: 6710886.35, or 6710886.4 when another space is
// asked for and version 8 rules hold. They hold for a movie of version 8 up, for code of version 8
// up, and for all code once such code has called here.
double ScriptGeom::no_bounds(int code_version, bool other_space) {
  // Read from the movie's header on the first call only; from then on the stored flag decides, and
  // it can only turn from false to true.
  if (!rounded_no_bounds_) rounded_no_bounds_ = stage_.movie().header.version >= 8;
  constexpr double kLargest = 134217727 / 20.0, kRounded = 134217728 / 20.0;
  double v = other_space && (*rounded_no_bounds_ || code_version >= 8) ? kRounded : kLargest;
  // Set even when this call did not ask for another space. In a version 6 movie, version 6 code
  // gets 6710886.35 for another space until version 8 code calls, and 6710886.4 after.
  if (code_version >= 8) rounded_no_bounds_ = true;
  return v;
}

std::optional<avm1::PixelBox> ScriptGeom::pixel_bounds(avm1::ClipId clip) {
  auto own = own_bounds(clip);
  // A missing or empty box is passed on untouched, since its edges would turn into a false place
  // on the stage.
  if (!own || own->empty) return own;
  // The clip's own space: its matrix and its parents' take it to the stage.
  avm1::ClipMatrix up = concatenated_matrix(clip).value_or(avm1::ClipMatrix{});
  // All four corners are needed because a turn can make any of them the outermost. A box 10 wide
  // and 4 high under a quarter turn (a 0, b 1, c -1, d 0) spans x -4 to 0 and y 0 to 10.
  double xs[4] = {own->x0, own->x1, own->x0, own->x1}, ys[4] = {own->y0, own->y0, own->y1, own->y1};
  // The box starts inside out, so the first corner sets all four edges.
  avm1::PixelBox out{1e300, 1e300, -1e300, -1e300};
  for (int i = 0; i < 4; ++i) {
    double sx = up.a * xs[i] + up.c * ys[i] + up.tx, sy = up.b * xs[i] + up.d * ys[i] + up.ty;
    out.x0 = std::min(out.x0, sx), out.x1 = std::max(out.x1, sx);
    out.y0 = std::min(out.y0, sy), out.y1 = std::max(out.y1, sy);
  }
  return out;
}

}  // namespace vantorel::player

namespace vantorel::player {

namespace {

namespace rf = render::filters;
using avm1::ClipFilter;

// Scripts give filter angles in degrees and the renderer holds radians: multiply on the way out,
// divide on the way in.
constexpr double kDegrees = 180 / 3.14159265358979323846;

uint32_t rgb_of(const rf::Rgba8& c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
rf::Rgba8 rgba_of(uint32_t rgb, double alpha) {
  // The cast cuts off the fraction, so an alpha of 0.5 is stored as 127 and reads back as 127/255,
  // about 0.498.
  auto a = static_cast<uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255);
  return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a};
}

void gradient_out(const std::optional<rf::GradientStops>& g, ClipFilter& f) {
  if (!g) return;
  for (const rf::Rgba8& c : g->colors) {
    f.colors.push_back(rgb_of(c));
    f.alphas.push_back(c.a / 255.0);
  }
  for (uint8_t r : g->ratios) f.ratios.push_back(r);
}

rf::GradientStops gradient_in(const ClipFilter& f) {
  rf::GradientStops g;
  // The shortest list sets the number of stops, so three colors with two alphas make two stops.
  size_t n = std::min({f.colors.size(), f.alphas.size(), f.ratios.size()});
  for (size_t i = 0; i < n; ++i) {
    g.colors.push_back(rgba_of(f.colors[i], f.alphas[i]));
    g.ratios.push_back(static_cast<uint8_t>(std::clamp(f.ratios[i], 0.0, 255.0)));
  }
  return g;
}

// Only the fields of the filter's own kind are filled; the others keep ClipFilter's defaults.
ClipFilter from_render(const rf::Filter& filter) {
  ClipFilter f;
  if (auto* b = std::get_if<rf::BlurFilter>(&filter)) {
    f.kind = ClipFilter::Kind::Blur;
    f.blur_x = b->blur_x, f.blur_y = b->blur_y, f.quality = b->passes;
  } else if (auto* s = std::get_if<rf::ShadowFilter>(&filter)) {
    // A shadow without a distance or angle that hides nothing is a glow.
    bool glow = s->distance == 0 && s->angle == 0 && !s->hide_image;
    // The gradient is tested first, so a gradient shadow is never reported as a plain glow. A drop
    // shadow set with distance 0, angle 0 and its object shown reads back as a glow.
    f.kind = s->gradient ? ClipFilter::Kind::GradientGlow : glow ? ClipFilter::Kind::Glow : ClipFilter::Kind::DropShadow;
    f.blur_x = s->blur.blur_x, f.blur_y = s->blur.blur_y, f.quality = s->blur.passes;
    f.distance = s->distance, f.angle = s->angle * kDegrees, f.strength = s->strength;
    f.color = rgb_of(s->color), f.alpha = s->color.a / 255.0;
    f.inner = s->inner, f.knockout = s->knockout, f.hide_object = s->hide_image;
    f.type = s->inner ? "inner" : "outer";
    gradient_out(s->gradient, f);
  } else if (auto* v = std::get_if<rf::BevelFilter>(&filter)) {
    f.kind = v->gradient ? ClipFilter::Kind::GradientBevel : ClipFilter::Kind::Bevel;
    f.blur_x = v->blur.blur_x, f.blur_y = v->blur.blur_y, f.quality = v->blur.passes;
    f.distance = v->distance, f.angle = v->angle * kDegrees, f.strength = v->strength;
    f.highlight = rgb_of(v->highlight), f.highlight_alpha = v->highlight.a / 255.0;
    f.color = rgb_of(v->shadow), f.alpha = v->shadow.a / 255.0;
    f.knockout = v->knockout;
    f.type = v->kind == rf::BevelKind::Full ? "full" : v->kind == rf::BevelKind::Inner ? "inner" : "outer";
    gradient_out(v->gradient, f);
  } else if (auto* m = std::get_if<rf::ColorMatrixFilter>(&filter)) {
    f.kind = ClipFilter::Kind::ColorMatrix;
    f.matrix.assign(std::begin(m->matrix), std::end(m->matrix));
  } else if (auto* c = std::get_if<rf::ConvolutionFilter>(&filter)) {
    f.kind = ClipFilter::Kind::Convolution;
    f.matrix_x = c->matrix_x, f.matrix_y = c->matrix_y;
    f.matrix.assign(c->matrix.begin(), c->matrix.end());
    f.divisor = c->divisor, f.bias = c->bias;
    f.preserve_alpha = c->preserve_alpha, f.clamp = c->clamp;
    f.color = rgb_of(c->default_color), f.alpha = c->default_color.a / 255.0;
  }
  return f;
}

std::optional<rf::Filter> to_render(const ClipFilter& f) {
  // Built before the switch because blur, shadow, glow and bevel filters share it. A blur of 300
  // becomes 255.
  rf::BlurFilter blur{std::clamp(f.blur_x, 0.0, 255.0), std::clamp(f.blur_y, 0.0, 255.0), std::clamp(f.quality, 0, 15)};
  switch (f.kind) {
    case ClipFilter::Kind::Blur: return blur;
    case ClipFilter::Kind::DropShadow:
    case ClipFilter::Kind::Glow:
    case ClipFilter::Kind::GradientGlow: {
      rf::ShadowFilter s;
      s.blur = blur;
      s.color = rgba_of(f.color, f.alpha);
      bool glow = f.kind == ClipFilter::Kind::Glow;
      // A glow drops whatever angle and distance the script gave, as from_render knows a glow by
      // these zeros.
      s.angle = glow ? 0 : f.angle / kDegrees;
      s.distance = glow ? 0 : f.distance;
      s.strength = static_cast<float>(f.strength);
      s.knockout = f.knockout;
      s.hide_image = f.hide_object;
      // A gradient glow takes its side from the type string, the other two from the inner flag;
      // from_render fills both.
      s.inner = f.kind == ClipFilter::Kind::GradientGlow ? f.type == "inner" : f.inner;
      if (f.kind == ClipFilter::Kind::GradientGlow) s.gradient = gradient_in(f);
      return s;
    }
    case ClipFilter::Kind::Bevel:
    case ClipFilter::Kind::GradientBevel: {
      rf::BevelFilter b;
      b.blur = blur;
      b.highlight = rgba_of(f.highlight, f.highlight_alpha);
      b.shadow = rgba_of(f.color, f.alpha);
      b.angle = f.angle / kDegrees;
      b.distance = f.distance;
      b.strength = static_cast<float>(f.strength);
      b.knockout = f.knockout;
      // A type other than "full" or "outer" counts as inner.
      b.kind = f.type == "full" ? rf::BevelKind::Full : f.type == "outer" ? rf::BevelKind::Outer : rf::BevelKind::Inner;
      if (f.kind == ClipFilter::Kind::GradientBevel) b.gradient = gradient_in(f);
      return b;
    }
    case ClipFilter::Kind::ColorMatrix: {
      rf::ColorMatrixFilter m;
      // Missing entries are 0 and those past the twentieth are ignored.
      for (size_t i = 0; i < 20; ++i) m.matrix[i] = i < f.matrix.size() ? static_cast<float>(f.matrix[i]) : 0.0f;
      return m;
    }
    case ClipFilter::Kind::Convolution: {
      // Must come before the casts to uint8_t and the product below: it keeps both sides within 0
      // to 15, so at most 225 entries. A larger kernel drops the whole filter.
      if (f.matrix_x < 0 || f.matrix_y < 0 || f.matrix_x > 15 || f.matrix_y > 15) return std::nullopt;
      rf::ConvolutionFilter c;
      c.matrix_x = static_cast<uint8_t>(f.matrix_x), c.matrix_y = static_cast<uint8_t>(f.matrix_y);
      // The kernel gets exactly matrix_x * matrix_y entries: a 3 by 3 one given 7 values ends in
      // two zeros.
      for (size_t i = 0; i < size_t(f.matrix_x * f.matrix_y); ++i)
        c.matrix.push_back(i < f.matrix.size() ? static_cast<float>(f.matrix[i]) : 0.0f);
      c.divisor = static_cast<float>(f.divisor), c.bias = static_cast<float>(f.bias);
      c.preserve_alpha = f.preserve_alpha, c.clamp = f.clamp;
      c.default_color = rgba_of(f.color, f.alpha);
      return c;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<avm1::ClipFilter> ScriptGeom::filters(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* place = t ? t->placement() : nullptr;
  std::vector<avm1::ClipFilter> out;
  if (!place || !place->filters) return out;
  for (const rf::Filter& f : *place->filters) out.push_back(from_render(f));
  return out;
}

// Replaces the whole list. A filter to_render refuses is left out, and the others keep their
// order.
void ScriptGeom::set_filters(avm1::ClipId clip, const std::vector<avm1::ClipFilter>& list) {
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* place = t ? t->placement() : nullptr;
  if (!place) return;
  std::vector<rf::Filter> out;
  for (const avm1::ClipFilter& f : list)
    if (auto r = to_render(f)) out.push_back(std::move(*r));
  // No filters is stored as a null pointer, which filters() tests for, not as an empty list.
  if (out.empty()) {
    place->filters.reset();
  } else {
    // A new list is made, never the old one edited, because copies of the placement, such as
    // duplicate_clip makes, may share the old one.
    place->filters = std::make_shared<const std::vector<rf::Filter>>(std::move(out));
  }
}

}  // namespace vantorel::player
