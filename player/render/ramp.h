#pragma once
// A gradient's colours as a 256-entry table indexed by ratio, premultiplied, with the colour
// transform already applied to each entry (not to the stops: an add that clamps then clamps
// entry by entry, as it does pixel by pixel on any other paint).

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

// Entry i interpolates between the first stop (in the order given) whose ratio is at least i
// and the stop before it; before the first stop's ratio it is the first colour, past every
// ratio the last stop's. That is what Flash draws for ratios that repeat or go down: a stop
// whose ratio is below an earlier one only shapes the stretch up to the next stop above it,
// and a run of stops with one ratio takes one entry each from that ratio up (the corpus'
// gradient_*_ratios cases show both).
Ramp build_ramp(const GradientPaint& gradient, const ColorTransform& color);

}  // namespace vantorel::player::render
