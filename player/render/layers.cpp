#include "player/render/layers.h"

#include <algorithm>

namespace vantorel::player::render {

namespace {
float channel(uint32_t p, int k) { return float((p >> (24 - 8 * k)) & 255); }
}  // namespace

void Layers::begin(const Canvas& canvas, IntRect area) {
  canvas_ = canvas;
  area_ = area;
  width_ = area.x1 - area.x0;
  const int height = area.y1 - area.y0;
  pixels_.assign(size_t(width_) * size_t(height), Pixel{0, {0, 0, 0, 0}});
  row_min_.assign(size_t(height), area.x1);
  row_max_.assign(size_t(height), area.x0 - 1);
}

void Layers::touch(int y, int x0, int x1) {
  int& lo = row_min_[size_t(y - area_.y0)];
  int& hi = row_max_[size_t(y - area_.y0)];
  lo = std::min(lo, x0);
  hi = std::max(hi, x1 - 1);
}

void Layers::add_pixel(Pixel& p, float coverage, uint32_t color, uint32_t backdrop) {
  const float alpha = channel(color, 0) / 255.0f;
  // The part over what earlier styles cover, the least it can be; the rest is on backdrop.
  const float over = std::max(0.0f, coverage + p.covered - 1.0f);
  const float bare = coverage - over;
  if (over > 0) {
    const float keep = 1.0f - over * alpha / p.covered;
    for (int k = 0; k < 4; ++k) p.c[k] = p.c[k] * keep + over * channel(color, k);
  }
  for (int k = 0; k < 4; ++k) {
    p.c[k] += bare * (channel(color, k) + (1.0f - alpha) * channel(backdrop, k));
  }
  p.covered += bare;
}

void Layers::add(int y, int x, int length, const uint8_t* coverage, const uint32_t* colors) {
  touch(y, x, x + length);
  Pixel* p = at(y, x);
  const uint32_t* backdrop = canvas_.row(y) + x;
  for (int i = 0; i < length; ++i) {
    if (coverage[i] != 0) add_pixel(p[i], coverage[i] / 255.0f, colors[i], backdrop[i]);
  }
}

void Layers::add(int y, int x, int length, const uint8_t* coverage, uint32_t color) {
  touch(y, x, x + length);
  Pixel* p = at(y, x);
  const uint32_t* backdrop = canvas_.row(y) + x;
  for (int i = 0; i < length; ++i) {
    if (coverage[i] != 0) add_pixel(p[i], coverage[i] / 255.0f, color, backdrop[i]);
  }
}

void Layers::resolve() {
  for (int y = area_.y0; y < area_.y1; ++y) {
    const int lo = row_min_[size_t(y - area_.y0)], hi = row_max_[size_t(y - area_.y0)];
    uint32_t* dst = canvas_.row(y);
    for (int x = lo; x <= hi; ++x) {
      const Pixel& p = *at(y, x);
      if (p.covered == 0) continue;
      const float rest = 1.0f - p.covered;
      uint32_t v[4];
      for (int k = 0; k < 4; ++k) {
        const float f = p.c[k] + rest * channel(dst[x], k) + 0.5f;
        v[k] = f >= 255 ? 255u : (f > 0 ? uint32_t(f) : 0u);
      }
      // Premultiplied colour never exceeds its alpha, rounding aside.
      for (int k = 1; k < 4; ++k) v[k] = std::min(v[k], v[0]);
      dst[x] = v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3];
    }
  }
}

}  // namespace vantorel::player::render
