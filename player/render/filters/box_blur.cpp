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

// One box pass over a line of `count` values `step` apart, through `line` (count values).
// Channels are the bytes of each value at shifts 0, 8, 16, 24 (Channels = 4) or the value
// itself (Channels = 1).
template <int Channels, typename T>
void blur_line(T* data, int count, ptrdiff_t step, int radius, const Divider& div,
               uint32_t* line) {
  for (int i = 0; i < count; ++i) line[i] = data[i * step];
  uint32_t sum[Channels] = {};
  auto add = [&](uint32_t v, int sign) {
    for (int c = 0; c < Channels; ++c) {
      uint32_t part = Channels == 1 ? v : (v >> (8 * c)) & 0xff;
      sum[c] += sign > 0 ? part : -part;
    }
  };
  // The window for output i is [i - radius, i + radius]; start with [-radius - 1, radius - 1].
  for (int i = 0; i < radius && i < count; ++i) add(line[i], 1);
  for (int i = 0; i < count; ++i) {
    if (i + radius < count) add(line[i + radius], 1);
    if (i - radius - 1 >= 0) add(line[i - radius - 1], -1);
    uint32_t out = 0;
    for (int c = 0; c < Channels; ++c) out |= div(sum[c]) << (8 * c);
    data[i * step] = static_cast<T>(out);
  }
}

template <int Channels, typename T>
void blur(T* pixels, int width, int height, ptrdiff_t stride, const BlurSize& size,
          std::vector<uint32_t>& scratch) {
  if (width <= 0 || height <= 0) return;
  scratch.resize(static_cast<size_t>(std::max(width, height)));
  const Divider div_x(2 * size.radius_x + 1), div_y(2 * size.radius_y + 1);
  for (int pass = 0; pass < size.passes; ++pass) {
    if (size.radius_x > 0)
      for (int y = 0; y < height; ++y)
        blur_line<Channels>(pixels + y * stride, width, 1, size.radius_x, div_x, scratch.data());
    if (size.radius_y > 0)
      for (int x = 0; x < width; ++x)
        blur_line<Channels>(pixels + x, height, stride, size.radius_y, div_y, scratch.data());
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
