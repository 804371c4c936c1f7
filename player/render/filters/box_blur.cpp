#include "player/render/filters/box_blur.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::render::filters {

namespace {

constexpr double kMaxBlur = 255;
constexpr int kMaxPasses = 15;

int radius_of(double blur) {
  if (!(blur > 0)) return 0;  // also NaN
  return static_cast<int>(std::min(blur, kMaxBlur) / 2);
}

// Divides a sum of `width` values by width, truncated as Flash does (rounding leaves the
// faint tail of a wide glow a few pixels too long), without a division per value.
struct Divider {
  explicit Divider(int width)
      : mul(((uint64_t{1} << 32) + width - 1) / static_cast<uint64_t>(width)) {}
  // Exact while sum * width stays below 2^32 (at most 255 * 255 * 255 here).
  uint32_t operator()(uint32_t sum) const { return static_cast<uint32_t>((sum * mul) >> 32); }
  uint64_t mul;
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

template <int Channels>
inline uint32_t pack_channels(const uint32_t* sum, const Divider& div) {
  if constexpr (Channels == 1) {
    return div(sum[0]);
  } else {
    return div(sum[0]) | div(sum[1]) << 8 | div(sum[2]) << 16 | div(sum[3]) << 24;
  }
}

// One box pass over a line of `count` values `step` apart, through `line` (count values).
// Channels are the bytes of each value at shifts 0, 8, 16, 24 (Channels = 4) or the value
// itself (Channels = 1).
template <int Channels, typename T>
void blur_line(T* data, int count, ptrdiff_t step, int radius, const Divider& div,
               uint32_t* line) {
  for (int i = 0; i < count; ++i) line[i] = data[i * step];
  uint32_t sum[Channels] = {};
  // The window for output i is [i - radius, i + radius]; start with [-radius - 1, radius - 1].
  for (int i = 0; i < radius && i < count; ++i) add_channels<Channels>(line[i], sum);
  for (int i = 0; i < count; ++i) {
    if (i + radius < count) add_channels<Channels>(line[i + radius], sum);
    if (i - radius - 1 >= 0) sub_channels<Channels>(line[i - radius - 1], sum);
    data[i * step] = static_cast<T>(pack_channels<Channels>(sum, div));
  }
}

// The vertical pass row by row with a running sum per column, which walks memory in order
// (a column at a time would miss the cache on every pixel). Rows are overwritten as they are
// done, so the last radius + 1 originals are kept in a ring to be taken out of the sums.
template <int Channels, typename T>
void blur_columns(T* pixels, int width, int height, ptrdiff_t stride, int radius,
                  const Divider& div, uint32_t* sums, uint32_t* ring) {
  const size_t lanes = static_cast<size_t>(width) * Channels;
  std::fill(sums, sums + lanes, 0u);
  auto add_row = [&](const T* row) {
    for (int x = 0; x < width; ++x) add_channels<Channels>(row[x], sums + x * Channels);
  };
  for (int y = 0; y < radius && y < height; ++y) add_row(pixels + y * stride);
  for (int y = 0; y < height; ++y) {
    if (y + radius < height) add_row(pixels + (y + radius) * stride);
    uint32_t* slot = ring + static_cast<size_t>(y % (radius + 1)) * width;
    if (y - radius - 1 >= 0) {
      for (int x = 0; x < width; ++x) sub_channels<Channels>(slot[x], sums + x * Channels);
    }
    T* row = pixels + y * stride;
    for (int x = 0; x < width; ++x) {
      slot[x] = row[x];
      row[x] = static_cast<T>(pack_channels<Channels>(sums + x * Channels, div));
    }
  }
}

template <int Channels, typename T>
void blur(T* pixels, int width, int height, ptrdiff_t stride, const BlurSize& size,
          std::vector<uint32_t>& scratch) {
  if (width <= 0 || height <= 0) return;
  const size_t line = static_cast<size_t>(width);
  const size_t lanes = line * Channels;
  const size_t ring = line * static_cast<size_t>(size.radius_y + 1);
  scratch.resize(line + lanes + ring);
  uint32_t* line_buf = scratch.data();
  uint32_t* sums = line_buf + line;
  uint32_t* ring_buf = sums + lanes;
  const Divider div_x(2 * size.radius_x + 1), div_y(2 * size.radius_y + 1);
  for (int pass = 0; pass < size.passes; ++pass) {
    if (size.radius_x > 0)
      for (int y = 0; y < height; ++y)
        blur_line<Channels>(pixels + y * stride, width, 1, size.radius_x, div_x, line_buf);
    if (size.radius_y > 0)
      blur_columns<Channels>(pixels, width, height, stride, size.radius_y, div_y, sums, ring_buf);
  }
}

}  // namespace

BlurSize blur_size(double blur_x, double blur_y, int passes) {
  BlurSize b{radius_of(blur_x), radius_of(blur_y), std::clamp(passes, 0, kMaxPasses)};
  if (b.passes == 0) b.radius_x = b.radius_y = 0;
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
