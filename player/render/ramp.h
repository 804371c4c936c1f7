#pragma once
// A gradient's colours as a 256-entry table indexed by ratio, premultiplied, with the colour
// transform already applied.

#include <array>
#include <cstdint>

#include "player/render/paint.h"

namespace vantorel::player::render {

// The most stops a ramp uses: SWF gradients hold up to 15.
inline constexpr size_t kMaxGradientStops = 15;

struct Ramp {
  std::array<uint32_t, 256> colors{};
  bool opaque = true;
};

// Ratios that go down count as the highest seen before them (what Flash draws for them);
// entries before the first stop take its colour, after the last the last's, and between
// stops of equal ratio the step is hard, the later stop winning from that ratio on.
Ramp build_ramp(const GradientPaint& gradient, const ColorTransform& color);

}  // namespace vantorel::player::render
