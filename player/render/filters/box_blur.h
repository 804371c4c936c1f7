#pragma once
// Flash's blur: `passes` box blurs, each a horizontal then a vertical pass of width
// 2 * radius + 1 with running sums, so the cost is linear in pixels whatever the radius.
// Pixels beyond the image count as transparent, so an image should be grown by the blur's
// reach (blur_reach) before it is blurred.

#include <cstdint>
#include <vector>

#include "player/render/canvas.h"

namespace vantorel::player::render::filters {

struct BlurSize {
  int radius_x = 0, radius_y = 0;  // 0: no blur along that axis
  int passes = 1;
};

// Flash's box for a blur amount in pixels: blurX = 2 blurs one pixel either side, blurX = 1
// not at all. Amounts are capped at 255 pixels and passes at 15.
BlurSize blur_size(double blur_x, double blur_y, int passes);

// How far the blur spreads an image along each axis, in pixels.
inline int reach_x(const BlurSize& b) { return b.radius_x * b.passes; }
inline int reach_y(const BlurSize& b) { return b.radius_y * b.passes; }

// Blurs premultiplied ARGB in place. scratch grows to one row or column and is reused.
void box_blur(const Canvas& image, const BlurSize& size, std::vector<uint32_t>& scratch);

// Blurs one 8-bit plane in place (the alpha a glow or shadow is made of).
void box_blur_plane(uint8_t* plane, int width, int height, const BlurSize& size,
                    std::vector<uint32_t>& scratch);

}  // namespace vantorel::player::render::filters
