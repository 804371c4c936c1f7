#pragma once
// What fills a region: a solid colour, a gradient or a bitmap, and the colour transform that
// applies on top of every paint. Colours given here are straight (not premultiplied) ARGB,
// 0xAARRGGBB, as SWF records store them; the renderer premultiplies.

#include <cstdint>
#include <variant>
#include <vector>

#include "player/render/canvas.h"
#include "player/render/geometry.h"

namespace vantorel::player::render {

// Per channel: out = clamp(in * mul + add, 0, 255) on straight colour, add in 0..255 units.
// A SWF CXFORM with multipliers m (256 = 1.0) becomes mul = m / 256.
struct ColorTransform {
  float mul_r = 1, mul_g = 1, mul_b = 1, mul_a = 1;
  float add_r = 0, add_g = 0, add_b = 0, add_a = 0;

  bool identity() const {
    return mul_r == 1 && mul_g == 1 && mul_b == 1 && mul_a == 1 && add_r == 0 && add_g == 0 &&
           add_b == 0 && add_a == 0;
  }
  // Applies to one straight ARGB colour.
  uint32_t apply(uint32_t argb) const;
};

struct SolidPaint {
  uint32_t argb = 0xff000000;
};

// The gradient square spans -kGradientHalfSize..kGradientHalfSize on both axes of gradient
// space (the SWF square of -16384..16384 twips, in pixels). A linear gradient runs along x
// from ratio 0 at the left edge to 255 at the right; a radial one from the centre (0) to the
// circle of that radius (255); a focal one from the focal point (focal * radius, 0) to the
// circle.
inline constexpr float kGradientHalfSize = 819.2f;

enum class GradientKind { Linear, Radial, Focal };
enum class Spread { Pad, Reflect, Repeat };
enum class Interpolation { Rgb, LinearRgb };

struct GradientStop {
  uint8_t ratio = 0;
  uint32_t argb = 0;
};

struct GradientPaint {
  GradientKind kind = GradientKind::Linear;
  Spread spread = Spread::Pad;
  Interpolation interpolation = Interpolation::Rgb;
  // Up to 15 stops are used (more are ignored). Ratios need not increase; they are read the
  // way Flash reads them (see build_ramp in ramp.h). No stops at all paints nothing.
  std::vector<GradientStop> stops;
  // Focal gradients only: -1..1. Flash draws a focal point beyond 0.98 of the radius at 0.98
  // (the corpus' acid-gradient, at 0.996, matches only so), and so does the shader.
  float focal = 0;
  // Maps a device point (pixel centres sample at i + 0.5) to gradient space. For a SWF shape
  // that is inverse(shape_to_device * gradient_matrix), with the gradient matrix in pixels.
  Affine device_to_gradient;
};

struct BitmapPaint {
  Image image;
  // Maps a device point to image pixels, where texel (i, j) covers [i, i+1) x [j, j+1).
  Affine device_to_image;
  // Repeat tiles the image; otherwise (a clipped fill) the edge texels extend outward.
  bool repeat = false;
  // Bilinear sampling; otherwise nearest texel.
  bool smooth = false;
};

using Paint = std::variant<SolidPaint, GradientPaint, BitmapPaint>;

}  // namespace vantorel::player::render
