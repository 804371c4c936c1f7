#pragma once
// The benchmark's scenes as plain data, so both renderers draw exactly the same shapes.

#include <cstdint>
#include <vector>

#include "player/render/geometry.h"

namespace vantorel::bench {

using player::render::Point;

struct Curve {
  Point control, to;
};

// A closed outline of quadratic curves.
struct Blob {
  Point start;
  std::vector<Curve> curves;
  uint32_t argb = 0;  // straight
};

struct GradientEllipse {
  Point centre;
  float rx = 0, ry = 0;
  uint32_t inner = 0, middle = 0, outer = 0;  // straight ARGB at ratios 0, 128, 255
};

constexpr int kWidth = 1920, kHeight = 1080;

// About 1000 curved shapes 50-200 px across, translucent colours, fixed seed.
std::vector<Blob> curved_shapes();
// 200 ellipses with a three-stop radial gradient each, fixed seed.
std::vector<GradientEllipse> gradient_ellipses();

// A shape of adjacent fills, as a Flash shape usually is: a jittered grid of cells, one
// colour each; cells[r * columns + c] is the outline of one cell.
struct Mosaic {
  int columns = 0, rows = 0;
  std::vector<Point> grid;  // (rows + 1) x (columns + 1) corners
  std::vector<uint32_t> colors;  // straight, one per cell
  Point corner(int r, int c) const { return grid[size_t(r * (columns + 1) + c)]; }
};

// 300 mosaics of 4 x 4 cells, 60-160 px across, fixed seed.
std::vector<Mosaic> mosaics();

// An ellipse as eight quadratic curves.
Blob ellipse_outline(Point centre, float rx, float ry);

}  // namespace vantorel::bench
