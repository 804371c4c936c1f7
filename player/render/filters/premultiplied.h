#pragma once
// Channel arithmetic on premultiplied 0xAARRGGBB pixels shared by the filters.

#include <algorithm>
#include <cstdint>

namespace vantorel::player::render::filters {

// a * b / 255, rounded.
inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// Every channel times k / 255.
inline uint32_t scale_pixel(uint32_t p, uint32_t k) {
  return mul255(p >> 24, k) << 24 | mul255((p >> 16) & 0xff, k) << 16 |
         mul255((p >> 8) & 0xff, k) << 8 | mul255(p & 0xff, k);
}

// Channel by channel, clamped.
inline uint32_t add_pixels(uint32_t p, uint32_t q) {
  auto sum = [](uint32_t a, uint32_t b, int shift) {
    return std::min<uint32_t>(255, ((a >> shift) & 0xff) + ((b >> shift) & 0xff)) << shift;
  };
  return sum(p, q, 24) | sum(p, q, 16) | sum(p, q, 8) | sum(p, q, 0);
}

// A straight colour at coverage k, premultiplied.
inline uint32_t shade_of(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t k) {
  const uint32_t ka = mul255(k, a);
  return ka << 24 | mul255(r, ka) << 16 | mul255(g, ka) << 8 | mul255(b, ka);
}

}  // namespace vantorel::player::render::filters
