/*
 * Blends one layer of premultiplied ARGB pixels onto a canvas. composite clips the area to the
 * canvas and sends each pixel that is not transparent through blend_pixel, which unpacks to
 * floats, applies the mode's formula and packs the result. composite_alpha works in integers
 * instead and only scales what the canvas holds, guided by a coverage mask. Layer and mask are
 * indexed by the canvas' width, so their rows must be exactly that long.
 */
#include "player/stage/blend.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::stage {

namespace {

struct Px {
  float a, r, g, b;  // premultiplied, 0..1
};

Px unpack(uint32_t p) {
  return {float(p >> 24) / 255, float((p >> 16) & 0xff) / 255, float((p >> 8) & 0xff) / 255,
          float(p & 0xff) / 255};
}

// The formulas may leave 0..1, as Add can reach 1.3 and Subtract can fall below 0; the clamp here
// brings them back. Alpha is packed first because it caps the colours.
uint32_t pack(const Px& p) {
  auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  uint32_t a = c(p.a);
  // Premultiplied colour never exceeds its alpha.
  auto ch = [&](float v) { return std::min(c(v), a); };
  return (a << 24) | (ch(p.r) << 16) | (ch(p.g) << 8) | ch(p.b);
}

// The separable blend functions on straight colour.
float separable(swf::BlendMode mode, float cs, float cd) {
  switch (mode) {
    case swf::BlendMode::Multiply: return cs * cd;
    case swf::BlendMode::Screen: return cs + cd - cs * cd;
    case swf::BlendMode::Lighten: return std::max(cs, cd);
    case swf::BlendMode::Darken: return std::min(cs, cd);
    case swf::BlendMode::Difference: return std::fabs(cs - cd);
    case swf::BlendMode::HardLight:
      // With cd 0.8, a cs of 0.25 gives 0.4, and a cs of 0.75 gives Screen of 0.5 and 0.8, which
      // is 0.9.
      return cs <= 0.5f ? cd * 2 * cs : separable(swf::BlendMode::Screen, 2 * cs - 1, cd);
    // Overlay is HardLight with the two colours swapped, so the backdrop picks the branch.
    case swf::BlendMode::Overlay: return separable(swf::BlendMode::HardLight, cd, cs);
    case swf::BlendMode::Normal:
    case swf::BlendMode::Layer:
    case swf::BlendMode::Add:
    case swf::BlendMode::Subtract:
    case swf::BlendMode::Invert:
    case swf::BlendMode::Alpha:
    case swf::BlendMode::Erase:
      // blend_pixel handles these modes itself. They are listed without a default so that a
      // compiler can warn about a mode left out.
      break;
  }
  return cs;
}

// Sums three parts: source alone, backdrop alone, and the blended colour where both overlap.
// Multiply with s 0.5, sa 0.5, d 0.4, da 0.8 gives 0.1 + 0.2 + 0.4 * 0.5 = 0.5.
float channel(swf::BlendMode mode, float s, float sa, float d, float da) {
  // The blend functions need straight colour, so alpha is divided out. At zero alpha the 0 only
  // avoids the division, as the overlap then weighs nothing.
  float cs = sa > 0 ? s / sa : 0, cd = da > 0 ? d / da : 0;
  return s * (1 - da) + d * (1 - sa) + sa * da * separable(mode, cs, cd);
}

}  // namespace

uint32_t blend_pixel(uint32_t dst, uint32_t src, swf::BlendMode mode) {
  // A fully transparent pixel changes nothing in any mode, Alpha included (see blend.h).
  if ((src >> 24) == 0) return dst;
  Px s = unpack(src), d = unpack(dst), o{};
  switch (mode) {
    case swf::BlendMode::Normal:
    case swf::BlendMode::Layer:
      o = {s.a + d.a * (1 - s.a), s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a)};
      break;
    case swf::BlendMode::Add:
      o = {s.a + d.a, s.r + d.r, s.g + d.g, s.b + d.b};
      break;
    case swf::BlendMode::Subtract:
      o = {s.a + d.a * (1 - s.a), d.r - s.r, d.g - s.g, d.b - s.b};
      break;
    case swf::BlendMode::Invert:
      // In premultiplied form the inverse of a colour is alpha minus colour. The source's alpha
      // sets how much is inverted; its colour is not used.
      o = {d.a, s.a * (d.a - d.r) + d.r * (1 - s.a), s.a * (d.a - d.g) + d.g * (1 - s.a),
           s.a * (d.a - d.b) + d.b * (1 - s.a)};
      break;
    case swf::BlendMode::Alpha:
      // Colour shrinks with alpha, or the pixel would no longer be premultiplied.
      o = {d.a * s.a, d.r * s.a, d.g * s.a, d.b * s.a};
      break;
    case swf::BlendMode::Erase:
      o = {d.a * (1 - s.a), d.r * (1 - s.a), d.g * (1 - s.a), d.b * (1 - s.a)};
      break;
    case swf::BlendMode::Multiply:
    case swf::BlendMode::Screen:
    case swf::BlendMode::Lighten:
    case swf::BlendMode::Darken:
    case swf::BlendMode::Difference:
    case swf::BlendMode::Overlay:
    case swf::BlendMode::HardLight:
      o = {s.a + d.a * (1 - s.a), channel(mode, s.r, s.a, d.r, d.a), channel(mode, s.g, s.a, d.g, d.a),
           channel(mode, s.b, s.a, d.b, d.a)};
      break;
  }
  return pack(o);
}

void composite_alpha(const render::Canvas& dst, const uint32_t* layer, const uint8_t* coverage,
                     const render::IntRect& area) {
  render::IntRect r = area.intersect({0, 0, dst.width, dst.height});
  for (int y = r.y0; y < r.y1; ++y) {
    uint32_t* d = dst.row(y);
    const size_t row = static_cast<size_t>(y) * dst.width;
    for (int x = r.x0; x < r.x1; ++x) {
      uint32_t cov = coverage[row + x];
      if (cov == 0 || (layer[row + x] >> 24) == 0) continue;
      // Takes away only the covered share that the object leaves transparent. Coverage 255 with
      // layer alpha 128 keeps 128; coverage 128 with layer alpha 64, an edge pixel, keeps 191. The
      // cap is for a layer alpha above its coverage.
      uint32_t keep = std::min<uint32_t>(255, 255 - cov + (layer[row + x] >> 24));
      uint32_t p = d[x];
      auto scale = [keep](uint32_t c) { return (c * keep + 127) / 255; };
      d[x] = (scale(p >> 24) << 24) | (scale((p >> 16) & 0xff) << 16) | (scale((p >> 8) & 0xff) << 8) |
             scale(p & 0xff);
    }
  }
}

void composite(const render::Canvas& dst, const uint32_t* layer, swf::BlendMode mode,
               const render::IntRect& area) {
  render::IntRect r = area.intersect({0, 0, dst.width, dst.height});
  for (int y = r.y0; y < r.y1; ++y) {
    uint32_t* d = dst.row(y);
    const uint32_t* s = layer + static_cast<size_t>(y) * dst.width;
    for (int x = r.x0; x < r.x1; ++x) {
      if ((s[x] >> 24) == 0) continue;
      d[x] = blend_pixel(d[x], s[x], mode);
    }
  }
}

}  // namespace vantorel::player::stage
