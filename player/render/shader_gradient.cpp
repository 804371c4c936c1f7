#include "player/render/shader.h"

#include <algorithm>
#include <cmath>

#include "player/render/shader_util.h"
#include "player/render/simd.h"

namespace vantorel::player::render {

namespace {

// Gradient positions are in 1/65536ths of the ramp (65536 is its end), kept within this.
constexpr int kPositionLimit = 1 << 30;

constexpr float kInvHalfSize = 1.0f / kGradientHalfSize;

// The position of t (0..1 across the ramp), rounded down. Pad clamps it to the ramp here, which
// is cheaper than clamping it later, and makes truncation the floor (NaN lands on 0).
template <Spread spread>
inline int ramp_position(float t) {
  if constexpr (spread == Spread::Pad) {
    const float f = t * 65536.0f;
    return f > 0 ? int(std::min(f, 65535.0f)) : 0;
  }
  const float b = shading::bounded(t * 65536.0f, float(kPositionLimit));
  const int p = int(b);
  return p - (b < float(p) ? 1 : 0);  // the floor without a library call (std::floor is one)
}

// v brought into 0..last (last + 1 a power of two) by the spread mode: Pad holds the ends,
// Repeat wraps, Reflect mirrors every other period.
template <Spread spread>
inline int spread_into(int v, int last) {
  if constexpr (spread == Spread::Pad) return std::clamp(v, 0, last);
  if constexpr (spread == Spread::Repeat) return v & last;
  const int period = 2 * last + 1;
  const int m = v & period;
  return m <= last ? m : period - m;
}

// A blend of neighbouring ramp entries, (a * (256 - w) + b * w) / 256 rounded on each channel
// (a entry i, b entry i + 1, w 0..255), is a * 256 + (b - a) * w + 128 on the two channel pairs
// of a packed pixel: a multiply a pair. The words of the difference wrap, but each channel's
// sum is at most 255 * 256 + 128, so the pair's 32-bit sum is the same as without wrapping.
// Four words an entry (255 of them): red-blue base and difference, alpha-green base and
// difference; then the first and the last colour as they are.
constexpr int kBlendFirst = 4 * 255, kBlendLast = kBlendFirst + 1;

std::vector<uint32_t> blend_table(const uint32_t* colors) {
  constexpr uint32_t kPair = 0x00ff00ffu, kHalf = 0x00800080u;
  std::vector<uint32_t> table(kBlendLast + 1);
  table[kBlendFirst] = colors[0];
  table[kBlendLast] = colors[255];
  for (int i = 0; i < 255; ++i) {
    const uint32_t a = colors[i], b = colors[i + 1];
    uint32_t* e = table.data() + 4 * i;
    e[0] = (a & kPair) * 256 + kHalf;
    e[1] = (b & kPair) - (a & kPair);
    e[2] = ((a >> 8) & kPair) * 256 + kHalf;
    e[3] = ((b >> 8) & kPair) - ((a >> 8) & kPair);
  }
  return table;
}

// The colour at a ramp position (as ramp_position gives it, not yet spread), in one of two
// ways, as Flash's own images show them:
// - At Low quality the ramp is a row of 256 texels, entry i centred on (i + 0.5) / 256, and a
//   pixel blends the two entries around its position, the end entries standing alone in their
//   outer halves (so the seam of a repeated ramp stays hard). A narrow gradient, where a pixel
//   steps over several entries, then climbs in steps of equal size (simple_shapes/gradients,
//   from_shumway/gradient).
// - Otherwise a pixel takes one entry, the ramp shifted by a quarter entry: stops that share a
//   ratio stay bands of one pure colour each (gradient_radial_same_ratios), and an unshifted
//   ramp would draw radial rings a little further out than Flash does.
// ramp is the 256 colours, or to blend the blend table (see blend_table above).
template <Spread spread, bool blend>
inline uint32_t ramp_color(const uint32_t* ramp, int position) {
  if constexpr (!blend) return ramp[spread_into<spread>((position - 64) >> 8, 255)];
  // Before entry 0's centre and past entry 255's the end entries stand alone (a padded
  // gradient has many such pixels).
  const int f = spread_into<spread>(position, 65535) - 128;
  if (f < 0) return ramp[kBlendFirst];
  if (f >= 255 << 8) return ramp[kBlendLast];
  const uint32_t* e = ramp + 4 * (f >> 8);
  const uint32_t w = uint32_t(f & 255);
  constexpr uint32_t kPair = 0x00ff00ffu;
  return (((e[0] + e[1] * w) >> 8) & kPair) | ((e[2] + e[3] * w) & ~kPair);
}

// ramp_position for four values of t at once, the same bit for bit.
template <Spread spread>
inline simd::i32x4 ramp_positions(simd::f32x4 t) {
  using simd::f32x4;
  using simd::i32x4;
  const f32x4 f = t * 65536.0f;
  if constexpr (spread == Spread::Pad) {
    // Zero where f is not above 0 (NaN too) before converting, so every lane converts in range.
    const f32x4 held = simd::select(f32x4(simd::splat(65535.0f)) < f, simd::splat(65535.0f), f);
    return __builtin_convertvector(simd::select(f > 0.0f, held, simd::splat(0)), i32x4);
  }
  const f32x4 limit = simd::splat(float(kPositionLimit));
  const f32x4 b = simd::select(f > -limit, simd::select(f < limit, f, limit), -limit);
  const i32x4 p = __builtin_convertvector(b, i32x4);
  return p + (b < __builtin_convertvector(p, f32x4));  // a true comparison is -1
}

// Fills out[0..length) with the ramp colours of positions along a row: position(gx, gy) gives
// t for a point of gradient space, which steps by (dx, dy) from pixel to pixel. Position is
// called on floats or on vectors of four. The points are stepped one by one as the scalar
// loop does (a sum of n steps rounds differently from n times the step), then four ratios are
// taken at once; vector is false for the reference path.
template <Spread spread, bool blend, bool vector, typename Position>
void shade_row(const uint32_t* ramp, float gx, float gy, float dx, float dy, int length,
               uint32_t* out, Position position) {
  int i = 0;
  if constexpr (vector) {
    for (; i + 4 <= length; i += 4) {
      const float x1 = gx + dx, x2 = x1 + dx, x3 = x2 + dx;
      const float y1 = gy + dy, y2 = y1 + dy, y3 = y2 + dy;
      const simd::f32x4 u{gx, x1, x2, x3}, v{gy, y1, y2, y3};
      gx = x3 + dx;
      gy = y3 + dy;
      int32_t p[4];
      simd::store(p, ramp_positions<spread>(position(u, v)));
      for (int k = 0; k < 4; ++k) out[i + k] = ramp_color<spread, blend>(ramp, p[k]);
    }
  }
  for (; i < length; ++i, gx += dx, gy += dy) {
    out[i] = ramp_color<spread, blend>(ramp, ramp_position<spread>(position(gx, gy)));
  }
}

// A linear gradient's row: the position steps by a constant, here in 16.16 fixed point.
template <Spread spread, bool blend>
void shade_linear_row(const uint32_t* ramp, int64_t position, int64_t step, int length,
                      uint32_t* out) {
  for (int i = 0; i < length; ++i, position += step) {
    out[i] = ramp_color<spread, blend>(ramp, int(position >> 16));
  }
}

template <bool blend>
void shade_linear_spread(Spread spread, const uint32_t* colors, int64_t position, int64_t step,
                         int length, uint32_t* out) {
  switch (spread) {
    case Spread::Pad:
      return shade_linear_row<Spread::Pad, blend>(colors, position, step, length, out);
    case Spread::Repeat:
      return shade_linear_row<Spread::Repeat, blend>(colors, position, step, length, out);
    case Spread::Reflect:
      return shade_linear_row<Spread::Reflect, blend>(colors, position, step, length, out);
  }
}

template <bool blend, bool vector, typename Position>
void shade_spread(Spread spread, const uint32_t* colors, float gx, float gy, float dx, float dy,
                  int length, uint32_t* out, Position position) {
  switch (spread) {
    case Spread::Pad:
      return shade_row<Spread::Pad, blend, vector>(colors, gx, gy, dx, dy, length, out, position);
    case Spread::Repeat:
      return shade_row<Spread::Repeat, blend, vector>(colors, gx, gy, dx, dy, length, out, position);
    case Spread::Reflect:
      return shade_row<Spread::Reflect, blend, vector>(colors, gx, gy, dx, dy, length, out, position);
  }
}

template <typename Position>
void shade_ramp(bool blend, bool vector, Spread spread, const uint32_t* colors, float gx,
                float gy, float dx, float dy, int length, uint32_t* out, Position position) {
  if (vector) {
    if (blend) return shade_spread<true, true>(spread, colors, gx, gy, dx, dy, length, out, position);
    return shade_spread<false, true>(spread, colors, gx, gy, dx, dy, length, out, position);
  }
  if (blend) return shade_spread<true, false>(spread, colors, gx, gy, dx, dy, length, out, position);
  shade_spread<false, false>(spread, colors, gx, gy, dx, dy, length, out, position);
}

// The square root of floats or of vectors of them.
inline float root(float v) { return std::sqrt(v); }
inline simd::f32x4 root(simd::f32x4 v) { return simd::sqrt(v); }

// a / d where d is above 0, else 0 (NaN too), on floats or on vectors of them.
inline float ratio_or_zero(float a, float d) { return d > 0 ? a / d : 0.0f; }
inline simd::f32x4 ratio_or_zero(simd::f32x4 a, simd::f32x4 d) {
  return simd::select(d > 0.0f, a / d, simd::splat(0));
}

}  // namespace

void Shader::set_gradient(const GradientPaint& g, const ColorTransform& color) {
  kind_ = Kind::Gradient;
  gradient_kind_ = g.kind;
  spread_ = g.spread;
  // As Flash does; it also keeps the focal point off the circle, where ratios blow up.
  focal_ = std::clamp(std::isfinite(g.focal) ? g.focal : 0.0f, -0.98f, 0.98f);
  to_paint_ = g.device_to_gradient;
  ramp_ = build_ramp(g, color);
  if (blend_ramp_) blend_table_ = blend_table(ramp_.colors.data());
  opaque_ = ramp_.opaque;
  invisible_ = g.stops.empty();
}

void Shader::shade_gradient(int x, int y, int length, uint32_t* out, bool vector) const {
  const Affine& m = to_paint_;
  const float gx = m.a * (float(x) + 0.5f) + m.c * (float(y) + 0.5f) + m.tx;
  const float gy = m.b * (float(x) + 0.5f) + m.d * (float(y) + 0.5f) + m.ty;
  const uint32_t* colors = blend_ramp_ ? blend_table_.data() : ramp_.colors.data();
  switch (gradient_kind_) {
    case GradientKind::Linear: {
      // Stepped in fixed point when the row stays within range, which saves a float
      // conversion a pixel; otherwise as the other kinds are.
      const double start = (double(gx) / kGradientHalfSize + 1) * 32768;
      const double step = double(m.a) / kGradientHalfSize * 32768;
      const double end = start + step * length;
      if (std::fabs(start) < kPositionLimit && std::fabs(end) < kPositionLimit) {
        const int64_t fixed_start = std::llround(start * 65536), fixed_step = std::llround(step * 65536);
        if (blend_ramp_) return shade_linear_spread<true>(spread_, colors, fixed_start, fixed_step, length, out);
        return shade_linear_spread<false>(spread_, colors, fixed_start, fixed_step, length, out);
      }
      shade_ramp(blend_ramp_, vector, spread_, colors, gx, gy, m.a, m.b, length, out,
                 [](auto u, auto) { return (u * kInvHalfSize + 1) * 0.5f; });
      return;
    }
    case GradientKind::Radial:
      // Blending entries, the scalar loop measures a little faster here (shader_bench).
      shade_ramp(blend_ramp_, vector && !blend_ramp_, spread_, colors, gx, gy, m.a, m.b, length,
                 out, [](auto u, auto v) { return root(u * u + v * v) * kInvHalfSize; });
      return;
    case GradientKind::Focal: {
      // The ratio of a point p is how far along the ray from the focal point F through p it
      // lies, the circle being at 1: solve |F + s (p - F)| = R for s, and the ratio is 1 / s.
      const float fx = focal_ * kGradientHalfSize;
      const float c = fx * fx - kGradientHalfSize * kGradientHalfSize;
      shade_ramp(blend_ramp_, vector, spread_, colors, gx, gy, m.a, m.b, length, out,
                 [fx, c](auto u, auto v) {
        const auto dx = u - fx;
        const auto a = dx * dx + v * v;
        const auto b = fx * dx;
        return ratio_or_zero(a, root(b * b - a * c) - b);
      });
      return;
    }
  }
}

}  // namespace vantorel::player::render
