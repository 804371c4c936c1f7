#include "player/render/layers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "player/render/blend.h"
#include "player/render/pixel.h"

namespace vantorel::player::render {

namespace {

typedef uint8_t Bytes4 __attribute__((vector_size(4)));
typedef int32_t Ints4 __attribute__((vector_size(16)));

// A pixel's four channels as floats (in memory order: b, g, r, a) and back, rounded and
// clamped to 0..255.
Floats4 floats(uint32_t p) {
  Bytes4 b;
  std::memcpy(&b, &p, sizeof b);
  return __builtin_convertvector(b, Floats4);
}

uint32_t pixel(Floats4 f) {
  f += 0.5f;
  f = f < 0.0f ? Floats4{0, 0, 0, 0} : f;
  f = f > 255.0f ? Floats4{255, 255, 255, 255} : f;
  const Ints4 i = __builtin_convertvector(f, Ints4);
  // Premultiplied colour never exceeds its alpha, rounding aside.
  const Ints4 alpha{i[3], i[3], i[3], i[3]};
  const Bytes4 b = __builtin_convertvector(i < alpha ? i : alpha, Bytes4);
  uint32_t p;
  std::memcpy(&p, &b, sizeof p);
  return p;
}

// float(c) / 255 for each coverage value, without a division a pixel.
constexpr std::array<float, 256> fractions() {
  std::array<float, 256> f{};
  for (int c = 0; c < 256; ++c) f[size_t(c)] = float(c) / 255.0f;
  return f;
}
constexpr std::array<float, 256> kFractions = fractions();

}  // namespace

void Layers::begin(const Canvas& canvas, IntRect area) {
  canvas_ = canvas;
  area_ = area;
  width_ = area.x1 - area.x0;
  const size_t pixels = size_t(width_) * size_t(area.y1 - area.y0);
  // Every flag set since the last begin() is in the list, so clearing those clears them all
  // (resolve() has already, unless it was skipped), without going over the whole area.
  for (const Held& h : held_list_) held_[h.index] = 0;
  held_list_.clear();
  if (held_.size() < pixels) held_.resize(pixels, 0);
  if (partials_.size() < pixels) partials_.resize(pixels);
}

uint32_t Layers::resolved(size_t i, uint32_t backdrop) const {
  const Partial& p = partials_[i];
  return pixel(p.c + (1.0f - p.covered) * floats(backdrop));
}

__attribute__((always_inline)) inline void Layers::add_partial(size_t i, int y, uint32_t& target, float coverage, Floats4 s) {
  Partial& p = partials_[i];
  const float alpha = s[3] * (1.0f / 255.0f);
  // An opaque colour hides the backdrop ((1 - alpha) * d is 0), so the canvas is read only
  // when the pixel is written: a first partial pixel of a row often is not in cache yet.
  if (!held_[i]) {
    // Nothing covers it yet: all of the coverage is on bare backdrop, and less than all.
    held_[i] = 1;
    held_list_.push_back({uint32_t(i), y});
    p.c = coverage * (alpha == 1.0f ? s : s + (1.0f - alpha) * floats(target));
    p.covered = coverage;
    return;
  }
  // The part over what earlier styles cover, the least it can be; the rest is on backdrop.
  const float over = std::max(0.0f, coverage + p.covered - 1.0f);
  const float bare = coverage - over;
  if (over > 0) p.c = p.c * (1.0f - over * alpha / p.covered) + over * s;
  if (alpha == 1.0f) {
    p.c += bare * s;
  } else {
    p.c += bare * (s + (1.0f - alpha) * floats(target));
  }
  p.covered += bare;
  // Covered all over (any overlap means it is): the pixel is what it shows, and from now on
  // later styles simply composite over it.
  if (over > 0 || p.covered >= 1.0f) {
    target = pixel(p.c + (1.0f - p.covered) * floats(target));
    held_[i] = 0;
  }
}

void Layers::add(int y, int x, int length, const uint8_t* coverage, const uint32_t* colors,
                 uint32_t color) {
  const size_t first = index(y, x);
  uint32_t* target = canvas_.row(y) + x;
  const Floats4 solid = floats(color);
  for (int i = 0; i < length;) {
    const uint32_t c = coverage[i];
    if (c == 0) {
      ++i;
    } else if (c != 255) {
      add_partial(first + size_t(i), y, target[i], kFractions[c], colors ? floats(colors[i]) : solid);
      ++i;
    } else {
      int end = i + 1;
      while (end < length && coverage[end] == 255) ++end;
      add_run(y, x + i, end - i, 255, colors ? colors + i : nullptr, color);
      i = end;
    }
  }
}

void Layers::add_run(int y, int x, int length, uint8_t coverage, const uint32_t* colors,
                     uint32_t color) {
  const size_t first = index(y, x);
  uint32_t* target = canvas_.row(y) + x;
  if (coverage != 255) {
    const Floats4 solid = floats(color);
    for (int i = 0; i < length; ++i) {
      add_partial(first + size_t(i), y, target[i], kFractions[coverage], colors ? floats(colors[i]) : solid);
    }
    return;
  }
  uint8_t* held = held_.data() + first;
  if (!colors && alpha_of(color) == 255) {
    // An opaque colour over all of them: what held pixels showed no longer matters.
    std::fill(target, target + length, color);
    std::memset(held, 0, size_t(length));
    return;
  }
  // Stretches without held pixels go straight to the canvas, many pixels at a time.
  for (int i = 0; i < length;) {
    const void* next = std::memchr(held + i, 1, size_t(length - i));
    const int end = next ? int(static_cast<const uint8_t*>(next) - held) : length;
    if (end > i) {
      if (colors) blend_colors_run(target + i, end - i, 255, colors + i);
      else blend_solid_run(target + i, end - i, 255, color);
      i = end;
      continue;
    }
    // Full cover over a held pixel: composite over what it shows so far, which is then all
    // there is.
    target[i] = blend_over(resolved(first + size_t(i), target[i]), colors ? colors[i] : color, 255);
    held[i] = 0;
    ++i;
  }
}

void Layers::resolve() {
  for (const Held& h : held_list_) {
    if (!held_[h.index]) continue;  // since covered fully and written out
    held_[h.index] = 0;
    const int x = int(h.index - size_t(h.y - area_.y0) * size_t(width_));
    uint32_t* dst = canvas_.row(h.y) + area_.x0 + x;
    *dst = resolved(h.index, *dst);
  }
  held_list_.clear();
}

}  // namespace vantorel::player::render
