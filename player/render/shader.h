#pragma once
// Paints as colour sources: a shader produces the premultiplied colour of each pixel of a span
// (sampled at pixel centres), colour transform included. Compositing is the caller's.

#include <cstdint>
#include <vector>

#include "player/render/paint.h"
#include "player/render/ramp.h"

namespace vantorel::player::render {

class Shader {
 public:
  // low_quality draws as Flash's Low quality does: bitmaps take the nearest texel, gradients
  // blend neighbouring ramp entries.
  Shader(const Paint& paint, const ColorTransform& color, bool low_quality);

  // A solid shader's colour is constant: solid_color() instead of shade().
  bool solid() const { return kind_ == Kind::Solid; }
  uint32_t solid_color() const { return solid_; }
  // Nothing this shader produces is transparent or translucent.
  bool opaque() const { return opaque_; }
  // Nothing is ever drawn (a fully transparent colour, a gradient without stops, no image).
  bool invisible() const { return invisible_; }

  void shade(int x, int y, int length, uint32_t* out) const;
  // The same without the vector paths (simd.h), one pixel at a time: what they must match.
  void shade_scalar(int x, int y, int length, uint32_t* out) const;

 private:
  // Each paint's setup and shading is in a file of its own: solid in shader.cpp, gradients in
  // shader_gradient.cpp, bitmaps in shader_bitmap.cpp (what both samplings share), then
  // shader_nearest.cpp and shader_smooth.cpp.
  enum class Kind { Solid, Gradient, Bitmap };
  void set_gradient(const GradientPaint& paint, const ColorTransform& color);
  void set_bitmap(const BitmapPaint& paint, bool low_quality);

  void shade_gradient(int x, int y, int length, uint32_t* out, bool vector) const;
  void shade_bitmap(int x, int y, int length, uint32_t* out) const;
  bool shade_bitmap_fixed(float u, float v, float du, float dv, int length, uint32_t* out) const;
  void transform_colors(int length, uint32_t* out) const;
  // The texel at (i, j) of the image, repeated or clamped to it from outside (shader_util.h).
  uint32_t texel(int i, int j) const;

  uint32_t sample_nearest(float u, float v) const;
  void shade_nearest_fixed(int64_t fu, int64_t fv, int64_t step_u, int64_t step_v, int length,
                           uint32_t* out) const;
  void shade_nearest_row(int64_t fu, int64_t fv, int64_t step_u, int length, uint32_t* out) const;

  uint32_t sample_bilinear(float u, float v) const;
  void shade_smooth_fixed(int64_t fu, int64_t fv, int64_t step_u, int64_t step_v, int length,
                          uint32_t* out) const;
  bool shade_bilinear_row(int64_t fu, int64_t fv, int64_t step_u, int length, uint32_t* out) const;
  uint32_t bilinear(int i, int j, uint32_t wu, uint32_t wv) const;

  Kind kind_ = Kind::Solid;
  uint32_t solid_ = 0;
  bool opaque_ = false;
  bool invisible_ = false;
  ColorTransform color_;
  bool blend_ramp_ = false;
  // Gradients.
  GradientKind gradient_kind_ = GradientKind::Linear;
  Spread spread_ = Spread::Pad;
  float focal_ = 0;
  Affine to_paint_;
  Ramp ramp_;
  std::vector<uint32_t> blend_table_;  // to blend ramp entries (Low quality)
  // Bitmaps.
  Image image_;
  bool repeat_ = false;
  bool smooth_ = false;
  // Scratch for axis-aligned bilinear rows: the texel columns a row reads, already blended
  // between its two texel rows.
  mutable std::vector<uint64_t> columns_;
  // What the colour transform makes of each channel value (all four channels), then of each
  // value of an opaque texel, premultiplied; built once a bitmap has transformed 256 pixels.
  mutable std::vector<uint32_t> transform_table_;
  mutable int64_t untabled_pixels_ = 0;  // transformed without the table so far
};

}  // namespace vantorel::player::render
