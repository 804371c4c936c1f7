#pragma once
// The picture the engine draws a movie into and hands its host.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorel::player::render {

// Premultiplied ARGB, one uint32_t 0xAARRGGBB per pixel, rows packed without padding.
// This is QImage::Format_ARGB32_Premultiplied, Cairo's ARGB32 and a Win32 32-bit DIB.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  // Every pixel transparent black (w and h below 0 count as 0).
  void resize(int w, int h);
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace vantorel::player::render
