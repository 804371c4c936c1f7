// The image decoder over libjpeg-turbo, libpng and giflib.

#include <cstdio>  // jpeglib.h needs FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "player/codec/image_decoder.h"
#include "player/codec/limits.h"

namespace vantorel::player::codec {

namespace {

// ---- JPEG ---------------------------------------------------------------------------------

struct JpegErrors {
  // Must stay the first member: jpeg_fail gets only a pointer to mgr and casts it back to the
  // whole struct.
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit must not return, so the text is saved first and the longjmp then lands in
// decode_jpeg's setjmp.
void jpeg_fail(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegErrors*>(c->err);
  c->err->format_message(c, e->message);
  longjmp(e->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

// Everything libjpeg may jump out of lives in this frame's caller-owned state: no object with a
// destructor is created between setjmp and a possible longjmp.
struct JpegJob {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  Bitmap* out = nullptr;
  std::vector<uint8_t>* row = nullptr;
  const char* refusal = nullptr;
};

// Runs wholly under decode_jpeg's setjmp, since libjpeg calls here may leave by longjmp. Hence the
// buffers are reached through job, and a refusal is a plain pointer to a literal.
void jpeg_decode_rows(JpegJob& job, std::span<const uint8_t> data) {
  jpeg_decompress_struct& info = job.info;
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  // The header alone gives the size, so an oversized image is refused before any pixel memory is
  // taken.
  if (!image_size_allowed(info.image_width, info.image_height)) {
    job.refusal = "JPEG image too large";
    return;
  }
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but neither of them into RGB, so four-component images are
  // converted by hand below.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  job.out->width = static_cast<int>(info.output_width);
  job.out->height = static_cast<int>(info.output_height);
  // Opaque black up front, so the rows a broken stream never reaches are still valid opaque
  // pixels.
  job.out->pixels.assign(static_cast<size_t>(info.output_width) * info.output_height, 0xff000000u);
  job.row->resize(static_cast<size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {job.row->data()};
    size_t y = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint32_t* dst = job.out->pixels.data() + y * info.output_width;
    const uint8_t* s = job.row->data();
    for (size_t x = 0; x < info.output_width; ++x) {
      if (cmyk) {
        // Adobe writes CMYK inverted, which is what every SWF tool produces.
        const uint8_t* p = s + x * 4;
        // Inverted, 255 means no ink, so each colour is a plain product with K: 255, 128, 0 with K
        // 128 gives 128, 64, 0.
        dst[x] = opaque(static_cast<uint8_t>(p[0] * p[3] / 255), static_cast<uint8_t>(p[1] * p[3] / 255),
                        static_cast<uint8_t>(p[2] * p[3] / 255));
      } else {
        const uint8_t* p = s + x * 3;
        dst[x] = opaque(p[0], p[1], p[2]);
      }
    }
  }
  jpeg_finish_decompress(&info);
}

Expected<Bitmap> decode_jpeg(std::span<const uint8_t> data) {
  Bitmap out;
  std::vector<uint8_t> row;
  JpegJob job;
  job.out = &out;
  job.row = &row;
  // jpeg_std_error fills in the whole table, so the two overrides come after it. err has to be set
  // before jpeg_create_decompress, which can itself fail.
  job.info.err = jpeg_std_error(&job.errors.mgr);
  job.errors.mgr.error_exit = jpeg_fail;
  job.errors.mgr.emit_message = jpeg_quiet;
  // setjmp returns 0 on the way in and 1 when jpeg_fail jumps back. out, row and job are built
  // before it, so the jump skips none of their destructors.
  if (setjmp(job.errors.jump)) {
    bool partial = !out.pixels.empty() && job.info.output_scanline > 0;
    jpeg_destroy_decompress(&job.info);
    // A stream that breaks off after its first rows still shows them, as Flash Player does.
    if (partial) return out;
    return make_error(std::string("JPEG: ") + job.errors.message);
  }
  jpeg_create_decompress(&job.info);
  jpeg_decode_rows(job, data);
  jpeg_destroy_decompress(&job.info);
  if (job.refusal) return make_error(job.refusal);
  return out;
}

// ---- PNG ----------------------------------------------------------------------------------

Expected<Bitmap> decode_png(std::span<const uint8_t> data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    return make_error(std::string("PNG: ") + image.message);
  }
  if (!image_size_allowed(image.width, image.height)) {
    // The begin call has allocated reader state, which the finish call would have released; a
    // refusal in between must free it.
    png_image_free(&image);
    return make_error("PNG image too large");
  }
  image.format = PNG_FORMAT_BGRA;  // in memory B, G, R, A: a little-endian 0xAARRGGBB
  Bitmap out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    return make_error("PNG: " + why);
  }
  for (uint32_t& p : out.pixels) {
    uint8_t a = p >> 24;
    // Full alpha would leave each channel as it is. With a = 128 a channel of 3 becomes 384 / 255
    // = 1, where rounding to nearest would give 2.
    if (a != 255) p = premultiply_down(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), a);
  }
  return out;
}

// ---- GIF ----------------------------------------------------------------------------------

struct GifSource {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

// A count below n tells giflib that the data has ended. pos never passes the size, so the
// subtraction can't wrap.
int gif_read(GifFileType* gif, GifByteType* buf, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  size_t take = std::min<size_t>(static_cast<size_t>(std::max(n, 0)), src->data.size() - src->pos);
  std::memcpy(buf, src->data.data() + src->pos, take);
  src->pos += take;
  return static_cast<int>(take);
}

// Closes the file on each way out of decode_gif. It is declared after src and so destroyed first,
// while UserData still points at a live source.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

// The first image of the file, on its logical screen, transparent where the graphics
// control block says so.
Expected<Bitmap> decode_gif(std::span<const uint8_t> data) {
  GifSource src{data};
  int err = 0;
  GifFileType* gif = DGifOpen(&src, gif_read, &err);
  if (!gif) return make_error(std::string("GIF: ") + GifErrorString(err));
  GifCloser closer{gif};
  if (!image_size_allowed(gif->SWidth, gif->SHeight)) return make_error("GIF image too large");
  Bitmap out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  // No pixel index equals -1, so without a transparent colour the test below never matches.
  int transparent = -1;
  GifRecordType type;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return make_error("GIF: bad record");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return make_error("GIF: bad extension");
      // ext[0] is the block's length, ext[1] its flags with bit 0 for transparency, and ext[4] the
      // transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
      // The remaining sub-blocks must be read up to the null, or the next record would be looked
      // for inside the extension.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return make_error("GIF: bad extension");
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return make_error("GIF: bad image descriptor");
    const GifImageDesc& d = gif->Image;
    // The image's own colour table takes precedence over the file's global one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || d.Width <= 0 || d.Height <= 0 || !image_size_allowed(d.Width, d.Height)) {
      return make_error("GIF: image without colours or size");
    }
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    // Interlaced images store rows in four passes.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      // With 10 interlaced rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
      int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
      for (int y = start; y < d.Height; y += step) {
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return out;  // keep the rows read
        int oy = d.Top + y;
        // Checked after the read, since lines come in sequence and a skipped read would shift the
        // rest.
        if (oy < 0 || oy >= out.height) continue;
        for (int x = 0; x < d.Width; ++x) {
          int ox = d.Left + x;
          // Transparent pixels and indexes past the colour table leave the screen pixel at 0.
          if (ox < 0 || ox >= out.width || line[x] == transparent || line[x] >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[line[x]];
          out.pixels[static_cast<size_t>(oy) * out.width + ox] = opaque(c.Red, c.Green, c.Blue);
        }
      }
    }
    return out;
  } while (type != TERMINATE_RECORD_TYPE);
  return make_error("GIF: no image");
}

// Holds no state: each call picks its decoder from the leading bytes.
class DebianImageDecoder final : public ImageDecoder {
 public:
  Expected<Bitmap> decode(std::span<const uint8_t> data) override {
    switch (sniff_image_format(data)) {
      case ImageFormat::Jpeg: return decode_jpeg(data);
      case ImageFormat::Png: return decode_png(data);
      case ImageFormat::Gif: return decode_gif(data);
      case ImageFormat::Unknown: break;
    }
    return make_error("unknown image format");
  }
};

}  // namespace

std::unique_ptr<ImageDecoder> make_image_decoder() { return std::make_unique<DebianImageDecoder>(); }

}  // namespace vantorel::player::codec
