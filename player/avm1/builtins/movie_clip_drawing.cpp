// MovieClip's drawing API (lineStyle, lineGradientStyle, beginFill, beginGradientFill,
// beginBitmapFill, moveTo, lineTo, curveTo, endFill, clear) and attachBitmap: the arguments
// read as Flash reads them, turned into styles of the SWF file format and handed to the
// stage's drawing host.
#include <algorithm>
#include <cmath>

#include "player/avm1/builtins/bitmap_data.h"
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/drawing_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Scripts' pixels to twips, kept where the stage's coordinates can hold them.
Twips twips(double px) {
  const double t = std::round(px * Twips::kPerPixel);
  return Twips{int32_t(std::clamp(t, -double(1 << 28), double(1 << 28)))};
}

struct Target {
  DrawingHost* host = nullptr;
  ClipId clip = 0;
};

std::optional<Target> target(Vm& vm, const CallInfo& call) {
  ClipObject* c = vm.as_clip(call.this_value);
  if (!c || !vm.host() || !vm.host()->exists(c->id)) return std::nullopt;
  DrawingHost* host = vm.host()->drawing();
  if (!host) return std::nullopt;
  return Target{host, c->id};
}

double number_or(Vm& vm, const CallInfo& call, size_t i, double fallback) {
  if (i >= call.args.size() || call.args[i].is_undefined()) return fallback;
  const double n = vm.to_number(call.args[i]);
  return std::isnan(n) ? fallback : n;
}

uint8_t alpha_of(double percent) { return uint8_t(std::lround(std::clamp(percent, 0.0, 100.0) * 2.55)); }

swf::Rgba color_of(int32_t rgb, uint8_t alpha) {
  return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha};
}

void send(const Target& t, DrawCommand c) { t.host->draw(t.clip, c); }

DrawCommand command(DrawCommand::Kind kind) {
  DrawCommand c;
  c.kind = kind;
  return c;
}

