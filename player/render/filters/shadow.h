#pragma once
// Glow and drop shadow: the image's alpha, offset and blurred, scaled by a strength and
// painted in one colour under the image (outer) or over it inside its shape (inner). A glow
// is a shadow at distance 0.

#include <cstdint>
#include <optional>
#include <vector>

#include "player/render/canvas.h"
#include "player/render/filters/box_blur.h"
#include "player/render/filters/gradient_table.h"

namespace vantorel::player::render::filters {

struct Shadow {
  uint8_t r = 0, g = 0, b = 0, a = 255;  // straight colour
  BlurSize blur;
  float strength = 1;  // multiplies the blurred alpha; results clamp
  int dx = 0, dy = 0;  // offset in pixels
  bool inner = false;
  bool knockout = false;     // the image itself is cut away: only the shadow shows
  bool hide_image = false;   // the shadow alone, without the image over it
  // A gradient glow: the colour of each level instead of the one colour at that alpha.
  std::optional<GradientTable> gradient;
};

struct ShadowScratch {
  std::vector<uint8_t> plane;
  std::vector<uint32_t> line;
};

void shadow(const Canvas& image, const Shadow& s, ShadowScratch& scratch);

}  // namespace vantorel::player::render::filters
