#pragma once
// The facade's join between Sound objects and the mixer: the movie's exported sounds started
// for a clip, and each clip's volume and speaker transform turned into the gains of the
// sounds it owns, through its parents up to the movie's own (a Sound on a clip scales what
// that clip and the clips inside it play). When sound goes nowhere (no server, or the sound
// is off), a sound a script starts plays silently on the movie's clock: it has a position and
// it ends when it would have, so a movie waiting for onSoundComplete goes on.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/audio/mixer.h"
#include "player/avm1/sound_host.h"
#include "player/stage/sounds.h"
#include "player/stage/stage.h"

namespace vantorel::player {

class ScriptSounds final : public avm1::SoundHost {
 public:
  // live: whether sound goes anywhere now (when not, nothing is started).
  ScriptSounds(stage::Stage& stage, audio::Mixer& mixer, std::function<bool()> live);
  // The mixer plays out of the bytes this keeps (files, loaded movies, streams): it is
  // silenced first.
  ~ScriptSounds() override;
  ScriptSounds(const ScriptSounds&) = delete;
  ScriptSounds& operator=(const ScriptSounds&) = delete;

  std::optional<avm1::LoadedSound> add_sound_file(std::string bytes) override;
  std::optional<uint16_t> exported_sound(std::string_view name) override;
  std::optional<uint16_t> exported_sound(std::string_view name, avm1::ClipId clip) override;
  std::optional<double> duration_ms(uint16_t sound) override;
  uint64_t start(uint16_t sound, avm1::ClipId owner, double offset, int loops) override;
  void stop(std::optional<uint16_t> sound, avm1::ClipId owner) override;
  std::optional<double> position_ms(uint64_t instance) override;
  std::vector<uint64_t> take_finished() override;
  void button_changed(avm1::ClipId button, ButtonChange change) override;
  avm1::SoundTransform transform(avm1::ClipId clip) override;
  void set_transform(avm1::ClipId clip, const avm1::SoundTransform& t) override;
  uint64_t open_stream_audio() override;
  void stream_audio(uint64_t key, std::shared_ptr<const std::string> file, std::span<const uint8_t> tag_body) override;
  void end_stream_audio(uint64_t key) override;

  // Gives the mixer the gains of every owner of a sound playing (clips move and go), and
  // stops the sounds of loaded movies no clip shows any more.
  void refresh_gains();

 private:
  audio::Gains gains_of(avm1::ClipId owner);

  stage::Stage& stage_;
  audio::Mixer& mixer_;
  std::function<bool()> live_;
  std::map<uint16_t, const swf::DefineSound*> sounds_;
  stage::StageSounds tags_;  // for the buttons' sounds
  // Loaded sound files, kept while the player lives (the mixer plays from their bytes); the
  // same bytes loaded again are the same sound.
  struct FileSound {
    std::string bytes;
    audio::EventSound sound;
    double duration_ms = 0;
    avm1::LoadedSound loaded;
  };
  std::deque<FileSound> files_;
  std::map<uint16_t, size_t> file_of_sound_;
  size_t file_bytes_ = 0;
  std::map<avm1::ClipId, avm1::SoundTransform> transforms_;

  // The sounds of loaded movies, numbered like the files' (the movie kept while the player
  // lives: the mixer plays from its bytes); at most so many movies.
  static constexpr size_t kMaxSoundMovies = 16;
  std::map<std::pair<const stage::LoadedMovie*, uint16_t>, uint16_t> movie_sounds_;
  struct SoundMovie {
    std::shared_ptr<const stage::LoadedMovie> movie;
    uint64_t shown_in = 0;  // the timeline showing it: once that has gone, its sounds stop
  };
  std::vector<SoundMovie> sound_movies_;
  // A number no sound has yet; 0 when all are taken.
  uint16_t free_number() const;

  // Sounds playing silently, by instance (numbered apart from the mixer's), and the movie's
  // time they count on: one frame period for each frame (each take_finished()).
  static constexpr uint64_t kSilentInstances = uint64_t{1} << 40;  // scripts hold them as doubles
  static constexpr size_t kMaxSilent = 64;
  struct Silent {
    uint16_t sound = 0;
    avm1::ClipId owner = 0;
    double started_ms = 0;  // on the movie's time, less the offset it started at
    double length_ms = 0;   // of one pass
    int loops = 1;
  };
  uint64_t start_silent(uint16_t sound, avm1::ClipId owner, double offset, int loops);
  std::map<uint64_t, Silent> silent_;
  uint64_t next_silent_ = kSilentInstances;

  // Scripts' streams: their mixer keys (apart from the timelines' ids, which key the
  // timelines' streams) and the files their blocks are in, kept until each stream ends.
  static constexpr uint64_t kStreamKeys = uint64_t{1} << 63;
  uint64_t next_stream_ = kStreamKeys;
  std::map<uint64_t, std::shared_ptr<const std::string>> stream_files_;
  double movie_ms_ = 0;
};

}  // namespace vantorel::player
