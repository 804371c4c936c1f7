#pragma once
// Flash's blur: `passes` box blurs, each a horizontal then a vertical pass with running sums,
// so the cost is linear in pixels whatever the width. A blur amount of w pixels is a box w
// pixels wide centred on the pixel: the cells it covers wholly count fully and the two it
// covers in part count by that part (blurX = 2 averages a pixel with half of each neighbour).
// Pixels beyond the image count as transparent, so an image should be grown by the blur's
// reach (reach_x, reach_y) before it is blurred.

#include <cstdint>
#include <vector>

#include "player/render/canvas.h"

namespace vantorel::player::render::filters {

// One axis of the box: the cells within `half` of the pixel weigh 1, the two just beyond it
// `frac` / 256 (0: a box of odd width 2 * half + 1). Zero both: no blur along the axis.
struct BlurAxis {
  int half = 0;
  uint32_t frac = 0;  // 0..255
  bool none() const { return half == 0 && frac == 0; }
  // How far one pass spreads a pixel.
  int reach() const { return half + (frac ? 1 : 0); }
  friend bool operator==(const BlurAxis&, const BlurAxis&) = default;
};

struct BlurSize {
  BlurAxis x, y;
  int passes = 1;
};

// Flash's box for a blur amount in movie pixels drawn at `scale` device pixels to the movie
// pixel: the width grows as (blur - 1) * scale + 1, since a blur of 1 (no blur) stays one
// whatever the scale. Widths are capped at 255 device pixels and passes at 15.
BlurSize blur_size(double blur_x, double blur_y, int passes, double scale = 1);

// How far the blur spreads an image along each axis, in pixels.
inline int reach_x(const BlurSize& b) { return b.x.reach() * b.passes; }
inline int reach_y(const BlurSize& b) { return b.y.reach() * b.passes; }

// Blurs premultiplied ARGB in place. scratch grows to a few rows and is reused.
void box_blur(const Canvas& image, const BlurSize& size, std::vector<uint32_t>& scratch);

// Blurs one 8-bit plane in place (the alpha a glow or shadow is made of).
void box_blur_plane(uint8_t* plane, int width, int height, const BlurSize& size,
                    std::vector<uint32_t>& scratch);

}  // namespace vantorel::player::render::filters
