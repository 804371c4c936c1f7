// Sorenson H.263, Screen Video 1 and 2, VP6 and VP6 with alpha through libavcodec (flv1,
// flashsv, flashsv2, vp6f, vp6a). Pictures come out in YUV (the H.263 and VP6 family) or BGR
// (screen video) and are turned into premultiplied ARGB here, as Flash Player converts them:
// BT.601 with video levels, each chroma sample covering its two by two pixels. A VP6 alpha
// picture's colour is taken as already multiplied by its alpha (no channel above it), the
// alpha plane as it stands.
//
// The decoders refuse pictures over the engine's size cap before they allocate (max_pixels),
// run on the caller's thread, and report damage (AV_EF_EXPLODE), which leaves the last good
// picture in place.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <vector>

#include "player/base/libav.h"
#include "player/video/decoder.h"

namespace vantorel::player::video {
namespace {

inline uint8_t clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// BT.601, Y in 16..235 and chroma in 16..240, in 16.16 fixed point.
inline uint32_t yuv_pixel(int y, int u, int v, uint8_t a) {
  const int c = (y - 16) * 76309;
  const int d = u - 128, e = v - 128;
  const uint8_t r = clamp8((c + 104597 * e + 32768) >> 16);
  const uint8_t g = clamp8((c - 25674 * d - 53279 * e + 32768) >> 16);
  const uint8_t b = clamp8((c + 132201 * d + 32768) >> 16);
  return (uint32_t{a} << 24) | (uint32_t{std::min(r, a)} << 16) | (uint32_t{std::min(g, a)} << 8) |
         std::min(b, a);
}

// H.263's deblocking filter (its Annex J) across the edges of the 8 x 8 blocks, as Flash
// Player applies it to what it shows (not to the pictures later frames predict from); its
// strength follows the picture's quantizer.
constexpr int kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7,
                               7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

// Four pixels across an edge, p[0] and p[step] before it, p[2 step] and p[3 step] after.
void filter_edge(uint8_t* p, ptrdiff_t step, int strength) {
  const int a = p[0], b = p[step], c = p[2 * step], d = p[3 * step];
  const int diff = (a - d + 4 * (c - b)) >> 3;
  int d1 = 0;
  if (diff >= -2 * strength && diff < -strength) d1 = -2 * strength - diff;
  else if (diff >= -strength && diff < strength) d1 = diff;
  else if (diff >= strength && diff < 2 * strength) d1 = 2 * strength - diff;
  const int half = std::abs(d1) >> 1;
  const int d2 = std::clamp((a - d) >> 2, -half, half);
  p[0] = clamp8(a - d2);
  p[step] = clamp8(b + d1);
  p[2 * step] = clamp8(c - d1);
  p[3 * step] = clamp8(d + d2);
}

struct Plane {
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  const uint8_t* row(int y) const { return pixels.data() + ptrdiff_t{y} * width; }
};

Plane copy_plane(const uint8_t* data, int stride, int width, int height) {
  Plane p;
  p.width = width;
  p.height = height;
  p.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) std::copy_n(data + ptrdiff_t{y} * stride, width, p.pixels.data() + ptrdiff_t{y} * width);
  return p;
}

void deblock(Plane& plane, int strength) {
  const ptrdiff_t w = plane.width;
  for (int y = 8; y + 2 <= plane.height; y += 8) {
    for (int x = 0; x < plane.width; ++x) filter_edge(&plane.pixels[size_t((y - 2) * w + x)], w, strength);
  }
  for (int y = 0; y < plane.height; ++y) {
    for (int x = 8; x + 2 <= plane.width; x += 8) filter_edge(&plane.pixels[size_t(y * w + x - 2)], 1, strength);
  }
}

class LibraryDecoder final : public Decoder {
 public:
  LibraryDecoder(Codec codec, const DecodeOptions& options) : codec_(codec), options_(options) {}
  ~LibraryDecoder() override {
    if (!av_) return;
    av_->av_frame_free(&frame_);
    av_->av_packet_free(&packet_);
    av_->avcodec_free_context(&context_);
  }

