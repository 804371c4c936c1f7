#include "player/render/coverage.h"

#include <algorithm>

namespace vantorel::player::render {

namespace {
// Device coordinates arrive as floats, a few hundred-thousandths of a pixel off the values a
// movie gave (twentieths of a pixel): a crossing this close to a pixel centre is taken to lie
// on it, as the exact value would, so a centre on a slanted edge goes right like one on a
// vertical edge.
constexpr double kCentreTie = 1e-4;

// v limited to [lo, hi]; NaN becomes lo.
float between(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }
}  // namespace

void Coverage::begin(IntRect area, Sampling sampling, FillRule rule) {
  even_odd_ = rule == FillRule::EvenOdd;
  area_ = area;
  width_ = area.x1 - area.x0;
  height_ = area.y1 - area.y0;
  sampling_ = sampling;
  antialias_ = sampling != Sampling::Centre;
  const size_t cells = (size_t(width_) + 2) * size_t(height_);
  if (cells_.size() < cells) cells_.resize(cells, 0.0f);
  const int blocks = (width_ + 2 + kBlock - 1) / kBlock;
  words_ = (blocks + 63) / 64;
  const size_t words = size_t(words_) * size_t(height_);
  touched_.assign(words, 0);
  // A row's worth, rounded up to whole blocks.
  const size_t row = size_t(blocks) * kBlock;
  if (values_.size() < row) values_.resize(row);
}

void Coverage::touch(int y, int x_min, int x_max) {
  uint64_t* bits = touched_.data() + size_t(y) * size_t(words_);
  const int last = x_max >> kBlockShift;
  for (int b = x_min >> kBlockShift; b <= last; ++b) bits[b >> 6] |= uint64_t(1) << (b & 63);
}

void Coverage::add(const Line& l) {
  // Double precision keeps clipping exact enough for coordinates far outside the canvas.
  add_clipped(double(l.x0) - area_.x0, double(l.y0) - area_.y0, double(l.x1) - area_.x0,
              double(l.y1) - area_.y0);
}

void Coverage::add_clipped(double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  if (!clip_to_rows(x0, y0, x1, y1, height_)) return;
  if (sampling_ == Sampling::Centre) {
    add_centre_crossings(x0, y0, x1, y1);
    return;
  }
  if (sampling_ == Sampling::Grid) {
    add_grid_crossings(float(x0), float(y0), float(x1), float(y1));
    return;
  }
  // Split at the left and right edges: a part left of the area acts as a vertical segment on
  // its edge; a part right of it is kept on the right edge, where it touches no pixel.
  const double w = width_;
  const double xs[2] = {0.0, w};
  double px = x0, py = y0;
  for (double edge : xs) {
    if ((px < edge) != (x1 < edge) && px != x1) {
      const double t = (edge - x0) / (x1 - x0);
      const double y = y0 + (y1 - y0) * t;
      if (y != py) add_area(float(std::clamp(px, 0.0, w)), float(py), float(edge), float(y));
      px = edge;
      py = y;
    }
  }
  if (y1 != py) add_area(float(std::clamp(px, 0.0, w)), float(py), float(std::clamp(x1, 0.0, w)), float(y1));
}

void Coverage::add_area(float x0, float y0, float x1, float y1) {
  if (y0 == y1) return;
  float dir = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1;
  }
  const float dxdy = (x1 - x0) / (y1 - y0);
  const float x_lo = std::min(x0, x1), x_hi = std::max(x0, x1);
  const size_t stride = size_t(width_) + 2;
  const int row_end = std::min(height_, int(std::ceil(y1)));
  float x = x0;
  for (int y = std::max(0, int(y0)); y < row_end; ++y) {
    const float ya = std::max(float(y), y0), yb = std::min(float(y + 1), y1);
    const float dy = yb - ya;
    // Kept within the segment's own x range: a nearly horizontal segment's slope can be huge.
    const float x_next = y + 1 >= y1 ? x1 : between(x + dxdy * dy, x_lo, x_hi);
    const float d = dy * dir;
    float* cells = cells_.data() + y * stride;
    const float xl = std::min(x, x_next), xr = std::max(x, x_next);
    const int i0 = std::min(int(xl), width_);
    const int i1 = std::max(i0, std::min(int(std::ceil(xr)) - 1, width_));
    if (i1 == i0) {
      // Within one pixel column: the part right of the segment's mean x is covered.
      const float f = 0.5f * (x + x_next) - float(i0);
      cells[i0] += d * (1 - f);
      cells[i0 + 1] += d * f;
      touch(y, i0, i0 + 1);
    } else {
      // Across columns: covered height grows linearly over [xl, xr]; H integrates it, and a
      // column's coverage is H over its width. Cells take the differences.
      const float k = d / (xr - xl);
      auto H = [&](float v) {
        if (v <= xl) return 0.0f;
        if (v >= xr) return 0.5f * d * (xr - xl) + d * (v - xr);
        return 0.5f * k * (v - xl) * (v - xl);
      };
      float previous = 0;
      float h_left = H(float(i0));
      for (int i = i0; i <= i1 + 1; ++i) {
        const float h_right = H(float(i + 1));
        const float c = i == i1 + 1 ? d : h_right - h_left;
        cells[i] += c - previous;
        previous = c;
        h_left = h_right;
      }
      touch(y, i0, i1 + 1);
    }
    x = x_next;
  }
}

void Coverage::add_centre_crossings(double x0, double y0, double x1, double y1) {
  float dir = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1;
  }
  const double dxdy = (x1 - x0) / (y1 - y0);
  const size_t stride = size_t(width_) + 2;
  // Rows whose centre y + 0.5 lies in [y0, y1).
  const int first = std::max(0, int(std::ceil(y0 - 0.5)));
  const int end = std::min(height_, int(std::ceil(y1 - 0.5)));
  for (int y = first; y < end; ++y) {
    const double x = x0 + (double(y) + 0.5 - y0) * dxdy;
    // The first pixel whose centre is right of the crossing or on it; a crossing a hair past
    // a centre is on it.
    double c = std::ceil(x - 0.5);
    if (c - (x - 0.5) > 1 - kCentreTie) c -= 1;
    const int i = !(c > 0) ? 0 : (c >= double(width_) ? width_ : int(c));
    cells_[y * stride + i] += dir;
    touch(y, i, i);
  }
}

}  // namespace vantorel::player::render
