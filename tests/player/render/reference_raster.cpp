/*
 * Walks each row of sample points, sorts where the segments cross it, and sums the crossing
 * directions from the left to decide which samples lie inside. One route counts the inside samples
 * of each pixel and blends a single colour once with that count as coverage. The other composites
 * several styles at each sample and averages the results, so opaque shapes that abut inside a
 * pixel let no backdrop through between them.
 */
#include "reference_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "player/render/pixel.h"

namespace vantorel::player::render::testing {

namespace {
bool inside(int winding, FillRule rule) {
  // The low bit gives the parity of negative windings too: -1 & 1 is 1.
  return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
}
}  // namespace

std::vector<int> reference_coverage(const LineList& lines, int width, int height,
                                    int samples, FillRule rule) {
  std::vector<int> coverage(size_t(width) * height, 0);
  std::vector<std::pair<double, int>> crossings;
  for (int sy = 0; sy < height * samples; ++sy) {
    const double y = (sy + 0.5) / samples;
    crossings.clear();
    for (const Line& l : lines.lines()) {
      const double y0 = l.y0, y1 = l.y1;
      // Half-open in y so a vertex shared by two segments counts once.
      if ((y0 <= y && y < y1) || (y1 <= y && y < y0)) {
        // The half-open test has already dropped horizontal segments, so the divisor is not 0. A
        // segment from (0, 0) to (4, 2) crosses y = 0.5 at x = 1.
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
        // A crossing exactly on a sample counts as lying to its right, so that sample is outside a
        // shape starting there and inside one ending there.
        if (cx >= x) break;
        winding += dir;
      }
      if (inside(winding, rule)) ++coverage[size_t(py) * width + sx / samples];
    }
  }
  return coverage;
}

void reference_fill(TestImage& image, const LineList& lines, uint32_t premultiplied,
                    int samples) {
  const std::vector<int> coverage = reference_coverage(lines, image.width, image.height, samples);
  const double full = double(samples) * samples;
  for (size_t i = 0; i < coverage.size(); ++i) {
    // Scales hits to 0..255: at 16 samples per axis, 128 of 256 hits give 127.5, which rounds to
    // 128.
    const uint32_t c = uint32_t(std::lround(coverage[i] * 255.0 / full));
    if (c != 0) image.pixels[i] = blend_over(image.pixels[i], premultiplied, c);
  }
}

namespace {

// Crossings of one sample row by a list's segments, sorted by x, with their direction.
void crossings_at(const LineList& lines, double y, std::vector<std::pair<double, int>>& out) {
  out.clear();
  for (const Line& l : lines.lines()) {
    const double y0 = l.y0, y1 = l.y1;
    if ((y0 <= y && y < y1) || (y1 <= y && y < y0)) {
      out.push_back({l.x0 + (l.x1 - l.x0) * (y - y0) / (y1 - y0), y1 > y0 ? 1 : -1});
    }
  }
  std::sort(out.begin(), out.end());
}

}  // namespace

// Needs one colour per list; later lists paint over earlier ones.
void reference_fill_styles(TestImage& image, std::span<const LineList> lists,
                           std::span<const uint32_t> premultiplied, int samples, FillRule rule) {
  const size_t n = lists.size();
  std::vector<double> sums(image.pixels.size() * 4, 0.0);
  std::vector<std::vector<std::pair<double, int>>> crossings(n);
  std::vector<size_t> next(n);
  std::vector<int> winding(n);
  for (int sy = 0; sy < image.height * samples; ++sy) {
    const double y = (sy + 0.5) / samples;
    for (size_t k = 0; k < n; ++k) crossings_at(lists[k], y, crossings[k]);
    std::fill(next.begin(), next.end(), 0);
    std::fill(winding.begin(), winding.end(), 0);
    const int py = sy / samples;
    for (int sx = 0; sx < image.width * samples; ++sx) {
      const double x = (sx + 0.5) / samples;
      const size_t pixel = size_t(py) * image.width + sx / samples;
      // Pixels are written only after every row is sampled, so each sample starts from the
      // original backdrop.
      const uint32_t backdrop = image.pixels[pixel];
      double c[4];
      for (int ch = 0; ch < 4; ++ch) c[ch] = (backdrop >> (24 - 8 * ch)) & 255;
      for (size_t k = 0; k < n; ++k) {
        // Samples run left to right, so within a row each style's cursor only advances and its
        // winding carries over.
        while (next[k] < crossings[k].size() && crossings[k][next[k]].first < x) {
          winding[k] += crossings[k][next[k]++].second;
        }
        if (!inside(winding[k], rule)) continue;
        const uint32_t s = premultiplied[k];
        const double alpha = (s >> 24) / 255.0;
        // Source-over on premultiplied channels: 0x80800000 over opaque white gives red 128 + 127
        // = 255 and green 127.
        for (int ch = 0; ch < 4; ++ch) c[ch] = ((s >> (24 - 8 * ch)) & 255) + (1 - alpha) * c[ch];
      }
      for (int ch = 0; ch < 4; ++ch) sums[pixel * 4 + ch] += c[ch];
    }
  }
  const double count = double(samples) * samples;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t v = 0;
    for (int ch = 0; ch < 4; ++ch) {
      // Channel 0 is alpha, so shifting in order rebuilds the ARGB layout.
      v = v << 8 | uint32_t(std::clamp(std::lround(sums[i * 4 + ch] / count), 0L, 255L));
    }
    image.pixels[i] = v;
  }
}

}  // namespace vantorel::player::render::testing
