#pragma once
// Sounds: DefineSound, StartSound and StartSound2 (with their SOUNDINFO), the streaming sound
// of a timeline (SoundStreamHead 1/2 and its SoundStreamBlocks) and DefineButtonSound. The
// sound data is kept as stored; player/audio decodes it as it plays.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::player::swf {

// The 4-bit format code of the SWF file format, with the G.711 codes that FLV files use
// (Flash Player plays them in DefineSound too). Codes it does not name (9, 10, 12 to 15) read
// as their number; such a sound stays silent.
enum class SoundFormat : uint8_t {
  PcmNative = 0,  // byte order of the authoring machine: little-endian in every real movie
  Adpcm = 1,
  Mp3 = 2,
  PcmLittle = 3,
  Nellymoser16k = 4,
  Nellymoser8k = 5,
  Nellymoser = 6,
  G711ALaw = 7,
  G711MuLaw = 8,
  Speex = 11,
};

// Format, rate, sample size and channels as one byte of a sound tag packs them.
struct SoundType {
  SoundFormat format = SoundFormat::PcmLittle;
  uint8_t rate_code = 3;  // 0: 5512 Hz, 1: 11025, 2: 22050, 3: 44100
  bool sixteen_bit = true;
  bool stereo = false;

  // Samples per second as the rate code says (Nellymoser 8/16 kHz and Speex carry their
  // own rate whatever the code).
  int rate() const;
  friend bool operator==(const SoundType&, const SoundType&) = default;
};

struct DefineSound {
  uint16_t id = 0;
  SoundType type;
  uint32_t sample_count = 0;  // per channel
  std::vector<uint8_t> data;  // MP3: the 16-bit seek samples first, then frames
  friend bool operator==(const DefineSound&, const DefineSound&) = default;
};

// One point of a sound's volume envelope: from pos44 (in samples at 44.1 kHz from the
// sound's start) the levels, 0 (silent) to 32768 (full).
struct EnvelopePoint {
  uint32_t pos44 = 0;
  uint16_t left = 32768, right = 32768;
  friend bool operator==(const EnvelopePoint&, const EnvelopePoint&) = default;
};

// SOUNDINFO: how to start (or stop) a sound. In and out points are in 44.1 kHz samples.
struct SoundInfo {
  bool sync_stop = false;         // stop every instance of the sound instead
  bool sync_no_multiple = false;  // do not start it while it plays already
  std::optional<uint32_t> in_point, out_point;
  std::optional<uint16_t> loop_count;
  std::optional<std::vector<EnvelopePoint>> envelope;
  friend bool operator==(const SoundInfo&, const SoundInfo&) = default;
};

// StartSound (a sound by id) and StartSound2 (by class name, for ActionScript 3 movies).
struct StartSound {
  uint8_t version = 1;
  uint16_t sound_id = 0;   // version 1
  std::string class_name;  // version 2
  SoundInfo info;
  friend bool operator==(const StartSound&, const StartSound&) = default;
};

// SoundStreamHead and SoundStreamHead2: the format of the timeline's SoundStreamBlocks.
struct SoundStreamHead {
  uint8_t version = 1;
  SoundType playback;  // what the author suggested for playing (format bits unused)
  SoundType stream;
  uint16_t samples_per_block = 0;  // per channel, on average per frame
  std::optional<int16_t> latency_seek;  // MP3 only
  friend bool operator==(const SoundStreamHead&, const SoundStreamHead&) = default;
};

// One frame's share of the stream, as stored (MP3: sample count and seek samples first).
struct SoundStreamBlock {
  std::vector<uint8_t> data;
  friend bool operator==(const SoundStreamBlock&, const SoundStreamBlock&) = default;
};

// DefineButtonSound: a sound for each of the button's four transitions (id 0: none).
struct ButtonSound {
  uint16_t sound_id = 0;
  SoundInfo info;
  friend bool operator==(const ButtonSound&, const ButtonSound&) = default;
};

struct DefineButtonSound {
  uint16_t button_id = 0;
  // Over to up, up to over, over to down, down to over.
  ButtonSound over_up_to_idle, idle_to_over_up, over_up_to_over_down, over_down_to_over_up;
  friend bool operator==(const DefineButtonSound&, const DefineButtonSound&) = default;
};

}  // namespace vantorel::player::swf
