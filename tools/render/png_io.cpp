/*
 * Converts rendered frames to straight RGBA and carries such images to and from PNG through
 * libpng. On the way out a frame passes through to_rgba and then write_png, which has encode_png
 * build the whole file in memory first; read_png goes the other way and yields the same packed
 * layout. libpng reports errors by jumping back to the setjmp point in the calling function, where
 * its structs are freed and an error is returned.
 */
#include "tools/render/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace vantorel::tools {

using player::make_error;

namespace {

// Expected images are small; anything beyond this is refused rather than allocated.
constexpr uint32_t kMaxSide = 16384;

// unique_ptr does not call its deleter for a null pointer, so a failed fopen can be held in a File
// and tested.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

RgbaImage to_rgba(const player::Frame& frame) {
  RgbaImage img;
  img.width = frame.width;
  img.height = frame.height;
  img.rgba.resize(frame.pixels.size() * 4);
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    uint32_t p = frame.pixels[i];
    uint32_t a = p >> 24;
    uint32_t c[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
    for (int k = 0; k < 3; ++k) {
      // Adding a / 2 rounds to nearest: alpha 128 with a stored 64 gives (16320 + 64) / 128 = 128.
      // Alpha 0 would divide by zero and becomes black. A colour above its alpha would pass 255,
      // so it is clamped.
      uint32_t v = a == 0 ? 0 : (c[k] * 255 + a / 2) / a;
      img.rgba[i * 4 + k] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    img.rgba[i * 4 + 3] = static_cast<uint8_t>(a);
  }
  return img;
}

Expected<RgbaImage> read_png(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return make_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return make_error("libpng failed");
  png_infop info = png_create_info_struct(png);
  RgbaImage img;
  std::vector<png_bytep> rows;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return make_error("damaged PNG " + path);
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The header's size is tested before the pixel buffer is allocated; at the limit that buffer
  // takes 16384 * 16384 * 4 bytes, which is 1 GiB.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    png_destroy_read_struct(&png, &info, nullptr);
    return make_error("PNG too large " + path);
  }
  // Whatever the stored format, read 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // This must follow the transforms above, as it fixes the row layout they produce: 4 bytes a
  // pixel, which the buffer and row pointers below rely on.
  png_read_update_info(png, info);
  img.width = static_cast<int>(w);
  img.height = static_cast<int>(h);
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = img.rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return img;
}

Expected<std::vector<uint8_t>> encode_png(const RgbaImage& image) {
  // The row pointers below are computed from width and height alone, so a shorter buffer would be
  // read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    return make_error("empty or inconsistent image");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return make_error("libpng failed");
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return make_error("PNG encoding failed");
  }
  auto append = [](png_structp p, png_bytep data, png_size_t n) {
    // libpng hands back the pointer given to png_set_write_fn, here the output vector.
    auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
    o->insert(o->end(), data, data + n);
  };
  png_set_write_fn(png, &out, append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(image.rgba.data() + static_cast<size_t>(y) * image.width * 4);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Expected<bool> write_png(const std::string& path, const RgbaImage& image) {
  // Encoding comes before the file is opened, so an image that cannot be encoded leaves an
  // existing file untouched.
  auto bytes = encode_png(image);
  if (!bytes) return make_error(bytes.error().message + " (" + path + ")");
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return make_error("cannot write " + path);
  // Buffered bytes may reach the disk only in fclose, so its result counts as part of the write.
  // release() gives up ownership first, which keeps FileCloser from closing the file a second
  // time.
  if (std::fwrite(bytes->data(), 1, bytes->size(), f.get()) != bytes->size() ||
      std::fclose(f.release()) != 0)
    return make_error("cannot write " + path);
  return true;
}

}  // namespace vantorel::tools
