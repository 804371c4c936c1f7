#pragma once
// The bevel filter: the image's blurred alpha, offset along the angle one way and the other;
// where the copy moved along the angle covers more than the copy moved against it the shadow
// colour shows, where it covers less the highlight does. Inner bevels keep to the inside of
// the shape, outer ones to the outside, full ones to both.

#include <cstdint>
#include <optional>

#include "player/render/canvas.h"
#include "player/render/filters/box_blur.h"
#include "player/render/filters/filter.h"
#include "player/render/filters/gradient_table.h"
#include "player/render/filters/shadow.h"

namespace vantorel::player::render::filters {

struct Bevel {
  Rgba8 shadow, highlight;
  BlurSize blur;
  float strength = 1;
  int dx = 0, dy = 0;  // the offset along the angle, in pixels
  BevelKind kind = BevelKind::Inner;
  bool knockout = false;
  bool hide_image = false;
  // A gradient bevel: level 128 where the copies cover alike, towards 255 on the shadow side
  // and towards 0 on the highlight side, instead of the two colours.
  std::optional<GradientTable> gradient;
};

void bevel(const Canvas& image, const Bevel& b, ShadowScratch& scratch);

}  // namespace vantorel::player::render::filters
