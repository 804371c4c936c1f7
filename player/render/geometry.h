#pragma once
// Points, affine maps and integer rectangles in the renderer's coordinate spaces.
// Device space: x grows right, y grows down, pixel (i, j) covers [i, i+1) x [j, j+1).

#include <algorithm>
#include <cmath>

namespace vantorel::player::render {

struct Point {
  float x = 0;
  float y = 0;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty: the layout of a SWF MATRIX (a = ScaleX,
// b = RotateSkew0, c = RotateSkew1, d = ScaleY), so a stage can copy one over.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  // this after first: (this * first)(p) == this(first(p)).
  Affine operator*(const Affine& first) const {
    return {a * first.a + c * first.b,   b * first.a + d * first.b,
            a * first.c + c * first.d,   b * first.c + d * first.d,
            a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
  }

  static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

  // The inverse, or a map sending everything to one far-away point when this one is singular
  // (a shape scaled to nothing has no inside, so a paint sampled through it is never seen).
  Affine inverse() const {
    const double det = double(a) * d - double(b) * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return {0, 0, 0, 0, 1e9f, 1e9f};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {float(ia), float(ib), float(ic), float(id), float(-(ia * tx + ic * ty)),
            float(-(ib * tx + id * ty))};
  }
};

// A rectangle of real coordinates, [x0, x1] x [y0, y1].
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The smallest box holding the four corners of the rectangle (x0, y0)-(x1, y1) through m. A NaN
// coordinate of a later corner is passed over; one of the first corner stays in the box, so
// the caller sees it.
inline Box transformed_bounds(const Affine& m, float x0, float y0, float x1, float y1) {
  const Point corners[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x1, y1}), m.apply({x0, y1})};
  Box b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// Half-open integer rectangle [x0, x1) x [y0, y1) in device pixels.
struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  IntRect intersect(const IntRect& o) const {
    IntRect r{x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1,
              y1 < o.y1 ? y1 : o.y1};
    return r;
  }
};

}  // namespace vantorel::player::render
