#pragma once
// Movies that play a tone, built with our writer, and what comes out of the player for them.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "encode.h"
#include "player/player.h"
#include "player/swf/tags.h"

namespace vantorel::player::audio::testing {

constexpr int kFps = 25;
constexpr size_t kFramesPerTick = 44100 / kFps;  // output frames per movie frame

// A tone in one SWF sound format, as sound data ready for a DefineSound, or as one
// SoundStreamBlock per movie frame.
struct ToneCase {
  std::string name;
  swf::SoundType type;
  std::string encoder;  // "" for our own PCM/ADPCM paths
  int adpcm_bits = 4;
};

struct ToneSound {
  std::vector<uint8_t> data;  // DefineSound data (MP3 with its seek samples first)
  uint32_t sample_count = 0;
  std::string error;
};

ToneSound event_tone(const ToneCase& c, double freq, double seconds);
// The blocks of a stream of the tone: one per movie frame, each the block's data.
std::vector<std::vector<uint8_t>> stream_tone(const ToneCase& c, double freq, double seconds,
                                              uint16_t& samples_per_block, std::string& error,
                                              uint32_t& delay);

// The frames of a movie at kFps: frames[i] holds the control tags of frame i (ShowFrame added).
std::vector<uint8_t> movie_of_frames(const std::vector<swf::Tag>& definitions,
                                     const std::vector<std::vector<swf::Tag>>& frames);

// Files to put in the movie's folder beside it: name and bytes.
using FilesBeside = std::vector<std::pair<std::string, std::string>>;

// Plays the movie through a Player in Pulled mode for `frames` frames, taking kFramesPerTick
// of sound after each: the sound as it came out (and, when asked, the lines it traced). The
// movie plays from a folder of its own, with the files given beside it; before_frame, when
// given, acts on the player before each frame (frame numbers from 0).
std::vector<int16_t> play_and_capture(const std::vector<uint8_t>& movie, int frames,
                                      std::vector<std::string>* trace = nullptr, const FilesBeside& files = {},
                                      const std::function<void(Player&, int)>& before_frame = {});

// Plays the movie at path on a made-up clock for `seconds` of movie time, a "device" taking
// sound 10 ms at a time at (1 + skew) times the real rate; after each step, each(player,
// seconds of sound taken) when given. Returns the timeline's frame minus the frame whose
// sound is being played, at the end.
double play_with_device_clock(const std::string& path, double seconds, double skew,
                              const std::function<void(Player&, double)>& each = {});

}  // namespace vantorel::player::audio::testing
