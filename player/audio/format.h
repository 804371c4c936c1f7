#pragma once
// What a piece of sound data is, as the audio layer sees it: no SWF records here, the stage
// converts them.

#include <cstdint>

namespace vantorel::player::audio {

enum class Codec : uint8_t {
  PcmNative,  // taken as little-endian: the byte order of every machine that authored movies
  PcmLittle,
  Adpcm,
  Mp3,
  Nellymoser,
  Speex,
  G711ALaw,
  G711MuLaw,
  Unknown,
};

// The caps on what a movie may declare: a sound outside them stays silent.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 48000;
constexpr int kMaxChannels = 2;

struct Format {
  Codec codec = Codec::PcmLittle;
  int rate = 44100;  // samples per second per channel
  int channels = 1;  // 1 or 2
  bool sixteen_bit = true;  // PCM only

  bool valid() const {
    return codec != Codec::Unknown && rate >= kMinRate && rate <= kMaxRate && channels >= 1 &&
           channels <= kMaxChannels;
  }
};

}  // namespace vantorel::player::audio
