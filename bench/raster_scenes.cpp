/*
 * Builds the vector scenes that the rasterizer benchmark draws, as plain geometry and ARGB colours
 * that belong to neither renderer. Each random scene seeds its own generator with a constant, so
 * repeated calls in one build return identical data; the benchmark's filled and stroked blob
 * scenes rely on that to share outlines. Centres may fall right up to the frame's border, so some
 * shapes hang over it and get clipped. Adding, removing or reordering a random draw changes
 * everything generated after it.
 */
#include "raster_scenes.h"

#include <cmath>
#include <numbers>
#include <random>

namespace vantorel::bench {

std::vector<Blob> curved_shapes() {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), size(25, 100), wobble(0.7f, 1.3f);
  std::uniform_int_distribution<int> points(4, 8);
  std::uniform_int_distribution<uint32_t> color(0, 0xffffff), alpha(128, 255);
  std::vector<Blob> blobs;
  for (int i = 0; i < 1000; ++i) {
    const Point c{x(rng), y(rng)};
    const float r = size(rng);
    const int n = points(rng);
    // Points round the centre at varying radii; each curve's control point sits out between
    // them, so the outline bulges.
    std::vector<Point> on;
    for (int k = 0; k < n; ++k) {
      const float a = 2 * std::numbers::pi_v<float> * float(k) / float(n);
      const float rr = r * wobble(rng);
      on.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    Blob b;
    b.start = on[0];
    for (int k = 0; k < n; ++k) {
      const float a = 2 * std::numbers::pi_v<float> * (float(k) + 0.5f) / float(n);
      // With the wobble, control points lie 0.84 to 1.56 times r from the centre, against 0.7 to
      // 1.3 for the points on the curve.
      const float rr = r * wobble(rng) * 1.2f;
      // The modulo ends the last curve on on[0], which closes the outline exactly.
      b.curves.push_back({{c.x + rr * std::cos(a), c.y + rr * std::sin(a)}, on[size_t((k + 1) % n)]});
    }
    b.argb = alpha(rng) << 24 | color(rng);
    blobs.push_back(std::move(b));
  }
  return blobs;
}

std::vector<GradientEllipse> gradient_ellipses() {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), radius(30, 150);
  std::uniform_int_distribution<uint32_t> color(0, 0xffffff);
  std::vector<GradientEllipse> all;
  for (int i = 0; i < 200; ++i) {
    // Braced initializers evaluate left to right, which fixes the order of these draws.
    all.push_back({{x(rng), y(rng)}, radius(rng), radius(rng), 0xff000000 | color(rng),
                   0xff000000 | color(rng), 0x80000000 | color(rng)});
  }
  return all;
}

std::vector<Mosaic> mosaics() {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), size(60, 160), jitter(-0.3f, 0.3f);
  std::uniform_int_distribution<uint32_t> color(0, 0xffffff);
  std::vector<Mosaic> all;
  for (int i = 0; i < 300; ++i) {
    Mosaic m;
    m.columns = m.rows = 4;
    const float cell = size(rng) / 4;
    const Point origin{x(rng), y(rng)};
    for (int r = 0; r <= m.rows; ++r) {
      for (int c = 0; c <= m.columns; ++c) {
        // Corners are stored once, row by row: 25 for 16 cells. Jitter below 0.3 of a cell keeps
        // neighbours in order, at least 0.4 apart.
        m.grid.push_back({origin.x + cell * (float(c) + jitter(rng)), origin.y + cell * (float(r) + jitter(rng))});
      }
    }
    for (int k = 0; k < m.rows * m.columns; ++k) m.colors.push_back(0xff000000 | color(rng));
    all.push_back(std::move(m));
  }
  return all;
}

Blob ellipse_outline(Point centre, float rx, float ry) {
  // Each of eight arcs of 45 degrees: the control point where the end tangents meet.
  constexpr int kArcs = 8;
  const float step = 2 * std::numbers::pi_v<float> / kArcs;
  // 1 / cos(22.5°) is about 1.082; on a unit circle the first control point is then (1, 0.414),
  // straight above the start.
  const float reach = 1 / std::cos(step / 2);
  Blob b;
  b.start = {centre.x + rx, centre.y};
  for (int k = 0; k < kArcs; ++k) {
    const float mid = step * (float(k) + 0.5f), end = step * float(k + 1);
    b.curves.push_back({{centre.x + rx * reach * std::cos(mid), centre.y + ry * reach * std::sin(mid)},
                        {centre.x + rx * std::cos(end), centre.y + ry * std::sin(end)}});
  }
  return b;
}

}  // namespace vantorel::bench
