#include "player/render/stroker.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "player/render/flatten.h"

namespace vantorel::player::render {

namespace {

struct Vec {
  float x, y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
Vec vec(Point p) { return {p.x, p.y}; }
Point point(Vec v) { return {v.x, v.y}; }

// The side offset of a unit direction: every side traced turns the same way round.
Vec normal(Vec d) { return {d.y, -d.x}; }

class Outline {
 public:
  // The outline is traced where the points are given and each of its points sent through
  // to_device on the way out.
  Outline(const StrokeStyle& style, float half, float tolerance, size_t& budget,
          const Affine& to_device = {})
      : style_(style), half_(half), budget_(budget), to_device_(to_device),
        // The angle step that keeps an arc's chords within a quarter of the tolerance of the
        // circle: chords always cut inside, and on the small discs of caps and dots that
        // would otherwise show as area missing (3% at a 6 px pen).
        arc_step_(2 * std::acos(std::clamp(1 - tolerance / (4 * half), -1.0f, 1.0f))) {}

  // smooth[i] marks points[i] as a vertex inside a flattened curve (one flag a point).
  void stroke(const std::vector<Vec>& points, const std::vector<char>& smooth, bool closed,
              LineList& out) {
    if (points.size() == 1) {
      dot_at(points[0], out);
      return;
    }
    const std::vector<Vec> reversed(points.rbegin(), points.rend());
    const std::vector<char> reversed_smooth(smooth.rbegin(), smooth.rend());
    if (closed) {
      side(points, smooth, true);
      out.add_polygon(polygon_);
      side(reversed, reversed_smooth, true);
      out.add_polygon(polygon_);
      return;
    }
    side(points, smooth, false);
    const size_t n = points.size();
    cap(points[n - 1], unit(points[n - 1] - points[n - 2]), style_.end_cap);
    std::vector<Point> first_side;
    first_side.swap(polygon_);
    side(reversed, reversed_smooth, false);
    cap(points[0], unit(points[0] - points[1]), style_.start_cap);
    first_side.insert(first_side.end(), polygon_.begin(), polygon_.end());
    out.add_polygon(first_side);
  }

 private:
  // A zero-length or overflowing difference has no direction; any will do.
  static Vec unit(Vec v) {
    const float l = std::sqrt(dot(v, v));
    return (l > 0 && std::isfinite(l)) ? v * (1 / l) : Vec{1, 0};
  }

  void emit(Vec v) { polygon_.push_back(to_device_.apply(point(v))); }

  // One side of a polyline, start to end, with joins at its inner vertices (and at all of them,
  // the last joining back to the first, when closed). The result is left in polygon_.
  void side(const std::vector<Vec>& p, const std::vector<char>& smooth, bool closed) {
    polygon_.clear();
    const size_t n = p.size();
    auto smooth_at = [&](size_t i) { return i < smooth.size() && smooth[i] != 0; };
    if (!closed) {
      emit(p[0] + normal(unit(p[1] - p[0])) * half_);
      for (size_t i = 1; i + 1 < n; ++i) join(p[i - 1], p[i], p[i + 1], smooth_at(i));
      emit(p[n - 1] + normal(unit(p[n - 1] - p[n - 2])) * half_);
      return;
    }
    for (size_t i = 0; i < n; ++i) join(p[(i + n - 1) % n], p[i], p[(i + 1) % n], smooth_at(i));
  }

  // From the offset of the segment arriving at corner to that of the one leaving it. Inside a
  // flattened curve (smooth) the outer offsets of the chords meet where they cross, as Flash
  // draws a curve's stroke, rather than in the style's join: a round join there would bulge
  // the outline between chords. A chord turning by more than a right angle (a curve bent
  // sharper than its flattening follows) gets the style's join, which bounds the reach.
  void join(Vec from, Vec corner, Vec to, bool smooth) {
    const Vec in = unit(corner - from), out = unit(to - corner);
    const Vec a = normal(in), b = normal(out);
    const float turn = cross(in, out);
    const float cos_turn = dot(in, out);
    if (std::fabs(turn) < 1e-6f && cos_turn > 0) {  // straight on
      emit(corner + a * half_);
      return;
    }
    if (turn < 0) {
      inner_join(corner, a, b, turn, cos_turn, length(corner - from), length(to - corner));
      return;
    }
    if (smooth && cos_turn > 0) {
      emit(corner + (a + b) * (half_ / (1 + dot(a, b))));
      return;
    }
    emit(corner + a * half_);
    switch (style_.join) {
      case Join::Round:
        arc(corner, a, b);
        break;
      case Join::Bevel:
        break;
      case Join::Miter:
        miter(corner, in, out);
        break;
    }
    emit(corner + b * half_);
  }

