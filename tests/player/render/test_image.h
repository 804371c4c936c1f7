#pragma once
// Images for the renderer's tests: an owned premultiplied ARGB buffer, PNG files, and
// per-channel comparison.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/render/canvas.h"

namespace vantorel::player::render::testing {

struct TestImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB, packed rows

  TestImage() = default;
  TestImage(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Canvas canvas() { return {pixels.data(), width, height, width}; }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// PNG files through tools/render/png_io, premultiplied here.
// Straight-alpha RGBA PNG; false when the file cannot be written.
bool write_png(const std::string& path, const TestImage& image);
// Read back premultiplied; nullopt when missing or unreadable.
std::optional<TestImage> read_png(const std::string& path);

struct Difference {
  int max_channel = 0;  // the largest per-channel difference
  int outliers = 0;     // channel values differing by more than the tolerance
};

// Compares premultiplied channels; sizes must match (a size mismatch counts as everything).
Difference compare(const TestImage& a, const TestImage& b, int tolerance);

}  // namespace vantorel::player::render::testing
