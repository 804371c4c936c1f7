#pragma once
// A display object's filters as the rasterizer takes them: each one's settings in movie pixels
// (blur amounts, distances) and radians, as the movie gives them; filter_list.h scales them to
// the device. The stage makes them from the movie's filter records.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace vantorel::player::render::filters {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;  // straight colour
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// The ramp a gradient glow or bevel takes its colours from, stop by stop (ratios 0..255, in
// order); a colour without a ratio, or a ratio without a colour, is left out.
struct GradientStops {
  std::vector<Rgba8> colors;
  std::vector<uint8_t> ratios;
  friend bool operator==(const GradientStops&, const GradientStops&) = default;
};

// A box blur of blur_x by blur_y movie pixels, run `passes` times.
struct BlurFilter {
  double blur_x = 0, blur_y = 0;
  int passes = 1;
  friend bool operator==(const BlurFilter&, const BlurFilter&) = default;
};

// A drop shadow: the image's alpha, blurred, offset `distance` movie pixels along `angle`
// (radians) and painted in one colour. A glow is a shadow at distance 0; a gradient glow
// takes each level's colour from its ramp instead.
struct ShadowFilter {
  Rgba8 color;
  BlurFilter blur;
  double angle = 0, distance = 0;
  float strength = 1;        // multiplies the blurred alpha
  bool inner = false;        // inside the shape, over the image
  bool knockout = false;     // the image itself is cut away
  bool hide_image = false;   // the shadow alone, without the image over it
  std::optional<GradientStops> gradient;
  friend bool operator==(const ShadowFilter&, const ShadowFilter&) = default;
};

enum class BevelKind : uint8_t { Inner, Outer, Full };

// A bevel: `shadow` shows on the side the angle points to, `highlight` on the other; a
// gradient bevel takes its colours from its ramp instead.
struct BevelFilter {
  Rgba8 shadow, highlight;
  BlurFilter blur;
  double angle = 0, distance = 0;
  float strength = 1;
  BevelKind kind = BevelKind::Inner;
  bool knockout = false;
  bool hide_image = false;
  std::optional<GradientStops> gradient;
  friend bool operator==(const BevelFilter&, const BevelFilter&) = default;
};

// A 4x5 matrix over straight colour, rows red, green, blue and alpha, the fifth column an
// offset in 0..255 units.
struct ColorMatrixFilter {
  float matrix[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  friend bool operator==(const ColorMatrixFilter&, const ColorMatrixFilter&) = default;
};

struct ConvolutionFilter {
  uint8_t matrix_x = 0, matrix_y = 0;
  float divisor = 1, bias = 0;
  std::vector<float> matrix;  // matrix_x * matrix_y, row by row
  Rgba8 default_color;        // what lies outside the image unless clamp
  bool clamp = true, preserve_alpha = true;
  friend bool operator==(const ConvolutionFilter&, const ConvolutionFilter&) = default;
};

using Filter = std::variant<BlurFilter, ShadowFilter, BevelFilter, ColorMatrixFilter, ConvolutionFilter>;

}  // namespace vantorel::player::render::filters
