/*
 * Sorts a paint into solid, gradient or bitmap once, at construction, then sends each span to that
 * kind's code. Solid colours are finished here, so shading them is a plain fill.
 */
#include "player/render/shader.h"

#include <algorithm>

#include "player/render/pixel.h"

namespace vantorel::player::render {

// A solid paint is one premultiplied colour; the other paints set themselves up in their own
// files.
Shader::Shader(const Paint& paint, const ColorTransform& color, bool low_quality)
    : color_(color), blend_ramp_(low_quality) {
  if (const auto* s = std::get_if<SolidPaint>(&paint)) {
    kind_ = Kind::Solid;
    // The transform works on straight alpha, so it comes before premultiplying. Both flags below
    // read the transformed alpha: an opaque paint faded to 0 counts as invisible.
    solid_ = premultiply(color.apply(s->argb));
    opaque_ = alpha_of(solid_) == 255;
    invisible_ = alpha_of(solid_) == 0;
  } else if (const auto* g = std::get_if<GradientPaint>(&paint)) {
    set_gradient(*g, color);
  } else if (const auto* b = std::get_if<BitmapPaint>(&paint)) {
    set_bitmap(*b, low_quality);
  }
}

void Shader::shade(int x, int y, int length, uint32_t* out) const {
  switch (kind_) {
    case Kind::Solid:
      std::fill(out, out + length, solid_);
      return;
    case Kind::Gradient:
      shade_gradient(x, y, length, out, true);
      return;
    case Kind::Bitmap:
      shade_bitmap(x, y, length, out);
      return;
  }
}

void Shader::shade_scalar(int x, int y, int length, uint32_t* out) const {
  // Only gradients take a vector switch; solids and bitmaps run the same code from either entry
  // point.
  if (kind_ == Kind::Gradient) return shade_gradient(x, y, length, out, false);
  shade(x, y, length, out);
}

}  // namespace vantorel::player::render
