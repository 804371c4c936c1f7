/*
 * Builds the rasterizer's paints, maps and colours from SWF values. make_paint chooses by fill
 * kind: a solid colour is packed at once, while gradients and bitmaps join their own matrix to
 * shape_to_device and invert the product, because the paint is given as a map from device pixels
 * back to the source. A fill that cannot be painted comes out as the transparent colour 0, so a
 * caller gets a paint in either case.
 */
#include "player/stage/paints.h"

#include "player/stage/library.h"

namespace vantorel::player::stage {

namespace {

// The gradient square is 32768 twips across; the rasterizer measures it in pixels.
constexpr float kTwipsPerPixel = 20.0f;

render::Spread spread_of(swf::SpreadMode m) {
  switch (m) {
    case swf::SpreadMode::Pad: return render::Spread::Pad;
    case swf::SpreadMode::Reflect: return render::Spread::Reflect;
    case swf::SpreadMode::Repeat: return render::Spread::Repeat;
  }
  // Reached only by a value outside the named modes, which then pads; interpolation_of falls back
  // to plain RGB in the same way.
  return render::Spread::Pad;
}

render::Interpolation interpolation_of(swf::InterpolationMode m) {
  switch (m) {
    case swf::InterpolationMode::Normal: return render::Interpolation::Rgb;
    case swf::InterpolationMode::Linear: return render::Interpolation::LinearRgb;
  }
  return render::Interpolation::Rgb;
}

render::Paint gradient_paint(const swf::FillStyle& fill, render::GradientKind kind,
                             const render::Affine& shape_to_device) {
  render::GradientPaint g;
  g.kind = kind;
  g.spread = spread_of(fill.gradient.spread);
  g.interpolation = interpolation_of(fill.gradient.interpolation);
  for (const swf::GradientStop& s : fill.gradient.stops) g.stops.push_back({s.ratio, to_argb(s.color)});
  g.focal = static_cast<float>(fill.gradient.focal_point.to_double());
  // The rightmost map applies first: gradient pixels grow to twips, the fill matrix takes those to
  // shape twips, and shape_to_device ends in device pixels. A gradient point at 819.2 pixels
  // becomes 16384 twips, the square's half width.
  render::Affine square_to_device =
      shape_to_device * to_affine(fill.matrix) * render::Affine::scale(kTwipsPerPixel, kTwipsPerPixel);
  g.device_to_gradient = square_to_device.inverse();
  return g;
}

render::Paint bitmap_paint(const swf::FillStyle& fill, const render::Affine& shape_to_device,
                           Library& library, BitmapSampling sampling, const codec::Bitmap* image) {
  // A given image wins and the library is not asked. The size test below multiplies as size_t, so
  // large dimensions do not overflow an int before being compared with the pixel count.
  const codec::Bitmap* bm = image ? image : library.bitmap(fill.bitmap_id);
  // A script's bitmap disposed of has no pixels left to paint.
  if (!bm || bm->width <= 0 || bm->height <= 0 || bm->pixels.size() < size_t(bm->width) * size_t(bm->height))
    return render::SolidPaint{0};
  render::BitmapPaint b;
  // The paint gets a pointer to the bitmap's own pixels, with rows packed at exactly the bitmap's
  // width.
  b.image = {bm->pixels.data(), bm->width, bm->height, bm->width};
  // The bitmap matrix maps texels to shape twips.
  b.device_to_image = (shape_to_device * to_affine(fill.matrix)).inverse();
  b.repeat = fill.bitmap_repeat;
  // Nearest (Low quality) keeps the style's flag too: the renderer's Low quality takes the
  // nearest texel itself, but still filters a smoothed bitmap drawn smaller than its texels.
  b.smooth = sampling == BitmapSampling::Smooth || fill.bitmap_smoothed;
  return b;
}

}  // namespace

render::Affine to_affine(const swf::Matrix& m) {
  return {static_cast<float>(m.a.to_double()), static_cast<float>(m.b.to_double()),
          static_cast<float>(m.c.to_double()), static_cast<float>(m.d.to_double()),
          static_cast<float>(m.tx.value),      static_cast<float>(m.ty.value)};
}

render::ColorTransform to_color_transform(const swf::ColorTransform& c) {
  render::ColorTransform t;
  t.mul_r = static_cast<float>(c.mult_r.to_double());
  t.mul_g = static_cast<float>(c.mult_g.to_double());
  t.mul_b = static_cast<float>(c.mult_b.to_double());
  t.mul_a = static_cast<float>(c.mult_a.to_double());
  t.add_r = c.add_r;
  t.add_g = c.add_g;
  t.add_b = c.add_b;
  t.add_a = c.add_a;
  return t;
}

// Multiplying out p.mul * (c.mul * x + c.add) + p.add gives these terms, so the order of arguments
// matters. With a child of 0.5 and +100 under a parent of 0.5 and +10, the result is 0.25 and +60;
// swapped, the offset would be 105. Nothing is clamped between the two steps.
render::ColorTransform concat(const render::ColorTransform& p, const render::ColorTransform& c) {
  render::ColorTransform t;
  t.mul_r = p.mul_r * c.mul_r;
  t.mul_g = p.mul_g * c.mul_g;
  t.mul_b = p.mul_b * c.mul_b;
  t.mul_a = p.mul_a * c.mul_a;
  t.add_r = p.mul_r * c.add_r + p.add_r;
  t.add_g = p.mul_g * c.add_g + p.add_g;
  t.add_b = p.mul_b * c.add_b + p.add_b;
  t.add_a = p.mul_a * c.add_a + p.add_a;
  return t;
}

uint32_t to_argb(const swf::Rgba& c) {
  // Each channel is widened before its shift, since an alpha of 128 or more shifted by 24 would
  // not fit a signed int. Colour is not multiplied by alpha here.
  return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

render::Paint make_paint(const swf::FillStyle& fill, const render::Affine& shape_to_device,
                         Library& library, BitmapSampling sampling, const codec::Bitmap* image) {
  switch (fill.kind) {
    case swf::FillKind::Solid: return render::SolidPaint{to_argb(fill.color)};
    case swf::FillKind::LinearGradient:
      return gradient_paint(fill, render::GradientKind::Linear, shape_to_device);
    case swf::FillKind::RadialGradient:
      return gradient_paint(fill, render::GradientKind::Radial, shape_to_device);
    case swf::FillKind::FocalGradient:
      return gradient_paint(fill, render::GradientKind::Focal, shape_to_device);
    case swf::FillKind::Bitmap: return bitmap_paint(fill, shape_to_device, library, sampling, image);
  }
  return render::SolidPaint{0};
}

}  // namespace vantorel::player::stage
