#pragma once
// Display object filters (PlaceObject3's FILTERLIST): read from the stored bytes, and applied
// to an object drawn alone into an offscreen layer. Colour matrix, blur, glow and drop shadow
// are drawn; bevels, gradient glows and convolutions are read (to find the ones after them)
// and left out.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "player/render/geometry.h"
#include "player/swf/basic_types.h"

namespace vantorel::player::stage {

struct ColorMatrixFilter {
  float m[20];  // rows R, G, B, A: four factors on straight 0..255 colour, then an offset
};

struct BlurFilter {
  float blur_x = 0, blur_y = 0;  // box size in pixels (before the stage's scale)
  int passes = 1;
};

// Glow, and drop shadow when distance is not 0.
struct GlowFilter {
  swf::Rgba color;
  BlurFilter blur;
  float strength = 1;
  float angle = 0, distance = 0;  // radians; pixels
  bool inner = false, knockout = false, composite_source = true;
};

using Filter = std::variant<ColorMatrixFilter, BlurFilter, GlowFilter>;

// The filters that are drawn, in order; a damaged list yields those read before the damage.
std::vector<Filter> read_filters(std::span<const uint8_t> list);

// Applies the filters to a layer of premultiplied ARGB (width x height, packed). Distances and
// blur sizes are multiplied by scale (device pixels per stage pixel).
void apply_filters(const std::vector<Filter>& filters, std::vector<uint32_t>& layer, int width,
                   int height, float scale);

}  // namespace vantorel::player::stage