  bool open() {
    if (!av_) return false;
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (codec_) {
      case Codec::SorensonH263: id = AV_CODEC_ID_FLV1; break;
      case Codec::ScreenVideo: id = AV_CODEC_ID_FLASHSV; break;
      case Codec::ScreenVideo2: id = AV_CODEC_ID_FLASHSV2; break;
      case Codec::Vp6: id = AV_CODEC_ID_VP6F; break;
      case Codec::Vp6Alpha: id = AV_CODEC_ID_VP6A; break;
    }
    const AVCodec* codec = av_->avcodec_find_decoder(id);
    if (!codec) return false;
    context_ = av_->avcodec_alloc_context3(codec);
    packet_ = av_->av_packet_alloc();
    frame_ = av_->av_frame_alloc();
    if (!context_ || !packet_ || !frame_) return false;
    context_->thread_count = 1;
    context_->max_pixels = kMaxPixels;
    context_->err_recognition = AV_EF_EXPLODE;
    return av_->avcodec_open2(context_, codec, nullptr) >= 0;
  }

  bool decode(Bytes packet, codec::Bitmap& out) override {
    if (packet.empty() || packet.size() > (size_t{64} << 20)) return false;
    strength_ = 0;
    if (codec_ == Codec::SorensonH263 && options_.deblocking != Deblocking::Off) {
      const auto h = read_h263_header(packet);
      if (h && (h->deblocking || options_.deblocking == Deblocking::On)) strength_ = kStrength[h->quantizer & 31];
    }
    if (av_->av_new_packet(packet_, static_cast<int>(packet.size())) < 0) return false;
    std::copy(packet.begin(), packet.end(), packet_->data);
    const int sent = av_->avcodec_send_packet(context_, packet_);
    av_->av_packet_unref(packet_);
    if (sent < 0) return false;
    const int got = av_->avcodec_receive_frame(context_, frame_);
    if (got < 0) return false;
    const bool good = frame_->decode_error_flags == 0 && !(frame_->flags & AV_FRAME_FLAG_CORRUPT) &&
                      convert(out);
    av_->av_frame_unref(frame_);
    return good;
  }

 private:
  bool convert(codec::Bitmap& out) {
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t{w} * h > kMaxPixels) return false;
    const auto format = static_cast<AVPixelFormat>(frame_->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVA420P && format != AV_PIX_FMT_BGR24)
      return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    uint32_t* to = out.pixels.data();
    if (format == AV_PIX_FMT_BGR24) {
      for (int y = 0; y < h; ++y) {
        const uint8_t* s = frame_->data[0] + ptrdiff_t{y} * frame_->linesize[0];
        for (int x = 0; x < w; ++x, s += 3) *to++ = codec::opaque(s[2], s[1], s[0]);
      }
      return true;
    }
    // The decoder keeps its pictures to predict from: they are filtered in copies.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    Plane planes[3] = {copy_plane(frame_->data[0], frame_->linesize[0], w, h),
                       copy_plane(frame_->data[1], frame_->linesize[1], cw, ch),
                       copy_plane(frame_->data[2], frame_->linesize[2], cw, ch)};
    if (strength_ > 0) {
      for (Plane& p : planes) deblock(p, strength_);
    }
    for (int y = 0; y < h; ++y) {
      const uint8_t* ys = planes[0].row(y);
      const uint8_t* us = planes[1].row(y / 2);
      const uint8_t* vs = planes[2].row(y / 2);
      const uint8_t* as = format == AV_PIX_FMT_YUVA420P ? frame_->data[3] + ptrdiff_t{y} * frame_->linesize[3]
                                                        : nullptr;
      for (int x = 0; x < w; ++x) *to++ = yuv_pixel(ys[x], us[x / 2], vs[x / 2], as ? as[x] : 255);
    }
    return true;
  }

  Codec codec_;
  DecodeOptions options_;
  int strength_ = 0;  // of the deblocking filter for the packet being decoded
  const base::Libav* av_ = base::libav();
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
};

}  // namespace

std::unique_ptr<Decoder> make_decoder(Codec codec, const DecodeOptions& options) {
  auto d = std::make_unique<LibraryDecoder>(codec, options);
  if (!d->open()) return nullptr;
  return d;
}

}  // namespace vantorel::player::video
