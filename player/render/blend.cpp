#include "player/render/blend.h"

#include <algorithm>
#include <cstring>

#include "player/render/pixel.h"
#include "player/render/simd.h"

namespace vantorel::player::render {

namespace {

using simd::u8x16;

// The end of the run of full coverage starting at i.
int full_run_end(const uint8_t* coverage, int i, int length) {
  while (i < length && coverage[i] == 255) ++i;
  return i;
}

// One colour over a run of pixels at full coverage.
void over_run(uint32_t* dst, int n, uint32_t color) {
  const uint32_t a = alpha_of(color);
  if (a == 255) {
    std::fill(dst, dst + n, color);
    return;
  }
  const uint32_t colors[4] = {color, color, color, color};
  const u8x16 source = simd::load<u8x16>(colors);
  int i = 0;
  for (; i + 4 <= n; i += 4) simd::store(dst + i, simd::over(source, simd::load<u8x16>(dst + i)));
  for (; i < n; ++i) dst[i] = color + scale_pixel(dst[i], over_factor(a));
}

// Colours over a run of pixels at full coverage.
void over_run(uint32_t* dst, int n, const uint32_t* colors) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    // Opaque sources are copied; over_factor is 256 - alpha, as scale_pixel takes it.
    if ((colors[i] & colors[i + 1] & colors[i + 2] & colors[i + 3]) >= 0xff000000u) {
      std::memcpy(dst + i, colors + i, 16);
      continue;
    }
    simd::store(dst + i, simd::over(simd::load<u8x16>(colors + i), simd::load<u8x16>(dst + i)));
  }
  for (; i < n; ++i) dst[i] = colors[i] + scale_pixel(dst[i], over_factor(alpha_of(colors[i])));
}

// Four pixels at a time: groups without coverage are skipped, runs of full coverage go to
// over_run, the rest blend through their coverage in one vector. Colors gives the source:
// four pixels' colours at i as a vector, one pixel's, and the run from i for over_run.
template <typename Colors>
void blend_groups(uint32_t* dst, int length, const uint8_t* coverage, const Colors& colors) {
  int i = 0;
  while (i + 4 <= length) {
    const uint32_t group = simd::load<uint32_t>(coverage + i);
    if (group == 0) {
      i += 4;
    } else if (group == 0xffffffffu) {
      const int end = full_run_end(coverage, i, length);
      over_run(dst + i, end - i, colors.run(i));
      i = end;
    } else {
      simd::store(dst + i, simd::over(colors.four(i), simd::load<u8x16>(dst + i), coverage + i));
      i += 4;
    }
  }
  for (; i < length; ++i) {
    if (coverage[i] != 0) dst[i] = blend_over(dst[i], colors.one(i), coverage[i]);
  }
}

struct OneColor {
  uint32_t color;
  u8x16 vector;
  uint32_t run(int) const { return color; }
  u8x16 four(int) const { return vector; }
  uint32_t one(int) const { return color; }
};

struct ColorRow {
  const uint32_t* colors;
  const uint32_t* run(int i) const { return colors + i; }
  u8x16 four(int i) const { return simd::load<u8x16>(colors + i); }
  uint32_t one(int i) const { return colors[i]; }
};

}  // namespace

void blend_solid(uint32_t* dst, int length, const uint8_t* coverage, uint32_t color) {
  const uint32_t colors[4] = {color, color, color, color};
  blend_groups(dst, length, coverage, OneColor{color, simd::load<u8x16>(colors)});
}

void blend_colors(uint32_t* dst, int length, const uint8_t* coverage, const uint32_t* colors) {
  blend_groups(dst, length, coverage, ColorRow{colors});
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
  const uint8_t group[4] = {coverage, coverage, coverage, coverage};
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    simd::store(dst + i, simd::over(simd::load<u8x16>(colors + i), simd::load<u8x16>(dst + i), group));
  }
  for (; i < length; ++i) dst[i] = blend_over(dst[i], colors[i], coverage);
}

namespace scalar {

void blend_solid(uint32_t* dst, int length, const uint8_t* coverage, uint32_t color) {
  for (int i = 0; i < length; ++i) dst[i] = blend_over(dst[i], color, coverage[i]);
}

void blend_colors(uint32_t* dst, int length, const uint8_t* coverage, const uint32_t* colors) {
  for (int i = 0; i < length; ++i) dst[i] = blend_over(dst[i], colors[i], coverage[i]);
}

}  // namespace scalar

}  // namespace vantorel::player::render
