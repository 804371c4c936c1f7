#pragma once
// Arithmetic on packed premultiplied ARGB pixels: scaling by an 8-bit factor and source-over.

#include <cstdint>

namespace vantorel::player::render {

inline uint32_t alpha_of(uint32_t p) { return p >> 24; }

// Scales all four channels by f / 256, f in 0..256, two channels per multiply.
inline uint32_t scale_pixel(uint32_t p, uint32_t f) {
  const uint32_t rb = ((p & 0x00ff00ffu) * f >> 8) & 0x00ff00ffu;
  const uint32_t ag = ((p >> 8) & 0x00ff00ffu) * f & 0xff00ff00u;
  return rb | ag;
}

// 0..255 to the 0..256 factor scale_pixel takes, so 255 keeps a pixel unchanged.
inline uint32_t factor_of(uint32_t v) { return v + (v >> 7); }

// The factor (for scale_pixel) that keeps what a source of alpha a leaves of the pixel below.
// 256 - a rather than 256 - factor_of(a): the destination's alpha d * (256 - a) / 256 rounds
// down to exactly 255 - a when d is 255, so source-over onto an opaque pixel stays opaque.
inline uint32_t over_factor(uint32_t a) { return 256 - a; }

// Source-over of a premultiplied source scaled by coverage (0..255) onto dst.
inline uint32_t blend_over(uint32_t dst, uint32_t src, uint32_t coverage) {
  const uint32_t s = coverage == 255 ? src : scale_pixel(src, factor_of(coverage));
  return s + scale_pixel(dst, over_factor(alpha_of(s)));
}

inline uint8_t mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Straight ARGB to premultiplied.
inline uint32_t premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  return (a << 24) | (uint32_t(mul255((argb >> 16) & 255, a)) << 16) |
         (uint32_t(mul255((argb >> 8) & 255, a)) << 8) | mul255(argb & 255, a);
}

// Premultiplied to straight ARGB (colour channels are clamped to alpha first).
inline uint32_t unpremultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto un = [a](uint32_t c) {
    if (c > a) c = a;
    return (c * 255 + a / 2) / a;
  };
  return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

}  // namespace vantorel::player::render
