#pragma once
// What Sound objects reach of the movie's sounds: the sounds a movie exports by linkage name,
// instances started on the mixer for a clip, and each clip's volume and speaker transform.
// The facade implements it over the stage and the mixer (player/script_sounds.cpp); without
// one, Sound objects keep their settings and play nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

// Percentages, as scripts see them: volume and the four speaker shares.
struct SoundTransform {
  int32_t volume = 100;
  int32_t ll = 100, lr = 0, rl = 0, rr = 100;
  friend bool operator==(const SoundTransform&, const SoundTransform&) = default;
};

// A sound file a script loaded, made one of the movie's sounds.
struct LoadedSound {
  uint16_t sound = 0;
  bool has_id3 = false;
  std::vector<std::pair<std::string, std::string>> tags;  // ID3 text frames ("TIT2", text)
};

class SoundHost {
 public:
  virtual ~SoundHost() = default;

  // The bytes of a sound file (MP3) a script loaded, as a sound under a number no sound of the
  // movie has; nullopt when they hold no sound the player plays, or too many files came.
  virtual std::optional<LoadedSound> add_sound_file(std::string bytes) {
    (void)bytes;
    return std::nullopt;
  }

  // The DefineSound an ExportAssets names (compared without case); nullopt when none.
  virtual std::optional<uint16_t> exported_sound(std::string_view name) = 0;
  // The same among the sounds of the movie the clip is part of (a loaded movie has its own).
  virtual std::optional<uint16_t> exported_sound(std::string_view name, ClipId clip) {
    (void)clip;
    return exported_sound(name);
  }
  // Its length in milliseconds.
  virtual std::optional<double> duration_ms(uint16_t sound) = 0;

  // Starts a sound for a clip (0: the movie as a whole) offset seconds in, playing loops
  // times. Returns the instance, 0 when nothing plays.
  virtual uint64_t start(uint16_t sound, ClipId owner, double offset, int loops) = 0;
  // Stops every instance of sound (nullopt: every sound) that owner started; owner 0 with no
  // sound stops everything.
  virtual void stop(std::optional<uint16_t> sound, ClipId owner) = 0;
  // Milliseconds of an instance played; nullopt once it has stopped.
  virtual std::optional<double> position_ms(uint64_t instance) = 0;
  // The instances that played to their end since the last call.
  virtual std::vector<uint64_t> take_finished() = 0;

  // A button's mouse state changed: the sound its DefineButtonSound names for the change
  // plays (changes in that record's order: over to idle, idle to over, over to down, down to
  // over).
  enum class ButtonChange { OverToIdle, IdleToOver, OverToDown, DownToOver };
  virtual void button_changed(ClipId button, ButtonChange change) {
    (void)button;
    (void)change;
  }

  // The sound of a script's stream (NetStream): a key for it (0: it plays no sound), then each
  // FLV audio tag's body (its format byte first) as playback reaches it, out of the file
  // given, which the host keeps while the sound may play; ended, it goes silent.
  virtual uint64_t open_stream_audio() { return 0; }
  virtual void stream_audio(uint64_t key, std::shared_ptr<const std::string> file, std::span<const uint8_t> tag_body) {
    (void)key;
    (void)file;
    (void)tag_body;
  }
  virtual void end_stream_audio(uint64_t key) { (void)key; }

  // The volume and transform of a clip's sounds (0: the movie's, which scales every sound).
  virtual SoundTransform transform(ClipId clip) = 0;
  virtual void set_transform(ClipId clip, const SoundTransform& t) = 0;
};

}  // namespace vantorel::player::avm1
