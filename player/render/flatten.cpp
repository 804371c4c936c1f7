#include "player/render/flatten.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::render {

void flatten_quad(Point p0, Point c, Point p1, Flattening flattening, std::vector<Point>& out) {
  const double ddx = double(p0.x) - 2.0 * c.x + p1.x;
  const double ddy = double(p0.y) - 2.0 * c.y + p1.y;
  const double dd = std::sqrt(ddx * ddx + ddy * ddy);
  const double steps = std::ceil(std::sqrt(dd / (4.0 * std::max(flattening.tolerance, 0.001f))));
  // NaN fails both comparisons and takes one step; the line it makes is dropped later.
  int n = steps > 1 ? (steps < kMaxCurveSegments ? int(steps) : kMaxCurveSegments) : 1;
  for (int i = 1; i < n; ++i) {
    const float t = float(i) / float(n);
    const float u = 1 - t;
    out.push_back({u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                   u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
  }
  out.push_back(p1);
}

}  // namespace vantorel::player::render
