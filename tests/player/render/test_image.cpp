#include "test_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "player/render/pixel.h"

namespace vantorel::player::render::testing {

namespace {
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;
}  // namespace

bool write_png(const std::string& path, const TestImage& image) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(image.width) * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = unpremultiply(image.at(x, y));
      row[size_t(x) * 4 + 0] = uint8_t(p >> 16);
      row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
      row[size_t(x) * 4 + 2] = uint8_t(p);
      row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::optional<TestImage> read_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: a little-endian 0xAARRGGBB
  TestImage image(int(png.width), int(png.height));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  for (uint32_t& p : image.pixels) p = premultiply(p);
  return image;
}

Difference compare(const TestImage& a, const TestImage& b, int tolerance) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    d.max_channel = 255;
    d.outliers = 4 * std::max(a.width * a.height, b.width * b.height) + 1;
    return d;
  }
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int diff = std::abs(int((a.pixels[i] >> shift) & 255) - int((b.pixels[i] >> shift) & 255));
      d.max_channel = std::max(d.max_channel, diff);
      if (diff > tolerance) ++d.outliers;
    }
  }
  return d;
}

}  // namespace vantorel::player::render::testing
