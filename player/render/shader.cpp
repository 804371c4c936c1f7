#include "player/render/shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/render/pixel.h"

namespace vantorel::player::render {

namespace {

// Keeps float-to-int conversions defined for any input, NaN included (it lands on -limit).
float bounded(float v, float limit) {
  if (!(v > -limit)) return -limit;
  return v < limit ? v : limit;
}

// Gradient positions are in 1/65536ths of the ramp (65536 is its end), kept within this.
constexpr int kPositionLimit = 1 << 30;

// The position of t (0..1 across the ramp), rounded down. Pad clamps it to the ramp here, which
// is cheaper than clamping it later, and makes truncation the floor (NaN lands on 0).
template <Spread spread>
inline int ramp_position(float t) {
  if constexpr (spread == Spread::Pad) {
    const float f = t * 65536.0f;
    return f > 0 ? int(std::min(f, 65535.0f)) : 0;
  }
  const float b = bounded(t * 65536.0f, float(kPositionLimit));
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

// Fills out[0..length) with the ramp colours of positions along a row: position(gx, gy) gives
// t for a point of gradient space, which steps by (dx, dy) from pixel to pixel.
template <Spread spread, bool blend, typename Position>
void shade_row(const uint32_t* ramp, float gx, float gy, float dx, float dy, int length,
               uint32_t* out, Position position) {
  for (int i = 0; i < length; ++i, gx += dx, gy += dy) {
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

template <bool blend, typename Position>
void shade_spread(Spread spread, const uint32_t* colors, float gx, float gy, float dx, float dy,
                  int length, uint32_t* out, Position position) {
  switch (spread) {
    case Spread::Pad:
      return shade_row<Spread::Pad, blend>(colors, gx, gy, dx, dy, length, out, position);
    case Spread::Repeat:
      return shade_row<Spread::Repeat, blend>(colors, gx, gy, dx, dy, length, out, position);
    case Spread::Reflect:
      return shade_row<Spread::Reflect, blend>(colors, gx, gy, dx, dy, length, out, position);
  }
}

template <typename Position>
void shade_ramp(bool blend, Spread spread, const uint32_t* colors, float gx, float gy, float dx,
                float dy, int length, uint32_t* out, Position position) {
  if (blend) return shade_spread<true>(spread, colors, gx, gy, dx, dy, length, out, position);
  shade_spread<false>(spread, colors, gx, gy, dx, dy, length, out, position);
}

// True when a device pixel spans more than one texel along both device axes.
bool drawn_smaller(const Affine& device_to_image) {
  const Affine& m = device_to_image;
  return m.a * m.a + m.b * m.b > 1 && m.c * m.c + m.d * m.d > 1;
}

int wrap(int i, int n) {
  const int m = i % n;
  return m < 0 ? m + n : m;
}

}  // namespace

Shader::Shader(const Paint& paint, const ColorTransform& color, bool low_quality)
    : color_(color), blend_ramp_(low_quality) {
  if (const auto* s = std::get_if<SolidPaint>(&paint)) {
    kind_ = Kind::Solid;
    solid_ = premultiply(color.apply(s->argb));
    opaque_ = alpha_of(solid_) == 255;
    invisible_ = alpha_of(solid_) == 0;
  } else if (const auto* g = std::get_if<GradientPaint>(&paint)) {
    kind_ = Kind::Gradient;
    gradient_kind_ = g->kind;
    spread_ = g->spread;
    // As Flash does; it also keeps the focal point off the circle, where ratios blow up.
    focal_ = std::clamp(std::isfinite(g->focal) ? g->focal : 0.0f, -0.98f, 0.98f);
    to_paint_ = g->device_to_gradient;
    ramp_ = build_ramp(*g, color);
    if (blend_ramp_) blend_table_ = blend_table(ramp_.colors.data());
    opaque_ = ramp_.opaque;
    invisible_ = g->stops.empty();
  } else if (const auto* b = std::get_if<BitmapPaint>(&paint)) {
    kind_ = Kind::Bitmap;
    image_ = b->image;
    to_paint_ = b->device_to_image;
    repeat_ = b->repeat;
    // Low quality samples the nearest texel, except that a smoothed bitmap drawn smaller than
    // its texels is still filtered, as Flash mip-maps it (corpus acid-large, a photo zoomed
    // from 0.2 to 0.9 px a texel, matches only so).
    smooth_ = b->smooth && (!low_quality || drawn_smaller(to_paint_));
    invisible_ = image_.pixels == nullptr || image_.width <= 0 || image_.height <= 0 ||
                 image_.stride < image_.width;
    opaque_ = false;
  }
}

void Shader::shade(int x, int y, int length, uint32_t* out) const {
  switch (kind_) {
    case Kind::Solid:
      std::fill(out, out + length, solid_);
      return;
    case Kind::Gradient:
      shade_gradient(x, y, length, out);
      return;
    case Kind::Bitmap:
      shade_bitmap(x, y, length, out);
      return;
  }
}

void Shader::shade_gradient(int x, int y, int length, uint32_t* out) const {
  const Affine& m = to_paint_;
  const float gx = m.a * (float(x) + 0.5f) + m.c * (float(y) + 0.5f) + m.tx;
  const float gy = m.b * (float(x) + 0.5f) + m.d * (float(y) + 0.5f) + m.ty;
  const uint32_t* colors = blend_ramp_ ? blend_table_.data() : ramp_.colors.data();
  constexpr float kInvHalf = 1.0f / kGradientHalfSize;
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
      shade_ramp(blend_ramp_, spread_, colors, gx, gy, m.a, m.b, length, out,
                 [](float u, float) { return (u * kInvHalf + 1) * 0.5f; });
      return;
    }
    case GradientKind::Radial:
      shade_ramp(blend_ramp_, spread_, colors, gx, gy, m.a, m.b, length, out,
                 [](float u, float v) { return std::sqrt(u * u + v * v) * kInvHalf; });
      return;
    case GradientKind::Focal: {
      // The ratio of a point p is how far along the ray from the focal point F through p it
      // lies, the circle being at 1: solve |F + s (p - F)| = R for s, and the ratio is 1 / s.
      const float fx = focal_ * kGradientHalfSize;
      const float c = fx * fx - kGradientHalfSize * kGradientHalfSize;
      shade_ramp(blend_ramp_, spread_, colors, gx, gy, m.a, m.b, length, out,
                 [fx, c](float u, float v) {
        const float dx = u - fx;
        const float a = dx * dx + v * v;
        const float b = fx * dx;
        const float denominator = std::sqrt(b * b - a * c) - b;
        return denominator > 0 ? a / denominator : 0.0f;
      });
      return;
    }
  }
}

uint32_t Shader::texel(int i, int j) const {
  if (repeat_) {
    i = wrap(i, image_.width);
    j = wrap(j, image_.height);
  } else {
    i = std::clamp(i, 0, image_.width - 1);
    j = std::clamp(j, 0, image_.height - 1);
  }
  return image_.row(j)[i];
}

uint32_t Shader::sample_nearest(float u, float v) const {
  constexpr float kLimit = float(1 << 28);
  return texel(int(std::floor(bounded(u, kLimit))), int(std::floor(bounded(v, kLimit))));
}

namespace {

// A pixel's four channels in the four 16-bit lanes of a uint64_t, so one multiply weights them
// all: a channel times a weight of 0..256 still fits its lane.
uint64_t spread(uint32_t p) {
  const uint64_t q = p;
  return (q & 0xff) | (q & 0xff00) << 8 | (q & 0xff0000) << 16 | (q & 0xff000000) << 24;
}

uint32_t pack(uint64_t q) {
  return uint32_t((q & 0xff) | (q >> 8 & 0xff00) | (q >> 16 & 0xff0000) | (q >> 24 & 0xff000000));
}

// (a * (256 - w) + b * w) / 256 in every lane, w in 0..256.
uint64_t mix(uint64_t a, uint64_t b, uint64_t w) {
  return ((a * (256 - w) + b * w) >> 8) & 0x00ff00ff00ff00ffull;
}

typedef uint16_t Lanes8 __attribute__((vector_size(16)));
typedef uint8_t Bytes8 __attribute__((vector_size(8)));

// a * (256 - w) + b * w in every 16-bit lane, as a * 256 + (b - a) * w: the sum is at most
// 255 * 256, so the wrapping arithmetic of the lanes gives it exactly, with one multiply.
inline Lanes8 weigh(Lanes8 a, Lanes8 b, Lanes8 w) { return (a << 8) + (b - a) * w; }

// Two texels of each of two rows blended into two columns (spread, as mix() gives them).
inline void mix_columns2(const uint32_t* top, const uint32_t* bottom, Lanes8 wv, uint64_t* columns) {
  Bytes8 t, b;
  std::memcpy(&t, top, sizeof t);
  std::memcpy(&b, bottom, sizeof b);
  const Lanes8 mixed =
      weigh(__builtin_convertvector(t, Lanes8), __builtin_convertvector(b, Lanes8), wv) >> 8;
  std::memcpy(columns, &mixed, sizeof mixed);
}

// Two pixels, each between its left and right column (pairs: the two lefts, then the two
// rights), at the weights in the high bytes of fraction's lanes (the first four for the first
// pixel).
inline void mix_pixels2(const uint64_t* pairs, Lanes8 fraction, uint32_t* out) {
  Lanes8 a, b;
  std::memcpy(&a, pairs, sizeof a);
  std::memcpy(&b, pairs + 2, sizeof b);
  const Bytes8 pixels = __builtin_convertvector(weigh(a, b, fraction >> 8) >> 8, Bytes8);
  std::memcpy(out, &pixels, sizeof pixels);
}

// Two pixels between columns c0, c0 + 1 and c1, c1 + 1.
inline void mix_pixels2(const uint64_t* columns, int c0, int c1, Lanes8 fraction, uint32_t* out) {
  const uint64_t pairs[4] = {columns[c0], columns[c1], columns[c0 + 1], columns[c1 + 1]};
  mix_pixels2(pairs, fraction, out);
}

// The four texels at top[0..1] and bottom[0..1] weighted, wu and wv in 0..255: vertically
// first, as the unrotated row path does, so both give the same pixels (both columns at once, as
// mix_columns2 blends them), then the two columns as mix() does.
inline uint32_t bilinear4(const uint32_t* top, const uint32_t* bottom, uint32_t wu, uint32_t wv) {
  uint64_t columns[2];
  mix_columns2(top, bottom, Lanes8{} + uint16_t(wv), columns);
  return pack(mix(columns[0], columns[1], wu));
}

}  // namespace

// The four texels around (i + wu / 256, j + wv / 256), weighted; wu and wv in 0..255.
uint32_t Shader::bilinear(int i, int j, uint32_t wu, uint32_t wv) const {
  if (i >= 0 && j >= 0 && i + 1 < image_.width && j + 1 < image_.height) {
    return bilinear4(image_.row(j) + i, image_.row(j + 1) + i, wu, wv);
  }
  const uint32_t top[2] = {texel(i, j), texel(i + 1, j)}, bottom[2] = {texel(i, j + 1), texel(i + 1, j + 1)};
  return bilinear4(top, bottom, wu, wv);
}

uint32_t Shader::sample_bilinear(float u, float v) const {
  constexpr float kLimit = float(1 << 28);
  u = bounded(u - 0.5f, kLimit);
  v = bounded(v - 0.5f, kLimit);
  const float fu = std::floor(u), fv = std::floor(v);
  return bilinear(int(fu), int(fv), uint32_t((u - fu) * 256.0f), uint32_t((v - fv) * 256.0f));
}

// A row of bilinear samples where v stays put (an unrotated image): each texel column the row
// reads is blended between the two texel rows once, and each pixel then only blends two
// columns. False (nothing done) when the row would read far more columns than it has pixels.
// The vector steps work on two spread pixels side by side, which is mix() on both at once (the
// same sums, so the same pixels).
bool Shader::shade_bilinear_row(int64_t fu, int64_t fv, int64_t step_u, int length,
                                uint32_t* out) const {
  const int64_t last = fu + step_u * (length - 1);
  const int lo = int(std::min(fu, last) >> 16), hi = int(std::max(fu, last) >> 16) + 1;
  if (hi - lo > 2 * length + 4) return false;
  const int j = int(fv >> 16);
  const uint64_t wv = uint64_t(fv >> 8) & 255;
  columns_.resize(size_t(hi - lo + 1));
  uint64_t* columns = columns_.data();
  int i = lo;
  if (j >= 0 && j + 1 < image_.height) {
    // Columns inside the image read both rows directly.
    const uint32_t* top = image_.row(j);
    const uint32_t* bottom = image_.row(j + 1);
    for (; i <= hi && i < 0; ++i) columns[i - lo] = mix(spread(texel(i, j)), spread(texel(i, j + 1)), wv);
    const Lanes8 weights = Lanes8{} + uint16_t(wv);
    for (; i + 3 <= hi && i + 3 < image_.width; i += 4) {
      mix_columns2(top + i, bottom + i, weights, columns + (i - lo));
      mix_columns2(top + i + 2, bottom + i + 2, weights, columns + (i - lo + 2));
    }
  }
  for (; i <= hi; ++i) columns[i - lo] = mix(spread(texel(i, j)), spread(texel(i, j + 1)), wv);
  // The weights step in 16-bit lanes holding u's fraction, which wraps as u's low bits do.
  const uint16_t f = uint16_t(fu), s = uint16_t(step_u);
  const uint16_t f1 = uint16_t(f + s), f2 = uint16_t(f1 + s), f3 = uint16_t(f2 + s);
  Lanes8 first{f, f, f, f, f1, f1, f1, f1}, second{f2, f2, f2, f2, f3, f3, f3, f3};
  const Lanes8 fraction_step = Lanes8{} + uint16_t(4 * s);
  int k = 0;
  for (; k + 4 <= length; k += 4, fu += 4 * step_u) {
    const int c0 = int(fu >> 16) - lo, c1 = int((fu + step_u) >> 16) - lo;
    const int c2 = int((fu + 2 * step_u) >> 16) - lo, c3 = int((fu + 3 * step_u) >> 16) - lo;
    mix_pixels2(columns, c0, c1, first, out + k);
    mix_pixels2(columns, c2, c3, second, out + k + 2);
    first += fraction_step;
    second += fraction_step;
  }
  for (; k < length; ++k, fu += step_u) {
    const int c = int(fu >> 16) - lo;
    out[k] = pack(mix(columns[c], columns[c + 1], uint64_t(fu >> 8) & 255));
  }
  return true;
}

// A row of nearest texels where v stays put (an unrotated image): one texel row, and u stepped
// and brought into it without a division a pixel.
void Shader::shade_nearest_row(int64_t fu, int64_t fv, int64_t step_u, int length,
                               uint32_t* out) const {
  const int w = image_.width, j = int(fv >> 16);
  if (!repeat_) {
    const uint32_t* row = image_.row(std::clamp(j, 0, image_.height - 1));
    int k = 0;
    if (step_u > 0) {
      // Left of the image, then inside it without clamping (as many pixels as stay inside),
      // then right of it.
      for (; k < length && fu < 0; ++k, fu += step_u) out[k] = row[0];
      const int64_t room = (int64_t(w) << 16) - fu;
      const int inside = room <= 0 ? 0 : int(std::min<int64_t>(length - k, (room + step_u - 1) / step_u));
      for (const int end = k + inside; k < end; ++k, fu += step_u) out[k] = row[fu >> 16];
    }
    for (; k < length; ++k, fu += step_u) out[k] = row[std::clamp(int(fu >> 16), 0, w - 1)];
    return;
  }
  const uint32_t* row = image_.row(wrap(j, image_.height));
  // u within one period of the image: its texel is (fu >> 16) mod w, as wrap() gives it.
  const int64_t period = int64_t(w) << 16;
  const int64_t step = step_u % period;
  int64_t u = fu % period;
  if (u < 0) u += period;
  if (step >= 0) {
    for (int k = 0; k < length; ++k) {
      out[k] = row[u >> 16];
      u += step;
      if (u >= period) u -= period;
    }
  } else {
    for (int k = 0; k < length; ++k) {
      out[k] = row[u >> 16];
      u += step;
      if (u < 0) u += period;
    }
  }
}

// The span in 16.16 fixed point, stepping without floor() per pixel; false (nothing done) when
// its coordinates are too far out for that.
bool Shader::shade_bitmap_fixed(float u, float v, float du, float dv, int length,
                                uint32_t* out) const {
  constexpr float kLimit = float(1 << 28);
  const float u_end = u + du * float(length), v_end = v + dv * float(length);
  for (float c : {u, v, u_end, v_end}) {
    if (!(std::fabs(c) < kLimit)) return false;
  }
  if (smooth_) {
    u -= 0.5f;
    v -= 0.5f;
  }
  int64_t fu = std::llround(double(u) * 65536), fv = std::llround(double(v) * 65536);
  const int64_t step_u = std::llround(double(du) * 65536), step_v = std::llround(double(dv) * 65536);
  if (step_v == 0) {
    if (!smooth_) {
      shade_nearest_row(fu, fv, step_u, length, out);
      return true;
    }
    if (shade_bilinear_row(fu, fv, step_u, length, out)) return true;
  }
  int k = 0;
  if (smooth_) {
    // Two pixels at a time: where both have their four texels inside the image, the columns
    // of each blended vertically, then both pixels' columns in one vector.
    const auto inside = [this](int i, int j) { return i >= 0 && j >= 0 && i + 1 < image_.width && j + 1 < image_.height; };
    const ptrdiff_t stride = image_.stride;
    for (; k + 2 <= length; k += 2) {
      const int64_t fu1 = fu + step_u, fv1 = fv + step_v;
      const int i0 = int(fu >> 16), j0 = int(fv >> 16), i1 = int(fu1 >> 16), j1 = int(fv1 >> 16);
      if (!inside(i0, j0) || !inside(i1, j1)) {
        out[k] = bilinear(i0, j0, uint32_t(fu >> 8) & 255, uint32_t(fv >> 8) & 255);
        out[k + 1] = bilinear(i1, j1, uint32_t(fu1 >> 8) & 255, uint32_t(fv1 >> 8) & 255);
        fu = fu1 + step_u;
        fv = fv1 + step_v;
        continue;
      }
      uint64_t columns[4];
      const uint32_t* top0 = image_.row(j0) + i0;
      const uint32_t* top1 = image_.row(j1) + i1;
      mix_columns2(top0, top0 + stride, Lanes8{} + uint16_t((fv >> 8) & 255), columns);
      mix_columns2(top1, top1 + stride, Lanes8{} + uint16_t((fv1 >> 8) & 255), columns + 2);
      const uint16_t w0 = uint16_t((fu >> 8) & 255), w1 = uint16_t((fu1 >> 8) & 255);
      // columns: left and right of pixel 0, then of pixel 1; lanes 0-3 of each weight pixel 0.
      const uint64_t pairs[4] = {columns[0], columns[2], columns[1], columns[3]};
      mix_pixels2(pairs, Lanes8{w0, w0, w0, w0, w1, w1, w1, w1} << 8, out + k);
      fu = fu1 + step_u;
      fv = fv1 + step_v;
    }
  }
  for (; k < length; ++k, fu += step_u, fv += step_v) {
    const int i = int(fu >> 16), j = int(fv >> 16);
    if (smooth_) {
      const uint32_t wu = uint32_t(fu >> 8) & 255, wv = uint32_t(fv >> 8) & 255;
      if (i >= 0 && j >= 0 && i + 1 < image_.width && j + 1 < image_.height) {
        const uint32_t* top = image_.row(j) + i;
        out[k] = bilinear4(top, top + image_.stride, wu, wv);
      } else {
        out[k] = bilinear(i, j, wu, wv);
      }
    } else if (i >= 0 && j >= 0 && i < image_.width && j < image_.height) {
      out[k] = image_.row(j)[i];
    } else {
      out[k] = texel(i, j);
    }
  }
  return true;
}

void Shader::shade_bitmap(int x, int y, int length, uint32_t* out) const {
  if (invisible_) {
    std::fill(out, out + length, 0u);
    return;
  }
  const Affine& m = to_paint_;
  float u = m.a * (float(x) + 0.5f) + m.c * (float(y) + 0.5f) + m.tx;
  float v = m.b * (float(x) + 0.5f) + m.d * (float(y) + 0.5f) + m.ty;
  if (!shade_bitmap_fixed(u, v, m.a, m.b, length, out)) {
    for (int i = 0; i < length; ++i, u += m.a, v += m.b) {
      out[i] = smooth_ ? sample_bilinear(u, v) : sample_nearest(u, v);
    }
  }
  if (color_.identity()) return;
  // The transform works on each channel alone, so a table of what it makes of each value
  // replaces its float maths and rounding calls a pixel. An opaque texel (most are) always
  // comes out with one alpha, so a second table holds its channels already premultiplied.
  // The table costs what 256 pixels do, so the first pixels of a bitmap go without.
  if (transform_table_.empty() && (untabled_pixels_ += int64_t(length)) < 256) {
    for (int i = 0; i < length; ++i) out[i] = premultiply(color_.apply(unpremultiply(out[i])));
    return;
  }
  if (transform_table_.empty()) {
    transform_table_.resize(512);
    for (uint32_t v = 0; v < 256; ++v) transform_table_[v] = color_.apply(v * 0x01010101u);
    const uint32_t alpha = transform_table_[255] & 0xff000000u;
    for (uint32_t v = 0; v < 256; ++v) transform_table_[256 + v] = premultiply(alpha | (transform_table_[v] & 0x00ffffffu));
  }
  const uint32_t* t = transform_table_.data();
  const uint32_t* opaque = t + 256;
  for (int i = 0; i < length; ++i) {
    const uint32_t p = out[i];
    if (alpha_of(p) == 255) {
      out[i] = (opaque[(p >> 16) & 255] & 0xffff0000u) | (opaque[(p >> 8) & 255] & 0x0000ff00u) |
               (opaque[p & 255] & 0x000000ffu);
      continue;
    }
    const uint32_t s = unpremultiply(p);
    out[i] = premultiply((t[s >> 24] & 0xff000000u) | (t[(s >> 16) & 255] & 0x00ff0000u) |
                         (t[(s >> 8) & 255] & 0x0000ff00u) | (t[s & 255] & 0x000000ffu));
  }
}

}  // namespace vantorel::player::render
