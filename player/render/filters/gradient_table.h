#pragma once
// The colour ramp of a gradient glow or gradient bevel: 256 premultiplied colours, one for
// every level of the value the filter computes, from the filter's colours and ratios.

#include <array>
#include <cstdint>
#include <span>

#include "player/render/filters/filter.h"

namespace vantorel::player::render::filters {

using GradientTable = std::array<uint32_t, 256>;

// Straight colours interpolated between the stops, then premultiplied; levels before the
// first stop take its colour, after the last the last one's. No stops: all transparent.
GradientTable gradient_table(std::span<const Rgba8> colors, std::span<const uint8_t> ratios);

}  // namespace vantorel::player::render::filters
