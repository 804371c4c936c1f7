#pragma once
// Display filters (PlaceObject3, DefineButton2): parsed on demand from the FILTERLIST bytes
// the records keep.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "player/base/expected.h"
#include "player/swf/basic_types.h"

namespace vantorel::player::swf {

// Blur radii, angles and distances are 16.16 fixed point (pixels, radians, pixels).
struct FilterFlags {
  bool inner = false, knockout = false, composite_source = true, on_top = false;
  uint8_t passes = 1;
  friend bool operator==(const FilterFlags&, const FilterFlags&) = default;
};

struct DropShadowFilter {
  Rgba color;
  Fixed16 blur_x, blur_y, angle, distance;
  Fixed8 strength;
  FilterFlags flags;
  friend bool operator==(const DropShadowFilter&, const DropShadowFilter&) = default;
};

struct BlurFilter {
  Fixed16 blur_x, blur_y;
  uint8_t passes = 1;
  friend bool operator==(const BlurFilter&, const BlurFilter&) = default;
};

struct GlowFilter {
  Rgba color;
  Fixed16 blur_x, blur_y;
  Fixed8 strength;
  FilterFlags flags;
  friend bool operator==(const GlowFilter&, const GlowFilter&) = default;
};

struct BevelFilter {
  Rgba shadow_color, highlight_color;
  Fixed16 blur_x, blur_y, angle, distance;
  Fixed8 strength;
  FilterFlags flags;
  friend bool operator==(const BevelFilter&, const BevelFilter&) = default;
};

// Gradient glow and gradient bevel share a layout.
struct GradientFilter {
  bool bevel = false;
  std::vector<Rgba> colors;
  std::vector<uint8_t> ratios;
  Fixed16 blur_x, blur_y, angle, distance;
  Fixed8 strength;
  FilterFlags flags;
  friend bool operator==(const GradientFilter&, const GradientFilter&) = default;
};

struct ConvolutionFilter {
  uint8_t matrix_x = 0, matrix_y = 0;
  float divisor = 1, bias = 0;
  std::vector<float> matrix;  // matrix_x * matrix_y, row by row
  Rgba default_color;
  bool clamp = true, preserve_alpha = true;
  friend bool operator==(const ConvolutionFilter&, const ConvolutionFilter&) = default;
};

struct ColorMatrixFilter {
  float matrix[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  friend bool operator==(const ColorMatrixFilter&, const ColorMatrixFilter&) = default;
};

using Filter = std::variant<DropShadowFilter, BlurFilter, GlowFilter, BevelFilter, GradientFilter,
                            ConvolutionFilter, ColorMatrixFilter>;

// Parses a FILTERLIST (count, then the filters) as PlaceObject::filters holds it.
Expected<std::vector<Filter>> parse_filters(std::span<const uint8_t> filter_list);

}  // namespace vantorel::player::swf
