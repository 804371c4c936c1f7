/*
 * Gives scripts sounds from three sources that share one space of 16-bit numbers: the movie's own
 * tags, MP3 files and the exports of loaded movies. A number from add_sound_file or exported_sound
 * goes to start, which hands the sound to the mixer or, when live_ says no, to the silent_ table.
 * take_finished both reports ended instances and moves the clock silent sounds run on, so it
 * counts on one call per frame. refresh_gains follows starts, button events and transform changes,
 * and also lets go of loaded movies no longer shown.
 */
#include "player/script_sounds.h"

#include <algorithm>
#include <cmath>

#include "player/audio/mp3_file.h"
#include "player/stage/loaded_movie.h"
#include "player/stage/sounds.h"

namespace vantorel::player {

namespace {

// Settings kept for this many clips at most (a script setting volumes on clips it keeps
// making must not grow the table without end).
constexpr size_t kMaxTransforms = 4096;

// Percentages become factors, with the volume folded into all four: volume 50 with ll 100 and lr
// 40 gives 0.5 and 0.2.
audio::Gains gains_of_transform(const avm1::SoundTransform& t) {
  const float v = float(t.volume) / 100.0f;
  return {float(t.ll) / 100.0f * v, float(t.lr) / 100.0f * v, float(t.rl) / 100.0f * v,
          float(t.rr) / 100.0f * v};
}

// outer after inner, as 2 x 2 matrices from input channels to speakers.
audio::Gains then(const audio::Gains& inner, const audio::Gains& outer) {
  // The first letter is the input and the second the output, so what inner sends from left to
  // right (inner.lr) enters outer on the right and reaches the left speaker through outer.rl.
  // Swapping the arguments changes the result.
  return {outer.ll * inner.ll + outer.rl * inner.lr, outer.lr * inner.ll + outer.rr * inner.lr,
          outer.ll * inner.rl + outer.rl * inner.rr, outer.lr * inner.rl + outer.rr * inner.rr};
}

// Loaded sound files kept at most: so many, of so many bytes in all.
constexpr size_t kMaxFileSounds = 32;
constexpr size_t kMaxFileSoundBytes = size_t{64} << 20;

}  // namespace

ScriptSounds::ScriptSounds(stage::Stage& stage, audio::Mixer& mixer, std::function<bool()> live)
    : stage_(stage), mixer_(mixer), live_(std::move(live)), tags_(stage.movie()) {
  // The map points into the stage's own tags, so the stage's movie must outlive this object.
  for (const swf::Tag& tag : stage.movie().tags) {
    if (auto* s = tag.as<swf::DefineSound>()) sounds_.emplace(s->id, s);  // the first one wins
  }
}

ScriptSounds::~ScriptSounds() { mixer_.stop_all(); }

std::optional<avm1::LoadedSound> ScriptSounds::add_sound_file(std::string bytes) {
  // Looked up before the limits are checked, so a file already held still loads when the table is
  // full.
  for (const FileSound& f : files_)
    if (f.bytes == bytes) return f.loaded;
  if (files_.size() >= kMaxFileSounds || file_bytes_ + bytes.size() > kMaxFileSoundBytes) return std::nullopt;
  const Bytes data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  auto mp3 = audio::read_mp3_file(data);
  if (!mp3 || !mp3->format.valid() || mp3->sample_count == 0) return std::nullopt;
  // Numbered from the top down, past those the movie's own sounds have.
  const uint16_t id = free_number();
  if (id == 0) return std::nullopt;
  FileSound& f = files_.emplace_back();
  // Moved into its final place before the span below is taken, since moving a string can change
  // where its bytes lie. The deque leaves earlier entries where they are as it grows, so their
  // spans stay good too.
  f.bytes = std::move(bytes);
  f.sound.format = mp3->format;
  f.sound.data = Bytes(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()).subspan(mp3->offset, mp3->size);
  f.sound.sample_count = mp3->sample_count;
  f.duration_ms = double(mp3->sample_count) * 1000.0 / mp3->format.rate;
  f.loaded.sound = id;
  f.loaded.has_id3 = mp3->has_id3;
  f.loaded.tags = std::move(mp3->tags);
  // An index is enough, as entries are never taken out of files_.
  file_of_sound_[id] = files_.size() - 1;
  file_bytes_ += f.bytes.size();
  return f.loaded;
}

uint16_t ScriptSounds::free_number() const {
  // Searches down from 65535, so a number given up by a loaded movie in refresh_gains can be
  // handed out again.
  uint16_t id = 0xffff;
  while (id > 0 && (sounds_.count(id) || file_of_sound_.count(id))) --id;
  return id;
}

// A clip inside a loaded movie looks names up in that movie's library alone; other clips use the
// main movie's.
std::optional<uint16_t> ScriptSounds::exported_sound(std::string_view name, avm1::ClipId clip) {
  const stage::Timeline* t = stage_.timeline(clip);
  const std::shared_ptr<const stage::LoadedMovie>& movie = t ? t->loaded_movie_kept() : nullptr;
  if (!movie) return exported_sound(name);
  auto id = movie->library.exported(name);
  if (!id) return std::nullopt;
  // One symbol of one movie keeps one number, so asking again takes no new one.
  if (auto it = movie_sounds_.find({movie.get(), *id}); it != movie_sounds_.end()) return it->second;
  const swf::DefineSound* sound = nullptr;
  for (const swf::Tag& tag : movie->movie.tags) {
    if (auto* s = tag.as<swf::DefineSound>(); s && s->id == *id) {
      sound = s;
      break;
    }
  }
  if (!sound) return std::nullopt;
  const bool kept = std::any_of(sound_movies_.begin(), sound_movies_.end(),
                                [&](const SoundMovie& m) { return m.movie == movie; });
  if (!kept && sound_movies_.size() >= kMaxSoundMovies) return std::nullopt;
  const uint16_t number = free_number();
  if (number == 0) return std::nullopt;
  // Climbs to the timeline that shows the movie itself, since clip may lie deep inside it and go
  // sooner. Nothing has been stored yet, so giving up here leaves no half-made entry.
  if (!kept) {
    const stage::Timeline* shown = t;
    while (shown && !(shown->shows_movie() && shown->loaded_movie() == movie.get())) shown = shown->parent();
    if (!shown) return std::nullopt;
    sound_movies_.push_back({movie, shown->id()});
  }
  // Once in sounds_, the number works in start and duration_ms like one of the movie's own.
  sounds_.emplace(number, sound);
  movie_sounds_[{movie.get(), *id}] = number;
  return number;
}

std::optional<uint16_t> ScriptSounds::exported_sound(std::string_view name) {
  auto id = stage_.library().exported(name);
  // An exported name may belong to something other than a sound.
  if (!id || !sounds_.count(*id)) return std::nullopt;
  return id;
}

std::optional<double> ScriptSounds::duration_ms(uint16_t sound) {
  if (auto f = file_of_sound_.find(sound); f != file_of_sound_.end()) return files_[f->second].duration_ms;
  auto it = sounds_.find(sound);
  if (it == sounds_.end()) return std::nullopt;
  const int rate = it->second->type.rate();
  if (rate <= 0) return std::nullopt;
  return double(it->second->sample_count) * 1000.0 / rate;
}

uint64_t ScriptSounds::start_silent(uint16_t sound, avm1::ClipId owner, double offset, int loops) {
  const std::optional<double> length = duration_ms(sound);
  // Written as a negated comparison so that NaN is refused along with zero; position_ms divides by
  // this length.
  if (!length || !(*length > 0) || silent_.size() >= kMaxSilent) return 0;
  const uint64_t instance = next_silent_++;
  const double in = std::isfinite(offset) ? std::clamp(offset * 1000.0, 0.0, *length) : 0.0;
  // The start is set back by the offset: 1.5 s into a 4000 ms sound reads 1500 ms at once, and
  // with two loops it ends 6500 ms from now.
  silent_[instance] = {sound, owner, movie_ms_ - in, *length, std::max(loops, 1)};
  return instance;
}

uint64_t ScriptSounds::start(uint16_t sound, avm1::ClipId owner, double offset, int loops) {
  if (!live_ || !live_()) return start_silent(sound, owner, offset, loops);
  std::optional<audio::EventSound> event;
  if (auto f = file_of_sound_.find(sound); f != file_of_sound_.end()) {
    event = files_[f->second].sound;
  } else if (auto it = sounds_.find(sound); it != sounds_.end()) {
    event = stage::event_sound(*it->second);
  }
  if (!event) return 0;
  audio::PlayOptions options;
  options.in44 = static_cast<uint32_t>(std::min(offset * 44100.0, 4e9));
  options.loops = static_cast<uint32_t>(std::max(loops, 1));
  options.owner = owner;
  const uint64_t instance = mixer_.start(sound, *event, options);
  // Gains are set on owners with sounds playing, so this has to come after the start.
  refresh_gains();
  return instance;
}

void ScriptSounds::stop(std::optional<uint16_t> sound, avm1::ClipId owner) {
  std::erase_if(silent_, [&](const auto& e) {
    // A given sound stops whoever owns it; the owner counts only when no sound is given, and owner
    // 0 then means all.
    return sound ? e.second.sound == *sound : (owner == 0 || e.second.owner == owner);
  });
  if (sound) {
    mixer_.stop(*sound);
  } else if (owner == 0) {
    mixer_.stop_all();
  } else {
    mixer_.stop_owned(owner);
  }
}

std::optional<double> ScriptSounds::position_ms(uint64_t instance) {
  if (auto it = silent_.find(instance); it != silent_.end()) {
    const Silent& q = it->second;
    // Position within the current pass: 5000 ms into a looping 4000 ms sound reads 1000.
    return std::fmod(std::max(movie_ms_ - q.started_ms, 0.0), q.length_ms);
  }
  auto s = mixer_.position(instance);
  if (!s) return std::nullopt;
  return *s * 1000.0;
}

std::vector<uint64_t> ScriptSounds::take_finished() {
  std::vector<uint64_t> done = mixer_.take_finished();
  const double rate = stage_.movie().header.frame_rate.to_double();
  // The clock moves even when no silent sound is playing; a frame rate of zero or less counts as
  // 12.
  movie_ms_ += 1000.0 / (rate > 0 ? rate : 12.0);
  for (auto it = silent_.begin(); it != silent_.end();) {
    const Silent& q = it->second;
    if (movie_ms_ - q.started_ms < q.length_ms * q.loops) {
      ++it;
      continue;
    }
    done.push_back(it->first);
    it = silent_.erase(it);
  }
  return done;
}

void ScriptSounds::button_changed(avm1::ClipId button, ButtonChange change) {
  const stage::Timeline* t = stage_.timeline(button);
  const stage::DisplayObject* obj = t ? t->display_object() : nullptr;
  if (!obj || !live_ || !live_()) return;
  tags_.button(obj->place.character_id, static_cast<int>(change), button, mixer_);
  refresh_gains();
}

avm1::SoundTransform ScriptSounds::transform(avm1::ClipId clip) {
  auto it = transforms_.find(clip);
  return it == transforms_.end() ? avm1::SoundTransform{} : it->second;
}

void ScriptSounds::set_transform(avm1::ClipId clip, const avm1::SoundTransform& t) {
  if (transforms_.size() >= kMaxTransforms) {
    // Those of clips that are gone go first.
    std::erase_if(transforms_, [&](const auto& e) { return e.first && !stage_.timeline(e.first); });
    // With the table still full, a clip that already has an entry can change it, but a new clip's
    // setting is dropped.
    if (transforms_.size() >= kMaxTransforms && !transforms_.count(clip)) return;
  }
  transforms_[clip] = t;
  refresh_gains();
}

// Goes from the owner outwards and applies entry 0 last, even when the owner is gone. A clip at
// volume 50 inside a parent at 50 plays at a quarter.
audio::Gains ScriptSounds::gains_of(avm1::ClipId owner) {
  audio::Gains g;
  int depth = 0;
  for (const stage::Timeline* t = owner ? stage_.timeline(owner) : nullptr; t && depth < 256;
       t = t->parent(), ++depth) {
    if (auto it = transforms_.find(t->id()); it != transforms_.end()) g = then(g, gains_of_transform(it->second));
  }
  if (auto it = transforms_.find(0); it != transforms_.end()) g = then(g, gains_of_transform(it->second));
  return g;
}

uint64_t ScriptSounds::open_stream_audio() { return ++next_stream_; }

// An FLV audio tag: the format byte of a SoundStreamHead's stream (format, rate, size,
// channels), then the block, MP3 frames as they are.
void ScriptSounds::stream_audio(uint64_t key, std::shared_ptr<const std::string> file, std::span<const uint8_t> body) {
  if (!live_ || !live_() || body.size() < 2 || !file) return;
  // For example 0x2F reads as format 2, rate code 3, 16-bit, stereo.
  const uint8_t b = body[0];
  swf::SoundType type;
  type.format = static_cast<swf::SoundFormat>(b >> 4);
  type.rate_code = (b >> 2) & 3;
  type.sixteen_bit = (b & 2) != 0;
  type.stereo = (b & 1) != 0;
  const audio::Format format = stage::audio_format(type);
  const Bytes data = body.subspan(1);
  uint32_t frames = stage::frames_by_length(format, data.size()).value_or(0);
  // For MP3 the count comes from parsing the block's frames, when that succeeds, rather than from
  // its length.
  if (format.codec == audio::Codec::Mp3) {
    if (auto mp3 = audio::read_mp3_file(data)) frames = mp3->sample_count;
  }
  if (!format.valid()) return;
  // The block lies in the file: kept here until the stream ends (the mixer reads it in place).
  stream_files_[key] = std::move(file);
  mixer_.stream_block(key, format, data, frames);
}

void ScriptSounds::end_stream_audio(uint64_t key) {
  // The mixer lets go of the stream before the file holding its blocks is released.
  mixer_.end_stream(key);
  stream_files_.erase(key);
}

void ScriptSounds::refresh_gains() {
  // A loaded movie no clip shows any more takes its sounds with it.
  for (auto it = sound_movies_.begin(); it != sound_movies_.end();) {
    const stage::Timeline* shown = stage_.timeline(it->shown_in);
    // Gone, retired, or now showing another movie: each ends the sounds numbered for this one.
    if (shown && !shown->retired() && shown->loaded_movie() == it->movie.get()) {
      ++it;
      continue;
    }
    for (auto s = movie_sounds_.begin(); s != movie_sounds_.end();) {
      if (s->first.first != it->movie.get()) {
        ++s;
        continue;
      }
      mixer_.stop(s->second);
      std::erase_if(silent_, [&](const auto& e) { return e.second.sound == s->second; });
      sounds_.erase(s->second);
      s = movie_sounds_.erase(s);
    }
    // Comes last, since it drops this object's hold on the movie, whose tags the sounds_ entries
    // erased above point into.
    it = sound_movies_.erase(it);
  }
  // With no transform ever set, no owner has been given gains that would need updating.
  if (transforms_.empty()) return;
  for (uint64_t owner : mixer_.owners()) mixer_.set_gains(owner, gains_of(owner));
}

}  // namespace vantorel::player
