#pragma once
// A decoded image, in the pixel layout of player::Frame: premultiplied 0xAARRGGBB, one
// uint32_t per pixel, rows packed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorel::player::codec {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

// Premultiplies straight-alpha channels into one pixel.
inline uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto mul = [a](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
  return (uint32_t{a} << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// The same with each product rounded down: how Flash premultiplies the pixels of a PNG image.
inline uint32_t premultiply_down(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto mul = [a](uint8_t c) { return static_cast<uint32_t>(c * a / 255); };
  return (uint32_t{a} << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

inline uint32_t opaque(uint8_t r, uint8_t g, uint8_t b) {
  return 0xff000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

}  // namespace vantorel::player::codec
