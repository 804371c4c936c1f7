#pragma once
// Video frames of the SWF file format to pictures: one decoder per playing stream, fed the
// VideoFrame packets in order; each packet gives the whole picture as it stands after it.
//
//   auto d = video::make_decoder(video::Codec::Vp6);   // nullptr: not built in
//   if (d->decode(packet, picture)) draw(picture);     // false: damaged, picture untouched
//
// The interface has no library types; libavcodec lives in decoder_avcodec.cpp.

#include <cstdint>
#include <memory>
#include <optional>

#include "player/base/byte_reader.h"
#include "player/codec/bitmap.h"

namespace vantorel::player::video {

// The codec ids of DefineVideoStream.
enum class Codec : uint8_t {
  SorensonH263 = 2,
  ScreenVideo = 3,
  Vp6 = 4,
  Vp6Alpha = 5,
  ScreenVideo2 = 6,
};

std::optional<Codec> codec_of(uint8_t id);

// No picture may be larger than this (the decoders refuse it before they allocate).
inline constexpr int kMaxSide = 4096;
inline constexpr int64_t kMaxPixels = int64_t{2048} * 2048;

// DefineVideoStream's deblocking setting: 0 does as each packet asks, 1 is off, and the
// levels above are on.
enum class Deblocking : uint8_t { AsPacket, Off, On };

struct DecodeOptions {
  Deblocking deblocking = Deblocking::AsPacket;
};

// What a Sorenson H.263 picture header says; nullopt when it is none.
struct H263Header {
  int width = 0, height = 0;
  int type = 0;  // 0 intra, 1 inter, 2 disposable inter
  bool deblocking = false;
  int quantizer = 0;
};
std::optional<H263Header> read_h263_header(Bytes packet);

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Decodes the next packet of the stream into out (premultiplied ARGB, the picture's size).
  // Returns false for a damaged packet or one the decoder cannot use, leaving out as it was.
  virtual bool decode(Bytes packet, codec::Bitmap& out) = 0;
};

// nullptr when this build cannot decode the codec.
std::unique_ptr<Decoder> make_decoder(Codec codec, const DecodeOptions& options = {});

// Whether a packet starts a picture of its own (needs no earlier frame). A packet too short
// to tell is no key frame.
bool is_key_frame(Codec codec, Bytes packet);

}  // namespace vantorel::player::video
