#include "player/render/sample_coverage.h"

#include "player/render/coverage.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::render {

void SampleCoverage::begin(IntRect area, FillRule rule) {
  area_ = area;
  width_ = std::max(0, area.x1 - area.x0);
  height_ = std::max(0, area.y1 - area.y0);
  even_odd_ = rule == FillRule::EvenOdd;
  segments_.clear();
  const size_t stride = size_t(width_) * kGrid + 1;
  const size_t rows = size_t(kBandRows) * kGrid;
  if (deltas_.size() < stride * rows) {
    deltas_.assign(stride * rows, 0);
    marked_.assign(stride * rows, 0);
  }
  touched_.resize(rows);
  first_sample_.assign(rows, int(stride));
  last_sample_.assign(rows, -1);
  if (bits_.size() < size_t(width_)) bits_.resize(size_t(width_));
}

void SampleCoverage::add(const Line& l) {
  add_clipped(double(l.x0) - area_.x0, double(l.y0) - area_.y0, double(l.x1) - area_.x0,
              double(l.y1) - area_.y0);
}

// Clipped to the rows as Coverage clips, and in the same float arithmetic as the grid, so
// the crossings are the grid's.
void SampleCoverage::add_clipped(double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  if (!clip_to_rows(x0, y0, x1, y1, height_)) return;
  float fx0 = float(x0), fy0 = float(y0), fx1 = float(x1), fy1 = float(y1);
  int winding = 1;
  if (fy0 > fy1) {
    std::swap(fx0, fx1);
    std::swap(fy0, fy1);
    winding = -1;
  }
  const int first = std::max(0, int(std::ceil(fy0 * kGrid - 0.5f)));
  const int end = std::min(kGrid * height_, int(std::ceil(fy1 * kGrid - 0.5f)));
  if (first >= end) return;
  segments_.push_back({fx0, fy0, (fx1 - fx0) / (fy1 - fy0), first, end, winding});
}

// Each sample row whose centre lies in a segment's rows has a crossing before the first
// sample whose centre is right of it (or on it), counted along the whole row.
void SampleCoverage::fill_band(int band, int rows) {
  constexpr float kStep = 1.0f / kGrid;
  const int samples_across = kGrid * width_;
  const size_t stride = size_t(samples_across) + 1;
  const int band_first = band * kGrid, band_end = (band + rows) * kGrid;
  for (const Segment& seg : segments_) {
    const int first = std::max(seg.first, band_first), end = std::min(seg.end, band_end);
    for (int sy = first; sy < end; ++sy) {
      const float x = seg.x0 + ((float(sy) + 0.5f) * kStep - seg.y0) * seg.dxdy;
      const int sample = first_grid_sample(x, samples_across);
      const size_t r = size_t(sy - band_first);
      const size_t at = r * stride + size_t(sample);
      deltas_[at] += seg.winding;
      if (!marked_[at]) {
        marked_[at] = 1;
        touched_[r].push_back(sample);
      }
      first_sample_[r] = std::min(first_sample_[r], sample);
      last_sample_[r] = std::max(last_sample_[r], sample);
    }
  }
}

// Sets the bits of samples [s0, s1) of sample row `shift / kGrid` of the row being made.
void SampleCoverage::set_run(int s0, int s1, int shift) {
  if (s1 <= s0) return;
  any_run_ = true;
  int p = s0 / kGrid;
  const int last = (s1 - 1) / kGrid;
  const uint16_t full = uint16_t(((1u << kGrid) - 1u) << shift);
  auto columns = [&](int c0, int c1) { return uint16_t((((1u << c1) - 1u) & ~((1u << c0) - 1u)) << shift); };
  if (p == last) {
    bits_[size_t(p)] |= columns(s0 % kGrid, s1 - p * kGrid);
    return;
  }
  bits_[size_t(p)] |= columns(s0 % kGrid, kGrid);
  for (++p; p < last; ++p) bits_[size_t(p)] |= full;
  bits_[size_t(last)] |= columns(0, s1 - last * kGrid);
}

bool SampleCoverage::row_bits(int band, int y) {
  (void)band;
  const int samples_across = kGrid * width_;
  const size_t stride = size_t(samples_across) + 1;
  int lo = samples_across, hi = 0;
  for (int r = 0; r < kGrid; ++r) {
    const size_t row = size_t(y) * kGrid + size_t(r);
    if (last_sample_[row] < 0) continue;
    lo = std::min(lo, first_sample_[row]);
    hi = std::max(hi, last_sample_[row]);
  }
  if (lo >= samples_across || hi < lo) {
    for (int r = 0; r < kGrid; ++r) {
      const size_t row = size_t(y) * kGrid + size_t(r);
      for (const int s : touched_[row]) {
        deltas_[row * stride + size_t(s)] = 0;
        marked_[row * stride + size_t(s)] = 0;
      }
      touched_[row].clear();
      first_sample_[row] = int(stride);
      last_sample_[row] = -1;
    }
    return false;
  }
  lo_ = lo / kGrid;
  hi_ = width_;  // narrowed below when every row ends outside
  std::fill(bits_.begin() + lo_, bits_.begin() + width_, uint16_t{0});
  bool any = false, open_end = false;
  for (int r = 0; r < kGrid; ++r) {
    const size_t row = size_t(y) * kGrid + size_t(r);
    if (last_sample_[row] < 0) continue;
    int32_t* d = deltas_.data() + row * stride;
    const int s_end = std::min(last_sample_[row], samples_across - 1);
    const int shift = kGrid * r;
    int winding = 0, run = -1;  // run: where the samples inside began, if they are
    std::vector<int>& touched = touched_[row];
    std::sort(touched.begin(), touched.end());
    uint8_t* marked = marked_.data() + row * stride;
    for (const int s : touched) {
      marked[s] = 0;
      if (s > s_end) continue;
      winding += d[s];
      d[s] = 0;
      const bool inside = even_odd_ ? (winding & 1) != 0 : winding != 0;
      if (inside && run < 0) {
        run = s;
      } else if (!inside && run >= 0) {
        set_run(run, s, shift);
        run = -1;
      }
    }
    touched.clear();
    d[samples_across] = 0;
    // Past its last crossing a row keeps its winding to the end of the area.
    if (run >= 0) {
      set_run(run, samples_across, shift);
      if (s_end + 1 < samples_across) open_end = true;
    }
    any = any || run >= 0 || any_run_;
    any_run_ = false;
    first_sample_[row] = int(stride);
    last_sample_[row] = -1;
  }
  if (!open_end) hi_ = std::min(width_, hi / kGrid + 1);
  return any;
}

}  // namespace vantorel::player::render
