#include "player/render/blend.h"

#include <algorithm>
#include <cstring>

#include "player/render/pixel.h"

namespace vantorel::player::render {

namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Words16 __attribute__((vector_size(32)));

// The end of the run of full coverage starting at i.
int full_run_end(const uint8_t* coverage, int i, int length) {
  while (i < length && coverage[i] == 255) ++i;
  return i;
}

// Four pixels of dst scaled channel by channel by factors (0..256), as scale_pixel does.
Bytes16 scale4(Bytes16 d, const Words16& factors) {
  const Words16 wide = __builtin_convertvector(d, Words16);
  return __builtin_convertvector((wide * factors) >> 8, Bytes16);
}

Bytes16 load4(const uint32_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store4(uint32_t* p, Bytes16 v) { std::memcpy(p, &v, sizeof v); }

// One colour over a run of pixels at full coverage.
void over_run(uint32_t* dst, int n, uint32_t color) {
  const uint32_t a = alpha_of(color);
  if (a == 255) {
    std::fill(dst, dst + n, color);
    return;
  }
  const uint16_t inverse = uint16_t(over_factor(a));
  Words16 factors;
  for (int k = 0; k < 16; ++k) factors[k] = inverse;
  const uint32_t colors[4] = {color, color, color, color};
  const Bytes16 source = load4(colors);
  int i = 0;
  for (; i + 4 <= n; i += 4) store4(dst + i, source + scale4(load4(dst + i), factors));
  for (; i < n; ++i) dst[i] = color + scale_pixel(dst[i], inverse);
}

// Colours over a run of pixels at full coverage.
void over_run(uint32_t* dst, int n, const uint32_t* colors) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t a0 = alpha_of(colors[i]), a1 = alpha_of(colors[i + 1]);
    const uint32_t a2 = alpha_of(colors[i + 2]), a3 = alpha_of(colors[i + 3]);
    if ((a0 & a1 & a2 & a3) == 255) {
      std::memcpy(dst + i, colors + i, 16);
      continue;
    }
    const uint16_t f[4] = {uint16_t(over_factor(a0)), uint16_t(over_factor(a1)),
                           uint16_t(over_factor(a2)), uint16_t(over_factor(a3))};
    Words16 factors;
    for (int k = 0; k < 16; ++k) factors[k] = f[k / 4];
    store4(dst + i, load4(colors + i) + scale4(load4(dst + i), factors));
  }
  for (; i < n; ++i) dst[i] = colors[i] + scale_pixel(dst[i], over_factor(alpha_of(colors[i])));
}

}  // namespace

void blend_solid(uint32_t* dst, int length, const uint8_t* coverage, uint32_t color) {
  for (int i = 0; i < length;) {
    const uint32_t c = coverage[i];
    if (c == 255) {
      const int end = full_run_end(coverage, i, length);
      over_run(dst + i, end - i, color);
      i = end;
      continue;
    }
    if (c != 0) dst[i] = blend_over(dst[i], color, c);
    ++i;
  }
}

void blend_colors(uint32_t* dst, int length, const uint8_t* coverage, const uint32_t* colors) {
  for (int i = 0; i < length;) {
    const uint32_t c = coverage[i];
    if (c == 255) {
      const int end = full_run_end(coverage, i, length);
      over_run(dst + i, end - i, colors + i);
      i = end;
      continue;
    }
    if (c != 0) dst[i] = blend_over(dst[i], colors[i], c);
    ++i;
  }
}

void blend_solid_run(uint32_t* dst, int length, uint8_t coverage, uint32_t color) {
  // Colour scaled by coverage, then over: what blend_over does for each pixel.
  over_run(dst, length, coverage == 255 ? color : scale_pixel(color, factor_of(coverage)));
}

void blend_colors_run(uint32_t* dst, int length, uint8_t coverage, const uint32_t* colors) {
  if (coverage == 255) {
    over_run(dst, length, colors);
    return;
  }
  for (int i = 0; i < length; ++i) dst[i] = blend_over(dst[i], colors[i], coverage);
}

}  // namespace vantorel::player::render
