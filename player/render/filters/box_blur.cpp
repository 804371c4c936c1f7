#include "player/render/filters/box_blur.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::render::filters {

namespace {

constexpr double kMaxWidth = 255;
constexpr int kMaxPasses = 15;

BlurAxis axis_of(double blur, double scale) {
  const double width = (blur - 1) * scale + 1;
  if (!(width > 1)) return {};  // also NaN
  const double half = (std::min(width, kMaxWidth) - 1) / 2;
  BlurAxis a{static_cast<int>(half), 0};
  const long frac = std::lround((half - a.half) * 256);
  if (frac >= 256) ++a.half;
  else a.frac = static_cast<uint32_t>(frac);
  return a;
}

// Divides a weighted sum by the box's weight, truncated as Flash does (rounding leaves the
// faint tail of a wide glow a few pixels too long), without a division per value: a multiply
// by 2^shift / weight, rounded up, is exact while sum * weight stays below 2^shift. Sums are
// below 2^16 for a box of whole cells (at most 255 * 255), and below 2^24 when they are
// weighed in 256ths (weights from 258).
struct Divider {
  Divider(uint32_t weight, int shift_)
      : mul(static_cast<uint32_t>(((uint64_t{1} << shift_) + weight - 1) / weight)),
        shift(shift_) {}
  uint32_t operator()(uint32_t sum) const {
    return static_cast<uint32_t>((uint64_t{sum} * mul) >> shift);
  }
  uint32_t mul;
  int shift;
};

// A value's channels: the bytes of a pixel (Channels = 4) or the value itself (Channels = 1),
// written out so every shift is a constant.
template <int Channels>
inline void add_channels(uint32_t v, uint32_t* sum) {
  if constexpr (Channels == 1) {
    sum[0] += v;
  } else {
    sum[0] += v & 0xff;
    sum[1] += (v >> 8) & 0xff;
    sum[2] += (v >> 16) & 0xff;
    sum[3] += v >> 24;
  }
}

template <int Channels>
inline void sub_channels(uint32_t v, uint32_t* sum) {
  if constexpr (Channels == 1) {
    sum[0] -= v;
  } else {
    sum[0] -= v & 0xff;
    sum[1] -= (v >> 8) & 0xff;
    sum[2] -= (v >> 16) & 0xff;
    sum[3] -= v >> 24;
  }
}

// How a box weighs its outer cells: not at all (an odd width), by half (an even width, the
// common case, kept apart to spare the multiplies) or by any part.
enum Mode { kWhole, kHalf, kPart };

Mode mode_of(const BlurAxis& a) { return a.frac == 0 ? kWhole : a.frac == 128 ? kHalf : kPart; }

// The sums of one box position: the whole cells, and (beyond kWhole) the whole cells and the
// two partly covered ones. The result weighs the inner sum 256 - frac and the outer one frac.
template <int Channels, int M>
struct Window {
  static constexpr bool Frac = M != kWhole;
  uint32_t inner[Channels] = {};
  uint32_t outer[Frac ? Channels : 1] = {};

