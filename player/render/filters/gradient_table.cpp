/*
 * Builds a 256-entry colour ramp in one pass over rising levels. A stop whose ratio is below the
 * current level is passed for good, so the ratios must ascend.
 */
#include "player/render/filters/gradient_table.h"

#include <algorithm>

#include "player/render/filters/premultiplied.h"

namespace vantorel::player::render::filters {

namespace {

uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return a << 24 | mul255(r, a) << 16 | mul255(g, a) << 8 | mul255(b, a);
}

// Adding span / 2 rounds to the nearest value; span must be above 0, which gradient_table checks
// before calling.
uint32_t lerp(uint32_t a, uint32_t b, int t, int span) {
  return static_cast<uint32_t>((static_cast<int>(a) * (span - t) + static_cast<int>(b) * t + span / 2) / span);
}

}  // namespace

GradientTable gradient_table(std::span<const Rgba8> colors, std::span<const uint8_t> ratios) {
  GradientTable t{};
  const size_t n = std::min(colors.size(), ratios.size());
  if (n == 0) return t;
  size_t stop = 0;
  for (int level = 0; level < 256; ++level) {
    while (stop < n && ratios[stop] < level) ++stop;
    const Rgba8& hi = colors[std::min(stop, n - 1)];
    const Rgba8& lo = colors[stop == 0 ? 0 : stop - 1];
    const int r0 = stop == 0 ? 0 : ratios[stop - 1];
    const int r1 = stop < n ? ratios[stop] : 255;
    // With ratios 100 and 200, level 150 gives span 100 and at 50, halfway between the two
    // colours.
    const int span = r1 - r0, at = level - r0;
    if (stop == 0 || stop >= n || span <= 0) {
      const Rgba8& c = stop == 0 ? colors[0] : colors[n - 1];
      t[level] = premultiplied(c.r, c.g, c.b, c.a);
      continue;
    }
    t[level] = premultiplied(lerp(lo.r, hi.r, at, span), lerp(lo.g, hi.g, at, span),
                             lerp(lo.b, hi.b, at, span), lerp(lo.a, hi.a, at, span));
  }
  return t;
}

}  // namespace vantorel::player::render::filters
