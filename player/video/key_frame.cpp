// Telling key frames from the packets' own headers, without a decoder: a stream is only
// started at a key frame, and a seek goes back to the last one.

#include "player/base/bit_reader.h"
#include "player/video/decoder.h"

namespace vantorel::player::video {

std::optional<Codec> codec_of(uint8_t id) {
  switch (id) {
    case 2: return Codec::SorensonH263;
    case 3: return Codec::ScreenVideo;
    case 4: return Codec::Vp6;
    case 5: return Codec::Vp6Alpha;
    case 6: return Codec::ScreenVideo2;
    default: return std::nullopt;
  }
}

// Sorenson H.263: a 17-bit start code, version, temporal reference, the picture size (custom
// sides in 8 or 16 bits, or one of five standard sizes), the picture type, the deblocking
// flag and the quantizer.
std::optional<H263Header> read_h263_header(Bytes packet) {
  ByteReader bytes(packet);
  BitReader r(bytes);
  if (r.ub(17) != 1 || r.ub(5) > 1) return std::nullopt;
  r.ub(8);
  H263Header h;
  static constexpr int kSizes[7][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}, {0, 0}, {0, 0}};
  switch (const uint32_t size = r.ub(3)) {
    case 0:
      h.width = int(r.ub(8));
      h.height = int(r.ub(8));
      break;
    case 1:
      h.width = int(r.ub(16));
      h.height = int(r.ub(16));
      break;
    default:
      h.width = kSizes[size - 2][0];
      h.height = kSizes[size - 2][1];
  }
  h.type = int(r.ub(2));
  h.deblocking = r.bit();
  h.quantizer = int(r.ub(5));
  if (!r.ok() || h.type > 2) return std::nullopt;
  return h;
}

namespace {

bool h263_key(Bytes p) {
  auto h = read_h263_header(p);
  return h && h->type == 0;
}

uint16_t be16(ByteReader& r) {
  const uint16_t hi = r.u8();
  return static_cast<uint16_t>((hi << 8) | r.u8());
}

// Screen video 1 and 2: a key frame carries every block (an inter frame leaves unchanged
// ones at size 0). Version 2 has a flags byte more in its header.
bool screen_video_key(Bytes p, bool version2) {
  ByteReader r(p);
  const uint16_t w = be16(r), h = be16(r);
  const uint32_t bw = ((w >> 12) + 1) * 16, bh = ((h >> 12) + 1) * 16;
  const uint32_t iw = w & 0xfff, ih = h & 0xfff;
  if (version2) r.u8();
  if (!r.ok() || iw == 0 || ih == 0) return false;
  const uint32_t blocks = ((iw + bw - 1) / bw) * ((ih + bh - 1) / bh);
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint16_t n = be16(r);
    if (!r.ok() || n == 0) return false;
    r.skip(n);
  }
  return r.ok();
}

}  // namespace

bool is_key_frame(Codec codec, Bytes packet) {
  switch (codec) {
    case Codec::SorensonH263: return h263_key(packet);
    case Codec::ScreenVideo: return screen_video_key(packet, false);
    case Codec::ScreenVideo2: return screen_video_key(packet, true);
    // VP6's own header, whose first bit is 0 in a key frame; with alpha, after the offset of
    // the alpha data.
    case Codec::Vp6: return !packet.empty() && !(packet[0] & 0x80);
    case Codec::Vp6Alpha: return packet.size() > 3 && !(packet[3] & 0x80);
  }
  return false;
}

}  // namespace vantorel::player::video
