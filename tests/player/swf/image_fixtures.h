/*
 * Makes test pictures and encodes them in memory, so that a decoder's output can be compared with
 * pixels known beforehand. Bitmaps hold one word per pixel, row by row, with red at bit 16, green
 * at 8 and blue at 0. The JPEG encoder takes such a bitmap; the PNG and GIF ones take bytes or
 * palette indices in the same row order.
 */
#pragma once
// Encoded images for the codec tests, made here with the same libraries the decoder uses.

#include <cstdio>  // jpeglib.h needs FILE

#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "player/codec/bitmap.h"
#include "tools/render/png_io.h"

namespace vantorel::player::testing {

// Four opaque quadrants: red, green, blue, white; JPEG keeps such flat areas within a few
// levels.
inline codec::Bitmap quadrants(int w, int h) {
  codec::Bitmap b{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  const uint32_t colours[4] = {codec::opaque(220, 30, 30), codec::opaque(30, 200, 40), codec::opaque(20, 40, 210),
                               codec::opaque(250, 250, 250)};
  for (int y = 0; y < h; ++y) {
    // The two comparisons form the index: in a 5 x 4 picture, (3, 1) gives 0 * 2 + 1, green. An
    // odd size gives its extra column or row to the right or lower half.
    for (int x = 0; x < w; ++x) b.pixels[static_cast<size_t>(y) * w + x] = colours[(y >= h / 2) * 2 + (x >= w / 2)];
  }
  return b;
}

inline std::vector<uint8_t> encode_jpeg(const codec::Bitmap& b) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error handler must be in place before jpeg_create_compress, which already reports through
  // it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(b.width);
  c.image_height = static_cast<JDIMENSION>(b.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(b.width) * 3);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      uint32_t p = b.at(x, y);
      row[x * 3] = uint8_t(p >> 16);
      row[x * 3 + 1] = uint8_t(p >> 8);
      row[x * 3 + 2] = uint8_t(p);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // libjpeg allocates the buffer itself and sets mem and size finally in jpeg_finish_compress, so
  // the copy comes after that. jpeg_destroy_compress does not release it; hence the free below.
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

// Straight-alpha RGBA in, PNG out.
inline std::vector<uint8_t> encode_png(int w, int h, const std::vector<uint8_t>& rgba) {
  auto png = tools::encode_png({w, h, rgba});
  if (!png) throw std::runtime_error(png.error().message);
  return *png;
}

// A paletted GIF; index `transparent` (or -1) is transparent.
inline std::vector<uint8_t> encode_gif(int w, int h, const std::vector<GifColorType>& palette,
                                       const std::vector<uint8_t>& indices, int transparent) {
  std::vector<uint8_t> out;
  auto write = [](GifFileType* g, const GifByteType* data, int n) {
    auto* o = static_cast<std::vector<uint8_t>*>(g->UserData);
    o->insert(o->end(), data, data + n);
    return n;
  };
  int err = 0;
  GifFileType* gif = EGifOpen(&out, write, &err);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(palette.size()), palette.data());
  // The graphics control extension that carries transparency belongs to GIF89a. The version has to
  // be chosen before EGifPutScreenDesc, which writes the signature.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  if (transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  // EGifPutLine takes a pointer to mutable pixels, so it works on a copy of the caller's indices.
  std::vector<GifPixelType> line(indices.begin(), indices.end());
  for (int y = 0; y < h; ++y) EGifPutLine(gif, line.data() + static_cast<size_t>(y) * w, w);
  // Closing writes the trailer and frees gif, so `out` is complete only from here. The map is
  // still ours to free, as giflib keeps its own copy.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

}  // namespace vantorel::player::testing
