// Uncompressed sound: 8-bit samples are unsigned, 16-bit ones signed little-endian.

#include "player/audio/decoder.h"

namespace vantorel::player::audio {
namespace {

class PcmDecoder final : public Decoder {
 public:
  using Decoder::Decoder;

 private:
  static constexpr size_t kFramesAtOnce = 2048;

  // Takes at most 2048 frames from the front packet per call and appends their samples in the
  // packet's own channel order. False means no packet is left; true can come with nothing
  // appended, when a short packet was dropped and another waits behind it.
  bool decode_some(std::vector<int16_t>& out) override {
    if (packets_.empty()) return false;
    Bytes& p = packets_.front();
    const size_t width = format_.sixteen_bit ? 2 : 1;
    const size_t frame = width * static_cast<size_t>(format_.channels);
    size_t frames = std::min(p.size() / frame, kFramesAtOnce);
    if (frames == 0) {  // a partial frame at the end of a packet is dropped
      packets_.pop_front();
      return !packets_.empty();
    }
    const size_t samples = frames * static_cast<size_t>(format_.channels);
    out.reserve(out.size() + samples);
    for (size_t i = 0; i < samples; ++i) {
      if (width == 2) {
        out.push_back(static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
      } else {
        // Unsigned samples centre on 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        out.push_back(static_cast<int16_t>((int(p[i]) - 128) * 256));
      }
    }
    // p refers to the queued packet itself, so the next call resumes right after these frames.
    p = p.subspan(frames * frame);
    if (p.size() < frame) packets_.pop_front();
    return true;
  }
};

}  // namespace

std::unique_ptr<Decoder> make_pcm_decoder(const Format& format) {
  return std::make_unique<PcmDecoder>(format);
}

}  // namespace vantorel::player::audio
