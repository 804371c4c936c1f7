/*
 * Filters, tints and masks an object held in a canvas-sized offscreen layer, writing the results
 * over the same pixels. filter_layer finds the drawn pixels, widens them by the filters' reach,
 * charges the cost to the caller's frame budget and only then runs the filters. color_layer and
 * mask_layer skip zero pixels, so neither makes an empty pixel show.
 */
#include "player/render/filters/layer_filters.h"

#include <algorithm>
#include <cmath>

#include "player/render/filters/color_matrix.h"
#include "player/render/filters/filter_list.h"
#include "player/render/filters/premultiplied.h"

namespace vantorel::player::render::filters {

IntRect drawn_bounds(const Canvas& layer, const IntRect& area) {
  const IntRect r = area.intersect({0, 0, layer.width, layer.height});
  IntRect b{r.x1, r.y1, r.x0, r.y0};
  for (int y = r.y0; y < r.y1; ++y) {
    const uint32_t* row = layer.row(y);
    int x0 = r.x0;
    while (x0 < r.x1 && row[x0] == 0) ++x0;
    if (x0 == r.x1) continue;
    // The pixel at x0 is not zero, so the scan back stops there at the latest.
    int x1 = r.x1;
    while (row[x1 - 1] == 0) --x1;
    b = {std::min(b.x0, x0), std::min(b.y0, y), std::max(b.x1, x1), y + 1};
  }
  return b.empty() ? IntRect{} : b;
}

Point filtered_shift(float x0, float y0, std::span<const Filter> filters, float scale) {
  if (!std::isfinite(x0) || !std::isfinite(y0)) return {0, 0};
  const FilterReach margin = filter_margin(filters, scale);
  const double left = double(x0) - margin.left, top = double(y0) - margin.top;
  // For x0 = 40.5, a margin of 10 gives left 30.5, which rounds to 31, a shift of 0.5; a margin of
  // 60 gives -19.5, which rounds to -20, a shift of -0.5.
  return {static_cast<float>(std::round(left) - left), static_cast<float>(std::round(top) - top)};
}

bool filter_layer(const Canvas& layer, const IntRect& area, std::span<const Filter> filters,
                  float scale, uint64_t& budget) {
  IntRect b = drawn_bounds(layer, area);
  const FilterReach reach = filter_reach(filters, scale);
  // A colour matrix can make transparent pixels show (an alpha offset); Flash bounds that by
  // the object's own bounds, which an empty layer does not have.
  if (b.empty()) return true;
  b = IntRect{b.x0 - reach.left, b.y0 - reach.top, b.x1 + reach.right, b.y1 + reach.bottom}
          .intersect(area)
          .intersect({0, 0, layer.width, layer.height});
  if (b.empty()) return true;
  const Canvas part{layer.row(b.y0) + b.x0, b.x1 - b.x0, b.y1 - b.y0, layer.stride};
  const uint64_t work = filter_work(filters, part.width, part.height);
  // Returning before the subtraction keeps the unsigned budget from wrapping and leaves it whole
  // for cheaper objects that follow.
  if (work > budget) return false;
  budget -= work;
  // Kept between calls so a filtered object allocates nothing once warmed up.
  thread_local FilterScratch scratch;
  return apply_filters(part, filters, scale, scratch);
}

void color_layer(const Canvas& layer, const ColorTransform& c, const IntRect& area) {
  if (c.identity()) return;
  const float matrix[20] = {c.mul_r, 0, 0, 0, c.add_r, 0, c.mul_g, 0, 0, c.add_g,
                            0, 0, c.mul_b, 0, c.add_b, 0, 0, 0, c.mul_a, c.add_a};
  const IntRect r = area.intersect({0, 0, layer.width, layer.height});
  // Remembers the last colour converted, so a run of equal pixels goes through the matrix once.
  // The initial 0 never matches, because zero pixels are skipped first.
  uint32_t last_in = 0, last_out = 0;
  for (int y = r.y0; y < r.y1; ++y) {
    uint32_t* row = layer.row(y);
    for (int x = r.x0; x < r.x1; ++x) {
      if (row[x] == 0) continue;
      if (row[x] != last_in) {
        last_in = row[x];
        last_out = color_matrix_pixel(last_in, matrix);
      }
      row[x] = last_out;
    }
  }
}

void mask_layer(const Canvas& layer, const Mask& mask, const IntRect& area) {
  const IntRect r = area.intersect({0, 0, std::min(layer.width, mask.width()),
                                    std::min(layer.height, mask.height())});
  for (int y = r.y0; y < r.y1; ++y) {
    uint32_t* row = layer.row(y);
    const uint8_t* cover = mask.row(y);
    // Pixels are premultiplied, so all four channels scale together; cover 0 clears the pixel.
    for (int x = r.x0; x < r.x1; ++x)
      if (row[x] != 0 && cover[x] != 255) row[x] = scale_pixel(row[x], cover[x]);
  }
}

}  // namespace vantorel::player::render::filters
