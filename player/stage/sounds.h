#pragma once
// The movie's sounds on the mixer: each frame's StartSound tags start or stop event sounds as
// their SOUNDINFO says, and each timeline's SoundStreamBlocks feed that timeline's stream in
// the format its SoundStreamHead declares; a button's DefineButtonSound plays as its state
// changes (where a pointer reaches the movie: the settings' preview, the corpus runner).

#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "player/audio/mixer.h"
#include "player/stage/timeline.h"
#include "player/swf/movie.h"

namespace vantorel::player::stage {

audio::Format audio_format(const swf::SoundType& type);
// The frames a block of sound holds, for the formats that tell by their length (PCM, G.711);
// nullopt for the others.
std::optional<uint32_t> frames_by_length(const audio::Format& format, size_t bytes);
// A DefineSound as the mixer plays it; nullopt when its data is too short to be one.
std::optional<audio::EventSound> event_sound(const swf::DefineSound& d);

class StageSounds {
 public:
  // The movie must outlive this (and the mixer's use of its bytes: stop_all() first).
  explicit StageSounds(const swf::Movie& movie);

  void play(std::span<const SoundCue> cues, audio::Mixer& mixer);
  // The sound button's DefineButtonSound names for a change of its state (which: 0 over to
  // idle, 1 idle to over, 2 over to down, 3 down to over), started for owner.
  void button(uint16_t button, int which, uint64_t owner, audio::Mixer& mixer);

  // How far (in frames of the timeline) the stream of timeline runs ahead of what the mixer
  // has played of it; nullopt when the timeline has no stream playing.
  std::optional<double> stream_lead(const Timeline& timeline, const audio::Mixer& mixer,
                                    double frame_rate) const;

  static uint64_t stream_key(const Timeline* t) { return reinterpret_cast<uintptr_t>(t); }

 private:
  // owner: the timeline that ran it (its clip's sound settings apply).
  void start(const swf::StartSound& s, uint64_t owner, audio::Mixer& mixer);
  void feed(const SoundCue& cue, const swf::SoundStreamBlock& block, audio::Mixer& mixer);
  const swf::SoundStreamHead* head_of(const TimelineTags* tags);

  std::map<uint16_t, const swf::DefineSound*> sounds_;
  std::map<uint16_t, const swf::DefineButtonSound*> button_sounds_;
  std::map<const TimelineTags*, const swf::SoundStreamHead*> heads_;
};

}  // namespace vantorel::player::stage
