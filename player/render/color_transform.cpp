#include <algorithm>
#include <cmath>

#include "player/render/paint.h"

namespace vantorel::player::render {

namespace {
uint32_t channel(uint32_t value, float mul, float add) {
  const float v = std::nearbyint(float(value) * mul + add);
  // NaN from a hostile multiplier compares false both ways and lands on 0.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255u : uint32_t(v);
}
}  // namespace

uint32_t ColorTransform::apply(uint32_t argb) const {
  return channel(argb >> 24, mul_a, add_a) << 24 | channel((argb >> 16) & 255, mul_r, add_r) << 16 |
         channel((argb >> 8) & 255, mul_g, add_g) << 8 | channel(argb & 255, mul_b, add_b);
}

}  // namespace vantorel::player::render