// The points of moveTo, lineTo and curveTo: every argument a number (a missing one leaves
// the call without effect).
bool points(Vm& vm, const CallInfo& call, size_t count, double* out) {
  if (call.args.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    out[i] = vm.to_number(call.args[i]);
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

// moveTo(x, y), lineTo(x, y), curveTo(cx, cy, x, y).
Value pen(Vm& vm, const CallInfo& call, DrawCommand::Kind kind) {
  const size_t count = kind == DrawCommand::Kind::CurveTo ? 4 : 2;
  auto t = target(vm, call);
  double p[4];
  if (!t || !points(vm, call, count, p)) return Value();
  DrawCommand c;
  c.kind = kind;
  if (count == 4) c.cx = twips(p[0]).value, c.cy = twips(p[1]).value;
  c.x = twips(p[count - 2]).value, c.y = twips(p[count - 1]).value;
  send(*t, c);
  return Value();
}

Value move_to(Vm& vm, const CallInfo& call) { return pen(vm, call, DrawCommand::Kind::MoveTo); }
Value line_to(Vm& vm, const CallInfo& call) { return pen(vm, call, DrawCommand::Kind::LineTo); }
Value curve_to(Vm& vm, const CallInfo& call) { return pen(vm, call, DrawCommand::Kind::CurveTo); }

Value end_fill(Vm& vm, const CallInfo& call) {
  if (auto t = target(vm, call)) send(*t, command(DrawCommand::Kind::EndFill));
  return Value();
}

Value clear(Vm& vm, const CallInfo& call) {
  if (auto t = target(vm, call)) send(*t, command(DrawCommand::Kind::Clear));
  return Value();
}

swf::CapStyle cap_of(const std::string& s) {
  if (s == "none") return swf::CapStyle::None;
  if (s == "square") return swf::CapStyle::Square;
  return swf::CapStyle::Round;
}

swf::JoinStyle join_of(const std::string& s) {
  if (s == "miter") return swf::JoinStyle::Miter;
  if (s == "bevel") return swf::JoinStyle::Bevel;
  return swf::JoinStyle::Round;
}

// lineStyle(thickness, rgb, alpha, pixelHinting, noScale, capsStyle, jointStyle, miterLimit):
// no thickness, no line.
Value line_style(Vm& vm, const CallInfo& call) {
  auto t = target(vm, call);
  if (!t) return Value();
  DrawCommand c;
  c.kind = DrawCommand::Kind::LineStyle;
  const double width = call.args.empty() || call.args[0].is_undefined() ? NAN : vm.to_number(call.args[0]);
  if (!std::isnan(width)) {
    swf::LineStyle line;
    line.width = uint16_t(std::lround(std::clamp(width, 0.0, 255.0) * Twips::kPerPixel));
    line.color = color_of(int_arg(vm, call, 1, 0), alpha_of(number_or(vm, call, 2, 100)));
    line.pixel_hinting = call.args.size() > 3 && vm.to_boolean(call.args[3]);
    if (call.args.size() > 4 && !call.args[4].is_nullish()) {
      const std::string scale = vm.to_string(call.args[4]);
      line.no_hscale = scale == "none" || scale == "horizontal";
      line.no_vscale = scale == "none" || scale == "vertical";
    }
    if (call.args.size() > 5 && !call.args[5].is_nullish())
      line.start_cap = line.end_cap = cap_of(vm.to_string(call.args[5]));
    if (call.args.size() > 6 && !call.args[6].is_nullish()) line.join = join_of(vm.to_string(call.args[6]));
    line.miter_limit = Fixed8::from_double(std::clamp(number_or(vm, call, 7, 3), 1.0, 255.0));
    c.line = line;
  }
  send(*t, c);
  return Value();
}

// beginFill(rgb, alpha): no colour, no fill.
Value begin_fill(Vm& vm, const CallInfo& call) {
  auto t = target(vm, call);
  if (!t) return Value();
  DrawCommand c;
  c.kind = DrawCommand::Kind::BeginFill;
  if (!call.args.empty() && !call.args[0].is_undefined()) {
    DrawStyle s;
    s.fill = swf::FillStyle::solid(color_of(int_arg(vm, call, 0, 0), alpha_of(number_or(vm, call, 1, 100))));
    c.fill = s;
  }
  send(*t, c);
  return Value();
}

// A matrix given as {a, b, c, d, tx, ty} in pixels, or as {matrixType: "box", x, y, w, h, r}:
// the gradient square (1638.4 pixels across) fitted to the box and turned by r.
swf::Matrix gradient_matrix(Vm& vm, Object* m) {
  swf::Matrix out;
  if (!m) return out;
  auto num = [&](const char* name, double fallback) {
    const Value v = vm.get(m, name);
    const double n = v.is_undefined() ? fallback : vm.to_number(v);
    return std::isfinite(n) ? n : fallback;
  };
  if (vm.to_string(vm.get(m, "matrixType")) == "box") {
    const double w = num("w", 0), h = num("h", 0), r = num("r", 0);
    const double x = num("x", 0), y = num("y", 0);
    const double sx = w / 1638.4, sy = h / 1638.4;
    out.a = Fixed16::from_double(sx * std::cos(r));
    out.b = Fixed16::from_double(sx * std::sin(r));
    out.c = Fixed16::from_double(-sy * std::sin(r));
    out.d = Fixed16::from_double(sy * std::cos(r));
    out.tx = twips(x + w / 2);
    out.ty = twips(y + h / 2);
    return out;
  }
  out.a = Fixed16::from_double(num("a", 1));
  out.b = Fixed16::from_double(num("b", 0));
  out.c = Fixed16::from_double(num("c", 0));
  out.d = Fixed16::from_double(num("d", 1));
  out.tx = twips(num("tx", 0));
  out.ty = twips(num("ty", 0));
  return out;
}

// The arguments of beginGradientFill and lineGradientStyle: type, colors, alphas, ratios,
// matrix, spreadMethod, interpolationMethod, focalPointRatio. Arrays of different lengths,
// none, more than 15 stops, or more arguments than these give no gradient.
std::optional<swf::FillStyle> gradient(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 5 || call.args.size() > 8) return std::nullopt;
  const std::string type = vm.to_string(call.args[0]);
  if (type != "linear" && type != "radial") return std::nullopt;
  Object* colors = call.args[1].as_object();
  Object* alphas = call.args[2].as_object();
  Object* ratios = call.args[3].as_object();
  if (!colors || !alphas || !ratios) return std::nullopt;
  auto length = [&](Object* a) { return vm.to_number(vm.get(a, "length")); };
  const double n = length(colors);
  if (!(n >= 1) || n > 15 || length(alphas) != n || length(ratios) != n) return std::nullopt;
  swf::FillStyle f;
  f.kind = type == "linear" ? swf::FillKind::LinearGradient : swf::FillKind::RadialGradient;
  for (int i = 0; i < int(n); ++i) {
    const std::string k = std::to_string(i);
    swf::GradientStop s;
    // A ratio outside 0..255 (once its fraction is dropped) spoils the gradient; NaN is 0.
    const double ratio = std::trunc(vm.to_number(vm.get(ratios, k)));
    if (ratio < 0 || ratio > 255) return std::nullopt;
    s.ratio = uint8_t(std::isnan(ratio) ? 0.0 : ratio);
    const double alpha = vm.to_number(vm.get(alphas, k));
    s.color = color_of(to_int32(vm.to_number(vm.get(colors, k))), alpha_of(std::isnan(alpha) ? 0 : alpha));
    f.gradient.stops.push_back(s);
  }
  f.matrix = gradient_matrix(vm, call.args[4].as_object());
  if (call.args.size() > 5) {
    const std::string spread = vm.to_string(call.args[5]);
    if (spread == "reflect") f.gradient.spread = swf::SpreadMode::Reflect;
    if (spread == "repeat") f.gradient.spread = swf::SpreadMode::Repeat;
  }
  if (call.args.size() > 6 && vm.to_string(call.args[6]) == "linearRGB")
    f.gradient.interpolation = swf::InterpolationMode::Linear;
  if (call.args.size() > 7 && f.kind == swf::FillKind::RadialGradient) {
    const double focal = vm.to_number(call.args[7]);
    if (std::isfinite(focal) && focal != 0) {
      f.kind = swf::FillKind::FocalGradient;
      f.gradient.focal_point = Fixed8::from_double(std::clamp(focal, -1.0, 1.0));
    }
  }
  return f;
}

Value begin_gradient_fill(Vm& vm, const CallInfo& call) {
  auto t = target(vm, call);
  // More arguments than the method takes leave the drawing as it was, unless the first is
  // undefined: that ends the fill, as beginFill() does.
  if (!t || (call.args.size() > 8 && !call.args[0].is_undefined())) return Value();
  DrawCommand c;
  c.kind = DrawCommand::Kind::BeginFill;
  if (auto f = gradient(vm, call)) c.fill = DrawStyle{*f, nullptr};
  send(*t, c);
  return Value();
}

Value line_gradient_style(Vm& vm, const CallInfo& call) {
  auto t = target(vm, call);
  if (!t) return Value();
  auto f = gradient(vm, call);
  if (!f) return Value();
  DrawCommand c;
  c.kind = DrawCommand::Kind::LineFill;
  c.fill = DrawStyle{*f, nullptr};
  send(*t, c);
  return Value();
}

// beginBitmapFill(bitmap, matrix, repeat, smoothing): the matrix maps the bitmap's pixels.
Value begin_bitmap_fill(Vm& vm, const CallInfo& call) {
  auto t = target(vm, call);
  if (!t) return Value();
  DrawCommand c;
  c.kind = DrawCommand::Kind::BeginFill;
  if (auto bitmap = shared_bitmap_of(call.arg(0))) {
    DrawStyle s;
    s.fill.kind = swf::FillKind::Bitmap;
    s.fill.bitmap_id = 0xffff;
    s.fill.matrix = gradient_matrix(vm, call.arg(1).as_object());
    // The bitmap's pixels are twips apart in the shape's records.
    s.fill.matrix.a = Fixed16::from_double(s.fill.matrix.a.to_double() * Twips::kPerPixel);
    s.fill.matrix.b = Fixed16::from_double(s.fill.matrix.b.to_double() * Twips::kPerPixel);
    s.fill.matrix.c = Fixed16::from_double(s.fill.matrix.c.to_double() * Twips::kPerPixel);
    s.fill.matrix.d = Fixed16::from_double(s.fill.matrix.d.to_double() * Twips::kPerPixel);
    s.fill.bitmap_repeat = call.args.size() > 2 ? vm.to_boolean(call.args[2]) : true;
    s.fill.bitmap_smoothed = call.args.size() > 3 && vm.to_boolean(call.args[3]);
    s.bitmap = std::move(bitmap);
    c.fill = std::move(s);
  }
  send(*t, c);
  return Value();
}

// attachBitmap(bitmap, depth, pixelSnapping, smoothing).
Value attach_bitmap(Vm& vm, const CallInfo& call) {
  auto t = target(vm, call);
  if (!t || call.args.size() < 2) return Value();
  auto bitmap = shared_bitmap_of(call.args[0]);
  if (!bitmap) return Value();
  const int depth = int_arg(vm, call, 1, 0) + 16384;
  const bool smoothing = call.args.size() > 3 && vm.to_boolean(call.args[3]);
  t->host->attach_bitmap(t->clip, std::move(bitmap), depth, smoothing);
  return Value();
}

}  // namespace

void install_movie_clip_drawing(Vm& vm) {
  Object* p = vm.clip_proto;
  vm.define_method(p, "lineStyle", line_style);
  vm.define_method(p, "beginFill", begin_fill);
  vm.define_method(p, "beginGradientFill", begin_gradient_fill);
  vm.define_method(p, "moveTo", move_to);
  vm.define_method(p, "lineTo", line_to);
  vm.define_method(p, "curveTo", curve_to);
  vm.define_method(p, "endFill", end_fill);
  vm.define_method(p, "clear", clear);
  vm.define_method(p, "lineGradientStyle", line_gradient_style);
  vm.define_method(p, "beginBitmapFill", begin_bitmap_fill);
  vm.define_method(p, "attachBitmap", attach_bitmap);
}

}  // namespace vantorel::player::avm1::builtins
