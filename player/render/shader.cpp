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

// (a * (256 - w) + b * w) / 256, rounded, on each channel of two packed pixels, w in 0..256.
inline uint32_t lerp_pixel(uint32_t a, uint32_t b, uint32_t w) {
  constexpr uint32_t kPair = 0x00ff00ffu, kHalf = 0x00800080u;
  const uint32_t rb = ((a & kPair) * (256 - w) + (b & kPair) * w + kHalf) >> 8;
  const uint32_t ag = ((a >> 8) & kPair) * (256 - w) + ((b >> 8) & kPair) * w + kHalf;
  return (rb & kPair) | (ag & ~kPair);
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
template <Spread spread, bool blend>
inline uint32_t ramp_color(const uint32_t* colors, int position) {
  if constexpr (!blend) return colors[spread_into<spread>((position - 64) >> 8, 255)];
  const int f = spread_into<spread>(position, 65535) - 128;
  if (f < 0) return colors[0];
  const int i = f >> 8;
  if (i >= 255) return colors[255];
  const uint32_t w = uint32_t(f & 255);
  return w == 0 ? colors[i] : lerp_pixel(colors[i], colors[i + 1], w);
}

// Fills out[0..length) with the ramp colours of positions along a row: position(gx, gy) gives
// t for a point of gradient space, which steps by (dx, dy) from pixel to pixel.
template <Spread spread, bool blend, typename Position>
void shade_row(const uint32_t* colors, float gx, float gy, float dx, float dy, int length,
               uint32_t* out, Position position) {
  for (int i = 0; i < length; ++i, gx += dx, gy += dy) {
    out[i] = ramp_color<spread, blend>(colors, ramp_position<spread>(position(gx, gy)));
  }
}

// A linear gradient's row: the position steps by a constant, here in 16.16 fixed point.
template <Spread spread, bool blend>
void shade_linear_row(const uint32_t* colors, int64_t position, int64_t step, int length,
                      uint32_t* out) {
  for (int i = 0; i < length; ++i, position += step) {
    out[i] = ramp_color<spread, blend>(colors, int(position >> 16));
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
  const uint32_t* colors = ramp_.colors.data();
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

}  // namespace

// The four texels around (i + wu / 256, j + wv / 256), weighted; wu and wv in 0..255.
uint32_t Shader::bilinear(int i, int j, uint32_t wu, uint32_t wv) const {
  uint32_t tl, tr, bl, br;
  if (i >= 0 && j >= 0 && i + 1 < image_.width && j + 1 < image_.height) {
    const uint32_t* row = image_.row(j) + i;
    const uint32_t* below = image_.row(j + 1) + i;
    tl = row[0], tr = row[1], bl = below[0], br = below[1];
  } else {
    tl = texel(i, j), tr = texel(i + 1, j), bl = texel(i, j + 1), br = texel(i + 1, j + 1);
  }
  // Vertically first, as the unrotated row path does, so both give the same pixels.
  return pack(mix(mix(spread(tl), spread(bl), wv), mix(spread(tr), spread(br), wv), wu));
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
bool Shader::shade_bilinear_row(int64_t fu, int64_t fv, int64_t step_u, int length,
                                uint32_t* out) const {
  const int64_t last = fu + step_u * (length - 1);
  const int lo = int(std::min(fu, last) >> 16), hi = int(std::max(fu, last) >> 16) + 1;
  if (hi - lo > 2 * length + 4) return false;
  const int j = int(fv >> 16);
  const uint64_t wv = uint64_t(fv >> 8) & 255;
  columns_.resize(size_t(hi - lo + 1));
  // Two pixels at a time: the lanes of two spread pixels side by side in one vector, which is
  // mix() on both at once (the same sums, so the same pixels).
  typedef uint16_t Lanes8 __attribute__((vector_size(16)));
  typedef uint8_t Bytes8 __attribute__((vector_size(8)));
  int i = lo;
  if (j >= 0 && j + 1 < image_.height) {
    // Columns inside the image read both rows directly, two at a time.
    const uint32_t* top = image_.row(j);
    const uint32_t* bottom = image_.row(j + 1);
    for (; i <= hi && i < 0; ++i) columns_[size_t(i - lo)] = mix(spread(texel(i, j)), spread(texel(i, j + 1)), wv);
    const uint16_t w = uint16_t(wv);
    for (; i + 1 <= hi && i + 1 < image_.width; i += 2) {
      Bytes8 t, u;
      std::memcpy(&t, top + i, sizeof t);
      std::memcpy(&u, bottom + i, sizeof u);
      const Lanes8 mixed = (__builtin_convertvector(t, Lanes8) * uint16_t(256 - w) +
                            __builtin_convertvector(u, Lanes8) * w) >> 8;
      std::memcpy(&columns_[size_t(i - lo)], &mixed, sizeof mixed);
    }
  }
  for (; i <= hi; ++i) columns_[size_t(i - lo)] = mix(spread(texel(i, j)), spread(texel(i, j + 1)), wv);
  const uint64_t* columns = columns_.data();
  int k = 0;
  for (; k + 2 <= length; k += 2, fu += 2 * step_u) {
    const int64_t fu1 = fu + step_u;
    const size_t i0 = size_t(int(fu >> 16) - lo), i1 = size_t(int(fu1 >> 16) - lo);
    const uint64_t left[2] = {columns[i0], columns[i1]}, right[2] = {columns[i0 + 1], columns[i1 + 1]};
    Lanes8 a, b;
    std::memcpy(&a, left, sizeof a);
    std::memcpy(&b, right, sizeof b);
    const uint16_t w0 = uint16_t((fu >> 8) & 255), w1 = uint16_t((fu1 >> 8) & 255);
    const Lanes8 w{w0, w0, w0, w0, w1, w1, w1, w1};
    const Bytes8 pixels = __builtin_convertvector((a * (256 - w) + b * w) >> 8, Bytes8);
    std::memcpy(out + k, &pixels, sizeof pixels);
  }
  for (; k < length; ++k, fu += step_u) {
    const size_t i = size_t(int(fu >> 16) - lo);
    out[k] = pack(mix(columns[i], columns[i + 1], uint64_t(fu >> 8) & 255));
  }
  return true;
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
  if (smooth_ && step_v == 0 && shade_bilinear_row(fu, fv, step_u, length, out)) return true;
  for (int k = 0; k < length; ++k, fu += step_u, fv += step_v) {
    const int i = int(fu >> 16), j = int(fv >> 16);
    if (smooth_) {
      out[k] = bilinear(i, j, uint32_t(fu >> 8) & 255, uint32_t(fv >> 8) & 255);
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
  for (int i = 0; i < length; ++i) out[i] = premultiply(color_.apply(unpremultiply(out[i])));
}

}  // namespace vantorel::player::render
