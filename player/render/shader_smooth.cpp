#include "player/render/shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/render/shader_util.h"

namespace vantorel::player::render {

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
  constexpr float kLimit = shading::kTexelLimit;
  u = shading::bounded(u - 0.5f, kLimit);
  v = shading::bounded(v - 0.5f, kLimit);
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

// A span of bilinear samples in 16.16 fixed point (u and v already half a texel back, so a
// sample's top-left texel is at their whole parts), stepping by step_u and step_v.
void Shader::shade_smooth_fixed(int64_t fu, int64_t fv, int64_t step_u, int64_t step_v,
                                int length, uint32_t* out) const {
  if (step_v == 0 && shade_bilinear_row(fu, fv, step_u, length, out)) return;
  // Two pixels at a time: where both have their four texels inside the image, the columns of
  // each blended vertically, then both pixels' columns in one vector.
  const auto inside = [this](int i, int j) { return i >= 0 && j >= 0 && i + 1 < image_.width && j + 1 < image_.height; };
  const ptrdiff_t stride = image_.stride;
  int k = 0;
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
  if (k < length) {  // the last pixel of an odd span
    const int i = int(fu >> 16), j = int(fv >> 16);
    const uint32_t wu = uint32_t(fu >> 8) & 255, wv = uint32_t(fv >> 8) & 255;
    if (inside(i, j)) {
      const uint32_t* top = image_.row(j) + i;
      out[k] = bilinear4(top, top + stride, wu, wv);
    } else {
      out[k] = bilinear(i, j, wu, wv);
    }
  }
}

}  // namespace vantorel::player::render