  uint32_t value(int c, uint32_t frac, const Divider& div) const {
    if constexpr (M == kPart)
      return div((256 - frac) * inner[c] + frac * outer[c]);
    else if constexpr (M == kHalf)
      return div(inner[c] + outer[c]);
    else
      return div(inner[c]);
  }
  uint32_t pack(uint32_t frac, const Divider& div) const {
    if constexpr (Channels == 1) {
      return value(0, frac, div);
    } else {
      return value(0, frac, div) | value(1, frac, div) << 8 | value(2, frac, div) << 16 |
             value(3, frac, div) << 24;
    }
  }
};

Divider divider_of(const BlurAxis& a, Mode m) {
  const uint32_t cells = 2 * static_cast<uint32_t>(a.half) + 1;
  switch (m) {
    case kWhole: return Divider(cells, 32);
    case kHalf: return Divider(2 * cells + 2, 32);
    case kPart: return Divider(256 * cells + 2 * a.frac, 40);
  }
  return Divider(cells, 32);
}

// One box pass over a line of `count` values `step` apart, through `line` (count values).
template <int Channels, int M, typename T>
void blur_line(T* data, int count, ptrdiff_t step, const BlurAxis& a, const Divider& div,
               uint32_t* line) {
  constexpr bool Frac = M != kWhole;
  const int h = a.half;
  for (int i = 0; i < count; ++i) line[i] = data[i * step];
  Window<Channels, M> w;
  // Output i sees [i - h, i + h] whole and i - h - 1, i + h + 1 in part; start at i = -1.
  for (int i = 0; i < h && i < count; ++i) add_channels<Channels>(line[i], w.inner);
  if constexpr (Frac)
    for (int i = 0; i <= h && i < count; ++i) add_channels<Channels>(line[i], w.outer);
  for (int i = 0; i < count; ++i) {
    if (i + h < count) add_channels<Channels>(line[i + h], w.inner);
    if (i - h - 1 >= 0) sub_channels<Channels>(line[i - h - 1], w.inner);
    if constexpr (Frac) {
      if (i + h + 1 < count) add_channels<Channels>(line[i + h + 1], w.outer);
      if (i - h - 2 >= 0) sub_channels<Channels>(line[i - h - 2], w.outer);
    }
    data[i * step] = static_cast<T>(w.pack(a.frac, div));
  }
}

// The vertical pass row by row with running sums per column, which walks memory in order (a
// column at a time would miss the cache on every pixel). Rows are overwritten as they are
// done, so the originals still to be taken out of the sums are kept in a ring of `slots` rows.
template <int Channels, int M, typename T>
void blur_columns(T* pixels, int width, int height, ptrdiff_t stride, const BlurAxis& a,
                  const Divider& div, Window<Channels, M>* sums, uint32_t* ring, int slots) {
  constexpr bool Frac = M != kWhole;
  const int h = a.half;
  std::fill(sums, sums + width, Window<Channels, M>{});
  // Each loop adds a row to one of the sums, so it runs straight through.
  auto add_inner = [&](const T* row) {
    for (int x = 0; x < width; ++x) add_channels<Channels>(row[x], sums[x].inner);
  };
  auto add_outer = [&](const T* row) {
    if constexpr (Frac)
      for (int x = 0; x < width; ++x) add_channels<Channels>(row[x], sums[x].outer);
  };
  auto sub_inner = [&](const uint32_t* row) {
    for (int x = 0; x < width; ++x) sub_channels<Channels>(row[x], sums[x].inner);
  };
  auto sub_outer = [&](const uint32_t* row) {
    if constexpr (Frac)
      for (int x = 0; x < width; ++x) sub_channels<Channels>(row[x], sums[x].outer);
  };
  auto slot = [&](int y) { return ring + static_cast<size_t>(y % slots) * width; };
  // Output y sees rows [y - h, y + h] whole and y - h - 1, y + h + 1 in part; start at y = -1.
  for (int y = 0; y < h && y < height; ++y) {
    add_inner(pixels + y * stride);
    add_outer(pixels + y * stride);
  }
  if (Frac && h < height) add_outer(pixels + h * stride);
  for (int y = 0; y < height; ++y) {
    if (y + h < height) add_inner(pixels + (y + h) * stride);
    if (Frac && y + h + 1 < height) add_outer(pixels + (y + h + 1) * stride);
    if (y - h - 1 >= 0) sub_inner(slot(y - h - 1));
    if (Frac && y - h - 2 >= 0) sub_outer(slot(y - h - 2));
    T* row = pixels + y * stride;
    uint32_t* keep = slot(y);
    for (int x = 0; x < width; ++x) {
      keep[x] = row[x];
      row[x] = static_cast<T>(sums[x].pack(a.frac, div));
    }
  }
}

template <int Channels, int M, typename T>
void blur_rows(T* pixels, int width, int height, ptrdiff_t stride, const BlurAxis& a,
               uint32_t* line) {
  const Divider div = divider_of(a, Mode(M));
  for (int y = 0; y < height; ++y)
    blur_line<Channels, M>(pixels + y * stride, width, 1, a, div, line);
}

template <int Channels, int M, typename T>
void blur_cols(T* pixels, int width, int height, ptrdiff_t stride, const BlurAxis& a,
               std::vector<uint32_t>& scratch) {
  using W = Window<Channels, M>;
  const int slots = a.half + (M != kWhole ? 2 : 1);
  const size_t sum_words = (sizeof(W) * static_cast<size_t>(width) + 3) / 4;
  scratch.resize(sum_words + static_cast<size_t>(width) * slots);
  static_assert(alignof(W) <= alignof(uint32_t));
  W* sums = reinterpret_cast<W*>(scratch.data());
  blur_columns<Channels, M>(pixels, width, height, stride, a, divider_of(a, Mode(M)), sums,
                               scratch.data() + sum_words, slots);
}

template <int Channels, typename T>
void blur(T* pixels, int width, int height, ptrdiff_t stride, const BlurSize& size,
          std::vector<uint32_t>& scratch) {
  if (width <= 0 || height <= 0) return;
  auto rows = [&](const BlurAxis& a) {
    scratch.resize(static_cast<size_t>(width));
    switch (mode_of(a)) {
      case kWhole: return blur_rows<Channels, kWhole>(pixels, width, height, stride, a, scratch.data());
      case kHalf: return blur_rows<Channels, kHalf>(pixels, width, height, stride, a, scratch.data());
      case kPart: return blur_rows<Channels, kPart>(pixels, width, height, stride, a, scratch.data());
    }
  };
  auto cols = [&](const BlurAxis& a) {
    switch (mode_of(a)) {
      case kWhole: return blur_cols<Channels, kWhole>(pixels, width, height, stride, a, scratch);
      case kHalf: return blur_cols<Channels, kHalf>(pixels, width, height, stride, a, scratch);
      case kPart: return blur_cols<Channels, kPart>(pixels, width, height, stride, a, scratch);
    }
  };
  for (int pass = 0; pass < size.passes; ++pass) {
    if (!size.x.none()) rows(size.x);
    if (!size.y.none()) cols(size.y);
  }
}

}  // namespace

BlurSize blur_size(double blur_x, double blur_y, int passes, double scale) {
  BlurSize b{axis_of(blur_x, scale), axis_of(blur_y, scale), std::clamp(passes, 0, kMaxPasses)};
  if (b.passes == 0) b.x = b.y = {};
  return b;
}

void box_blur(const Canvas& image, const BlurSize& size, std::vector<uint32_t>& scratch) {
  blur<4>(image.pixels, image.width, image.height, image.stride, size, scratch);
}

void box_blur_plane(uint8_t* plane, int width, int height, const BlurSize& size,
                    std::vector<uint32_t>& scratch) {
  blur<1>(plane, width, height, width, size, scratch);
}

}  // namespace vantorel::player::render::filters
