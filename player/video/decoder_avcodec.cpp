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

class LibraryDecoder final : public Decoder {
 public:
  LibraryDecoder(Codec codec, const DecodeOptions& options) : codec_(codec), options_(options) {}
  ~LibraryDecoder() override {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }

  bool open() {
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (codec_) {
      case Codec::SorensonH263: id = AV_CODEC_ID_FLV1; break;
      case Codec::ScreenVideo: id = AV_CODEC_ID_FLASHSV; break;
      case Codec::ScreenVideo2: id = AV_CODEC_ID_FLASHSV2; break;
      case Codec::Vp6: id = AV_CODEC_ID_VP6F; break;
      case Codec::Vp6Alpha: id = AV_CODEC_ID_VP6A; break;
    }
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!context_ || !packet_ || !frame_) return false;
    context_->thread_count = 1;
    context_->max_pixels = kMaxPixels;
    context_->err_recognition = AV_EF_EXPLODE;
    return avcodec_open2(context_, codec, nullptr) >= 0;
  }

  bool decode(Bytes packet, codec::Bitmap& out) override {
    if (packet.empty() || packet.size() > (size_t{64} << 20)) return false;
    if (av_new_packet(packet_, static_cast<int>(packet.size())) < 0) return false;
    std::copy(packet.begin(), packet.end(), packet_->data);
    const int sent = avcodec_send_packet(context_, packet_);
    av_packet_unref(packet_);
    if (sent < 0) return false;
    const int got = avcodec_receive_frame(context_, frame_);
    if (got < 0) return false;
    const bool good = frame_->decode_error_flags == 0 && !(frame_->flags & AV_FRAME_FLAG_CORRUPT) &&
                      convert(out);
    av_frame_unref(frame_);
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
    for (int y = 0; y < h; ++y) {
      if (format == AV_PIX_FMT_BGR24) {
        const uint8_t* s = frame_->data[0] + ptrdiff_t{y} * frame_->linesize[0];
        for (int x = 0; x < w; ++x, s += 3) *to++ = codec::opaque(s[2], s[1], s[0]);
        continue;
      }
      const uint8_t* ys = frame_->data[0] + ptrdiff_t{y} * frame_->linesize[0];
      const uint8_t* us = frame_->data[1] + ptrdiff_t{y / 2} * frame_->linesize[1];
      const uint8_t* vs = frame_->data[2] + ptrdiff_t{y / 2} * frame_->linesize[2];
      const uint8_t* as = format == AV_PIX_FMT_YUVA420P ? frame_->data[3] + ptrdiff_t{y} * frame_->linesize[3]
                                                        : nullptr;
      for (int x = 0; x < w; ++x) *to++ = yuv_pixel(ys[x], us[x / 2], vs[x / 2], as ? as[x] : 255);
    }
    return true;
  }

  Codec codec_;
  DecodeOptions options_;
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
