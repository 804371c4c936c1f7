#pragma once
// Sound fixtures: tones, encoded by libavcodec's own encoders where Debian's FFmpeg has them
// (MP3 through LAME, ADPCM, Nellymoser, Speex), and measured back.

#include <cstdint>
#include <string>
#include <vector>

#include "player/swf/sound_records.h"

namespace vantorel::player::audio::testing {

// A sine of freq Hz, amplitude 0.5, interleaved (the same on every channel).
std::vector<int16_t> tone(double freq, int rate, double seconds, int channels);

// Packets of encoded sound, in order (one per encoder frame), and the frames each holds.
struct Encoded {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint32_t> packet_frames;
  uint32_t delay = 0;  // frames the encoder put before the sound
  std::string error;   // set when this build cannot encode it
};

// codec: "mp3", "nellymoser", "speex", "adpcm_swf", "pcm_alaw", "pcm_mulaw".
Encoded encode(const std::string& codec, const std::vector<int16_t>& samples, int rate, int channels);

// The SWF ADPCM of libavcodec's packets (one 4096-frame block each, 4-bit codes) as one
// continuous sound: a single code size, then the blocks back to back at the bit.
std::vector<uint8_t> join_adpcm(const Encoded& e, int channels);

// Our own ADPCM encoder for code sizes 2 to 5 (libavcodec writes 4 only), greedy per sample.
std::vector<uint8_t> adpcm_encode(const std::vector<int16_t>& samples, int channels, int bits);

// What a tone measures: the frequency (zero crossings over the loud part, left channel),
// where it starts and ends (in frames of the signal, amplitude above a threshold).
struct Measure {
  double frequency = 0;
  size_t first = 0, last = 0;
  double peak = 0;
  bool silent = true;
};
Measure measure(const std::vector<int16_t>& stereo, int rate, int threshold = 2000);

}  // namespace vantorel::player::audio::testing