  // The inner side of a corner. Where both segments are long enough, the offsets meet at one
  // point and the outline stays simple; otherwise it goes through the corner itself, which
  // keeps the winding positive whatever the lengths (at the price of a small overlap, where
  // coverage of the two parts adds up).
  void inner_join(Vec corner, Vec a, Vec b, float turn, float cos_turn, float length_in,
                  float length_out) {
    const float reach = half_ * std::fabs(turn) / std::max(1 + cos_turn, 1e-6f);
    if (1 + cos_turn > 1e-3f && reach <= std::min(length_in, length_out)) {
      emit(corner + (a + b) * (half_ / (1 + dot(a, b))));
      return;
    }
    emit(corner + a * half_);
    emit(corner);
    emit(corner + b * half_);
  }

  static float length(Vec v) { return std::sqrt(dot(v, v)); }

  void miter(Vec corner, Vec in, Vec out) {
    const Vec a = normal(in), b = normal(out);
    const float limit = std::max(style_.miter_limit, 1.0f) * 2 * half_;
    const float cos_half = std::sqrt(std::max(0.0f, (1 + dot(a, b)) * 0.5f));
    if (cos_half * limit >= half_) {  // the tip is within the limit
      emit(corner + (a + b) * (half_ / (1 + dot(a, b))));
      return;
    }
    // Cut square at distance limit along the bisector: where that line meets each offset.
    const Vec m = unit(a + b);
    const float along = (limit - half_ * cos_half) / std::max(dot(in, m), 1e-6f);
    emit(corner + a * half_ + in * along);
    emit(corner + b * half_ - out * along);
  }

  // An arc about centre from direction a to direction b (unit), turning the outer way.
  void arc(Vec centre, Vec a, Vec b) {
    float angle = std::atan2(cross(a, b), dot(a, b));
    if (angle < 0) angle += 2 * std::numbers::pi_v<float>;
    const float wanted = std::ceil(angle / std::max(arc_step_, 0.01f));
    int steps = wanted >= 1 ? (wanted < 256 ? int(wanted) : 256) : 1;  // NaN: 1
    steps = int(std::min(size_t(steps), budget_ + 1));
    budget_ -= size_t(steps - 1);
    const float step = angle / float(steps);
    for (int i = 1; i < steps; ++i) {
      const float s = std::sin(step * float(i)), c = std::cos(step * float(i));
      emit(centre + Vec{a.x * c - a.y * s, a.x * s + a.y * c} * half_);
    }
  }

  // Cap at end, where the path leaves in direction d, from the side traced so far to the other.
  void cap(Vec end, Vec d, Cap style) {
    const Vec n = normal(d);
    switch (style) {
      case Cap::Round:
        arc(end, n, n * -1);
        emit(end + n * (-half_));
        return;
      case Cap::None:
        return;
      case Cap::Square:
        emit(end + n * half_ + d * half_);
        emit(end - n * half_ + d * half_);
        return;
    }
  }

  // A subpath of one point: a round cap draws a disc, a square cap a square, none nothing.
  void dot_at(Vec p, LineList& out) {
    polygon_.clear();
    switch (style_.end_cap) {
      case Cap::Round:
        emit(p + Vec{half_, 0});
        arc(p, {1, 0}, {-1, 0});
        emit(p + Vec{-half_, 0});
        arc(p, {-1, 0}, {1, 0});
        break;
      case Cap::None:
        return;
      case Cap::Square:
        emit(p + Vec{-half_, -half_});
        emit(p + Vec{half_, -half_});
        emit(p + Vec{half_, half_});
        emit(p + Vec{-half_, half_});
        break;
    }
    out.add_polygon(polygon_);
  }

