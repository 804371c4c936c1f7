#include "reference_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "player/render/pixel.h"

namespace vantorel::player::render::testing {

std::vector<int> reference_coverage(const LineList& lines, int width, int height,
                                    int samples) {
  std::vector<int> coverage(size_t(width) * height, 0);
  std::vector<std::pair<double, int>> crossings;
  for (int sy = 0; sy < height * samples; ++sy) {
    const double y = (sy + 0.5) / samples;
    crossings.clear();
    for (const Line& l : lines.lines()) {
      const double y0 = l.y0, y1 = l.y1;
      // Half-open in y so a vertex shared by two segments counts once.
      if ((y0 <= y && y < y1) || (y1 <= y && y < y0)) {
        const double x = l.x0 + (l.x1 - l.x0) * (y - y0) / (y1 - y0);
        crossings.push_back({x, y1 > y0 ? 1 : -1});
      }
    }
    std::sort(crossings.begin(), crossings.end());
    const int py = sy / samples;
    for (int sx = 0; sx < width * samples; ++sx) {
      const double x = (sx + 0.5) / samples;
      int winding = 0;
      for (const auto& [cx, dir] : crossings) {
        if (cx >= x) break;
        winding += dir;
      }
      if (winding != 0) ++coverage[size_t(py) * width + sx / samples];
    }
  }
  return coverage;
}

void reference_fill(TestImage& image, const LineList& lines, uint32_t premultiplied,
                    int samples) {
  const std::vector<int> coverage = reference_coverage(lines, image.width, image.height, samples);
  const double full = double(samples) * samples;
  for (size_t i = 0; i < coverage.size(); ++i) {
    const uint32_t c = uint32_t(std::lround(coverage[i] * 255.0 / full));
    if (c != 0) image.pixels[i] = blend_over(image.pixels[i], premultiplied, c);
  }
}

}  // namespace vantorel::player::render::testing
