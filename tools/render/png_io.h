#pragma once
// PNG files for the headless tools and the tests: frames out, expected images in (libpng).

#include <cstdint>
#include <string>
#include <vector>

#include "player/base/expected.h"
#include "player/player.h"

namespace vantorel::tools {

using player::Expected;

// Straight (not premultiplied) RGBA, 4 bytes a pixel, rows packed.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Un-premultiplies a player frame.
RgbaImage to_rgba(const player::Frame& frame);

Expected<RgbaImage> read_png(const std::string& path);
// An 8-bit RGBA PNG of the image, in memory or as a file.
Expected<std::vector<uint8_t>> encode_png(const RgbaImage& image);
Expected<bool> write_png(const std::string& path, const RgbaImage& image);

}  // namespace vantorel::tools