  const StrokeStyle& style_;
  float half_;
  size_t& budget_;
  Affine to_device_;
  float arc_step_;
  std::vector<Point> polygon_;
};

// The subpath in device space, flattened, without repeated or non-finite points; smooth gets
// one flag a point, set on the vertices inside a flattened curve.
std::vector<Vec> flatten_subpath(const Path::Subpath& sub, const Affine& m, Flattening flattening,
                                 size_t& budget, std::vector<char>& smooth) {
  std::vector<Point> points{m.apply(sub.start)};
  std::vector<char> inside{0};
  for (const Path::Segment& s : sub.segments) {
    if (points.size() >= kMaxStrokeVertices) break;
    if (s.curve && budget > 0) {
      const size_t before = points.size();
      flatten_quad(points.back(), m.apply(s.control), m.apply(s.to), flattening, points);
      budget -= std::min(budget, points.size() - before);
      inside.resize(points.size(), 1);
      inside.back() = 0;  // the curve's end point
    } else {
      points.push_back(m.apply(s.to));
      inside.push_back(0);
    }
  }
  std::vector<Vec> out;
  smooth.clear();
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const Vec v = vec(p);
    if (!out.empty() && std::fabs(v.x - out.back().x) < 1e-4f && std::fabs(v.y - out.back().y) < 1e-4f)
      continue;
    out.push_back(v);
    smooth.push_back(inside[i]);
  }
  if (sub.closed && out.size() > 2 && std::fabs(out.back().x - out.front().x) < 1e-4f &&
      std::fabs(out.back().y - out.front().y) < 1e-4f) {
    out.pop_back();
    smooth.pop_back();
  }
  return out;
}

// Whether m scales every direction alike (a rotation and a uniform scale, or its mirror), so
// that a pen round in device space is the pen of the path's own space.
bool conformal(const Affine& m, float scale) {
  const float slack = 1e-4f * scale;
  const bool turning = std::fabs(m.a - m.d) <= slack && std::fabs(m.b + m.c) <= slack;
  const bool mirrored = std::fabs(m.a + m.d) <= slack && std::fabs(m.b - m.c) <= slack;
  return turning || mirrored;
}

// The largest factor by which m stretches a length (its larger singular value).
float largest_stretch(const Affine& m) {
  const double p = double(m.a) * m.a + double(m.b) * m.b + double(m.c) * m.c + double(m.d) * m.d;
  const double det = double(m.a) * m.d - double(m.b) * m.c;
  const double q = std::sqrt(std::max(0.0, p * p - 4 * det * det));
  return float(std::sqrt(0.5 * (p + q)));
}

}  // namespace

void stroke_path(const Path& path, const StrokeStyle& style, const Affine& transform,
                 Flattening flattening, LineList& out) {
  // The pen's space: where the pen is round and the outline is traced.
  const Affine pen = transform * Affine::scale(style.pen_x, style.pen_y);
  const float scale = std::sqrt(std::fabs(pen.a * pen.d - pen.b * pen.c));
  const float width = style.width * scale;
  if (!std::isfinite(width)) return;
  size_t budget = kStrokePointBudget;
  if (width < 1.0f || conformal(pen, scale)) {
    // A hairline is one device pixel wide whatever the scale; a pen that stays round is
    // traced in device space directly.
    Outline outline(style, std::max(width, 1.0f) / 2, flattening.arc_tolerance, budget);
    std::vector<char> smooth;
    for (const Path::Subpath& sub : path.subpaths()) {
      const std::vector<Vec> points = flatten_subpath(sub, transform, flattening, budget, smooth);
      if (points.empty()) continue;
      // A closed subpath of two points is a line there and back: stroked open.
      outline.stroke(points, smooth, sub.closed && points.size() > 2, out);
    }
    return;
  }
  // Stretched unevenly, the pen stretches with the path, as Flash draws it: the outline is
  // traced in the pen's space (curves flattened in device space, for their tolerance), the
  // arcs of caps and joins kept within tolerance where the map stretches most.
  const Affine to_pen = pen.inverse();
  Outline outline(style, style.width / 2, flattening.arc_tolerance / largest_stretch(pen), budget,
                  pen);
  std::vector<char> smooth;
  for (const Path::Subpath& sub : path.subpaths()) {
    std::vector<Vec> points = flatten_subpath(sub, transform, flattening, budget, smooth);
    if (points.empty()) continue;
    for (Vec& v : points) v = vec(to_pen.apply(point(v)));
    outline.stroke(points, smooth, sub.closed && points.size() > 2, out);
  }
}

}  // namespace vantorel::player::render
