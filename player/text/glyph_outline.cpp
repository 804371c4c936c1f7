#include "player/text/glyph_outline.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::text {

namespace {

// A cubic becomes at most this many quadratics.
constexpr int kMaxQuadsPerCubic = 16;

}  // namespace

// A quadratic's distance from a cubic piece of length 1/n shrinks with n cubed.
void append_cubic(std::vector<OutlineSegment>& out, OutlinePoint p0, OutlinePoint p1, OutlinePoint p2,
                  OutlinePoint p3, float tolerance) {
  const float dx = p3.x - 3 * p2.x + 3 * p1.x - p0.x, dy = p3.y - 3 * p2.y + 3 * p1.y - p0.y;
  const float error = std::sqrt(3.0f) / 36 * std::hypot(dx, dy);
  int n = int(std::ceil(std::cbrt(error / std::max(tolerance, 1e-3f))));
  n = std::clamp(n, 1, kMaxQuadsPerCubic);
  auto at = [&](float t) {
    float u = 1 - t;
    float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return OutlinePoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  };
  auto tangent = [&](float t) {  // derivative over 3
    float u = 1 - t;
    return OutlinePoint{u * u * (p1.x - p0.x) + 2 * u * t * (p2.x - p1.x) + t * t * (p3.x - p2.x),
                        u * u * (p1.y - p0.y) + 2 * u * t * (p2.y - p1.y) + t * t * (p3.y - p2.y)};
  };
  for (int i = 0; i < n; ++i) {
    const float t0 = float(i) / n, t1 = float(i + 1) / n, h = (t1 - t0) * 3;
    const OutlinePoint a = at(t0), d = at(t1), ta = tangent(t0), td = tangent(t1);
    // The quadratic's control point: the mean of where the piece's end tangents would put it.
    const OutlinePoint c{(a.x + ta.x * h / 2 + d.x - td.x * h / 2) / 2, (a.y + ta.y * h / 2 + d.y - td.y * h / 2) / 2};
    out.push_back({c, d, true});
  }
}

DeviceGlyph scaled_glyph(DeviceGlyph g, float k) {
  g.advance *= k;
  for (Contour& c : g.contours) {
    c.start = {c.start.x * k, c.start.y * k};
    for (OutlineSegment& s : c.segments) {
      s.control = {s.control.x * k, s.control.y * k};
      s.to = {s.to.x * k, s.to.y * k};
    }
  }
  return g;
}

}  // namespace vantorel::player::text
