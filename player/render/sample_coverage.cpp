#include "player/render/sample_coverage.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::render {

void SampleCoverage::begin(IntRect area, FillRule rule) {
  area_ = area;
  width_ = area.x1 - area.x0;
  height_ = area.y1 - area.y0;
  even_odd_ = rule == FillRule::EvenOdd;
  const size_t rows = size_t(height_) * kGrid;
  if (rows_.size() < rows) rows_.resize(rows);
  for (size_t i = 0; i < rows; ++i) rows_[i].clear();
  if (bits_.size() < size_t(width_)) bits_.resize(size_t(width_));
}

void SampleCoverage::add(const Line& l) {
  add_clipped(double(l.x0) - area_.x0, double(l.y0) - area_.y0, double(l.x1) - area_.x0,
              double(l.y1) - area_.y0);
}

// Clipped to the rows as Coverage clips, then the grid's crossing rule: each sample row whose
// centre lies in [y0, y1) has a crossing before the first sample whose centre is right of it.
void SampleCoverage::add_clipped(double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  const double top = std::min(y0, y1), bottom = std::max(y0, y1);
  if (bottom <= 0 || top >= height_) return;
  auto x_at = [&](double y) { return x0 + (x1 - x0) * ((y - y0) / (y1 - y0)); };
  if (top < 0) {
    const double x = x_at(0);
    (y0 < y1 ? x0 : x1) = x;
    (y0 < y1 ? y0 : y1) = 0;
  }
  if (bottom > height_) {
    const double x = x_at(height_);
    (y0 > y1 ? x0 : x1) = x;
    (y0 > y1 ? y0 : y1) = height_;
  }
  float fx0 = float(x0), fy0 = float(y0), fx1 = float(x1), fy1 = float(y1);
  int winding = 1;
  if (fy0 > fy1) {
    std::swap(fx0, fx1);
    std::swap(fy0, fy1);
    winding = -1;
  }
  constexpr float kStep = 1.0f / kGrid;
  const float dxdy = (fx1 - fx0) / (fy1 - fy0);
  const int samples_across = kGrid * width_;
  const int first = std::max(0, int(std::ceil(fy0 * kGrid - 0.5f)));
  const int end = std::min(kGrid * height_, int(std::ceil(fy1 * kGrid - 0.5f)));
  for (int sy = first; sy < end; ++sy) {
    const float x = fx0 + ((float(sy) + 0.5f) * kStep - fy0) * dxdy;
    const float v = x * kGrid - 0.5f;
    int sample = 0;
    if (v >= float(samples_across)) {
      sample = samples_across;
    } else if (v > 0) {
      sample = int(v);
      sample += float(sample) < v;
    }
    if (sample < samples_across) rows_[size_t(sy)].push_back({sample, winding});
    else rows_[size_t(sy)].push_back({samples_across, winding});
  }
}

bool SampleCoverage::row_bits(int y) {
  lo_ = width_;
  hi_ = 0;
  for (int r = 0; r < kGrid; ++r) {
    const std::vector<Crossing>& row = rows_[size_t(y) * kGrid + size_t(r)];
    for (const Crossing& c : row) {
      lo_ = std::min(lo_, c.sample / kGrid);
      hi_ = std::max(hi_, std::min(width_, c.sample / kGrid + 1));
    }
  }
  // Whatever lies right of the last crossing of a row is outside (the winding is back to 0
  // once all of a closed region's crossings are counted), so hi_ bounds the bits; lo_ as well.
  if (lo_ >= hi_) return false;
  std::fill(bits_.begin() + lo_, bits_.begin() + hi_, uint16_t{0});
  bool any = false;
  for (int r = 0; r < kGrid; ++r) {
    std::vector<Crossing>& row = rows_[size_t(y) * kGrid + size_t(r)];
    if (row.empty()) continue;
    std::sort(row.begin(), row.end(), [](const Crossing& a, const Crossing& b) { return a.sample < b.sample; });
    int winding = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      winding += row[i].winding;
      const bool inside = even_odd_ ? (winding & 1) != 0 : winding != 0;
      const int s0 = row[i].sample;
      const int s1 = i + 1 < row.size() ? row[i + 1].sample : kGrid * width_;
      if (!inside || s1 <= s0) continue;
      any = true;
      // Samples [s0, s1) of row r: bit 4 * r + (s % 4) of pixel s / 4.
      for (int s = s0; s < s1;) {
        const int p = s / kGrid, c0 = s % kGrid;
        const int c1 = std::min(kGrid, s1 - p * kGrid);
        const uint16_t columns = uint16_t(((1u << c1) - 1u) & ~((1u << c0) - 1u));
        bits_[size_t(p)] |= uint16_t(columns << (kGrid * r));
        s = (p + 1) * kGrid;
      }
    }
    row.clear();
  }
  return any;
}

}  // namespace vantorel::player::render
