// The SWF file format's ADPCM: a 2-bit code size (codes of 2 to 5 bits), then blocks of 4096
// samples per channel, each starting with a 16-bit sample and a 6-bit step index per channel
// followed by 4095 codes per channel, interleaved. The steps are those of IMA ADPCM. A
// packet (a stream block, or an event sound's data) starts its own code size.

#include <algorithm>

#include "player/audio/decoder.h"

namespace vantorel::player::audio {
namespace {

constexpr int16_t kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// How the step index moves after a code of each size, by the code's magnitude bits.
constexpr int8_t kIndex2[] = {-1, 2};
constexpr int8_t kIndex3[] = {-1, -1, 2, 4};
constexpr int8_t kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int8_t kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int8_t* kIndexTables[] = {kIndex2, kIndex3, kIndex4, kIndex5};

constexpr int kBlockFrames = 4096;

// Most significant bit first over one packet.
class Bits {
 public:
  Bits() = default;
  explicit Bits(Bytes data) : data_(data) {}
  size_t left() const { return data_.size() * 8 - pos_; }
  uint32_t take(unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      v = (v << 1) | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
      ++pos_;
    }
    return v;
  }

 private:
  Bytes data_;
  size_t pos_ = 0;
};

class AdpcmDecoder final : public Decoder {
 public:
  using Decoder::Decoder;

 private:
  struct Channel {
    int sample = 0;
    int index = 0;
  };

  bool start_packet() {
    while (!packets_.empty()) {
      bits_ = Bits(packets_.front());
      packets_.pop_front();
      if (bits_.left() < 2) continue;
      code_bits_ = bits_.take(2) + 2;
      block_left_ = 0;
      return true;
    }
    return false;
  }

  bool decode_some(std::vector<int16_t>& out) override {
    const unsigned ch = static_cast<unsigned>(format_.channels);
    while (true) {
      if (code_bits_ == 0 && !start_packet()) return false;
      if (block_left_ == 0) {
        if (bits_.left() < ch * 22u) {  // the packet is used up
          code_bits_ = 0;
          continue;
        }
        for (unsigned c = 0; c < ch; ++c) {
          channels_[c].sample = static_cast<int16_t>(bits_.take(16));
          channels_[c].index = static_cast<int>(bits_.take(6));
          channels_[c].index = std::min(channels_[c].index, 88);
          out.push_back(static_cast<int16_t>(channels_[c].sample));
        }
        block_left_ = kBlockFrames - 1;
        return true;
      }
      const size_t frames = std::min<size_t>(block_left_, bits_.left() / (ch * code_bits_));
      if (frames == 0) {
        code_bits_ = 0;
        continue;
      }
      out.reserve(out.size() + frames * ch);
      for (size_t f = 0; f < frames; ++f) {
        for (unsigned c = 0; c < ch; ++c) out.push_back(expand(channels_[c], bits_.take(code_bits_)));
      }
      block_left_ -= static_cast<int>(frames);
      return true;
    }
  }

  // One code: its magnitude bits add halving steps, the top bit gives the sign.
  int16_t expand(Channel& c, uint32_t code) const {
    const uint32_t sign = 1u << (code_bits_ - 1);
    int step = kSteps[c.index];
    int diff = step >> (code_bits_ - 1);
    for (uint32_t k = sign >> 1, s = static_cast<uint32_t>(step); k; k >>= 1, s >>= 1) {
      if (code & k) diff += static_cast<int>(s);
    }
    c.sample = std::clamp(c.sample + ((code & sign) ? -diff : diff), -32768, 32767);
    c.index = std::clamp(c.index + kIndexTables[code_bits_ - 2][code & (sign - 1)], 0, 88);
    return static_cast<int16_t>(c.sample);
  }

  Bits bits_;
  unsigned code_bits_ = 0;  // 0: between packets
  int block_left_ = 0;
  Channel channels_[kMaxChannels];
};

}  // namespace

std::unique_ptr<Decoder> make_adpcm_decoder(const Format& format) {
  return std::make_unique<AdpcmDecoder>(format);
}

}  // namespace vantorel::player::audio
