/*
 * Turns a movie's sound tags into calls on the mixer. The constructor indexes event and button
 * sounds by id, keeping pointers to the movie's tags, so the movie must outlive this object. play
 * sends start cues to start and stream blocks to feed, while button wraps its sound in a
 * StartSound and takes the same route through start. Both routes describe their data with
 * audio_format, and stream_lead later asks the mixer how much of a timeline's stream is still
 * waiting.
 */
#include "player/stage/sounds.h"

#include <algorithm>

namespace vantorel::player::stage {

audio::Format audio_format(const swf::SoundType& type) {
  audio::Format f;
  f.rate = type.rate();
  f.channels = type.stereo ? 2 : 1;
  f.sixteen_bit = type.sixteen_bit;
  switch (type.format) {
    case swf::SoundFormat::PcmNative: f.codec = audio::Codec::PcmNative; break;
    case swf::SoundFormat::PcmLittle: f.codec = audio::Codec::PcmLittle; break;
    case swf::SoundFormat::Adpcm: f.codec = audio::Codec::Adpcm; break;
    case swf::SoundFormat::Mp3: f.codec = audio::Codec::Mp3; break;
    case swf::SoundFormat::Nellymoser16k:
    case swf::SoundFormat::Nellymoser8k:
    case swf::SoundFormat::Nellymoser:
      f.codec = audio::Codec::Nellymoser;
      f.channels = 1;  // Nellymoser is mono whatever the flag says
      break;
    case swf::SoundFormat::Speex:
      f.codec = audio::Codec::Speex;
      f.channels = 1;
      break;
    case swf::SoundFormat::G711ALaw: f.codec = audio::Codec::G711ALaw; break;
    case swf::SoundFormat::G711MuLaw: f.codec = audio::Codec::G711MuLaw; break;
    // A format not listed above still returns a description, but with an unknown codec, for which
    // frames_by_length has no answer.
    default:
      f.codec = audio::Codec::Unknown;
      break;
  }
  return f;
}

// A frame is one sample for every channel: 400 bytes of 16-bit stereo are 100 frames, and leftover
// bytes are dropped. Compressed codecs give nullopt because their byte length does not settle the
// count. The floor of one channel prevents a division by zero.
std::optional<uint32_t> frames_by_length(const audio::Format& format, size_t bytes) {
  const size_t channels = static_cast<size_t>(std::max(format.channels, 1));
  switch (format.codec) {
    case audio::Codec::PcmNative:
    case audio::Codec::PcmLittle:
      return static_cast<uint32_t>(bytes / (channels * (format.sixteen_bit ? 2 : 1)));
    case audio::Codec::G711ALaw:
    case audio::Codec::G711MuLaw:
      return static_cast<uint32_t>(bytes / channels);
    case audio::Codec::Adpcm:
    case audio::Codec::Mp3:
    case audio::Codec::Nellymoser:
    case audio::Codec::Speex:
    case audio::Codec::Unknown:
      break;
  }
  return std::nullopt;
}

namespace {

audio::PlayOptions options_of(const swf::SoundInfo& info) {
  audio::PlayOptions o;
  o.in44 = info.in_point.value_or(0);
  o.out44 = info.out_point;
  // A missing or zero loop count still plays once.
  o.loops = std::max<uint32_t>(1, info.loop_count.value_or(1));
  if (info.envelope) {
    for (const auto& p : *info.envelope) {
      // Levels are capped at 32768, which is full volume: 16384 gives 0.5 and 40000 gives 1.0.
      o.envelope.push_back({p.pos44, std::min(p.left, uint16_t{32768}) / 32768.0f,
                            std::min(p.right, uint16_t{32768}) / 32768.0f});
    }
  }
  return o;
}

// Reads two bytes without checking, so the caller must first make sure that at + 1 is inside the
// data.
uint16_t le16(swf::ByteVector const& d, size_t at) {
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

}  // namespace

StageSounds::StageSounds(const swf::Movie& movie) {
  for (const swf::Tag& tag : movie.tags) {
    if (auto* s = tag.as<swf::DefineSound>()) sounds_.emplace(s->id, s);  // the first one wins
    if (auto* b = tag.as<swf::DefineButtonSound>()) button_sounds_.emplace(b->button_id, b);
  }
}

void StageSounds::button(uint16_t button, int which, uint64_t owner, audio::Mixer& mixer) {
  auto it = button_sounds_.find(button);
  if (it == button_sounds_.end()) return;
  const swf::DefineButtonSound& b = *it->second;
  const swf::ButtonSound* sounds[] = {&b.over_up_to_idle, &b.idle_to_over_up, &b.over_up_to_over_down,
                                      &b.over_down_to_over_up};
  // The range test has to come before the array is indexed. A sound id of 0 means the transition
  // is silent.
  if (which < 0 || which > 3 || sounds[which]->sound_id == 0) return;
  swf::StartSound s;
  s.sound_id = sounds[which]->sound_id;
  s.info = sounds[which]->info;
  start(s, owner, mixer);
}

// Cues run in the order given, so a stop and a start of the same sound in one batch take effect in
// that order. A cue with no timeline gets owner 0, and other tag kinds are ignored.
void StageSounds::play(std::span<const SoundCue> cues, audio::Mixer& mixer) {
  for (const SoundCue& cue : cues) {
    if (auto* s = cue.tag->as<swf::StartSound>()) {
      start(*s, cue.timeline ? cue.timeline->id() : 0, mixer);
    } else if (auto* b = cue.tag->as<swf::SoundStreamBlock>()) {
      feed(cue, *b, mixer);
    }
  }
}

std::optional<audio::EventSound> event_sound(const swf::DefineSound& d) {
  audio::EventSound sound;
  sound.format = audio_format(d.type);
  sound.data = d.data;
  sound.sample_count = d.sample_count;
  if (d.type.format == swf::SoundFormat::Mp3) {
    // MP3 sound data starts with the number of frames the encoder put before the sound.
    if (d.data.size() < 2) return std::nullopt;
    // The count is read as signed and negative values become 0: bytes FF FF mean -1, so nothing is
    // skipped instead of 65535 samples.
    sound.skip = static_cast<uint32_t>(std::max<int16_t>(0, static_cast<int16_t>(le16(d.data, 0))));
    sound.data = sound.data.subspan(2);
  }
  return sound;
}

void StageSounds::start(const swf::StartSound& s, uint64_t owner, audio::Mixer& mixer) {
  if (s.version != 1) return;  // StartSound2 names an ActionScript 3 class
  // A stop is handled before the lookup, so it reaches the mixer even when this movie defines no
  // sound with that id.
  if (s.info.sync_stop) {
    mixer.stop(s.sound_id);
    return;
  }
  auto it = sounds_.find(s.sound_id);
  if (it == sounds_.end()) return;
  // Tested before the sound is prepared: a sound already playing is left to run and not started
  // over.
  if (s.info.sync_no_multiple && mixer.playing(s.sound_id)) return;
  auto sound = event_sound(*it->second);
  if (!sound) return;
  audio::PlayOptions options = options_of(s.info);
  options.owner = owner;
  mixer.start(s.sound_id, *sound, options);
}

const swf::SoundStreamHead* StageSounds::head_of(const TimelineTags* tags) {
  // The null entry goes in before the search, so a timeline without a stream head is scanned only
  // once. The first head in frame order is the one kept.
  auto [it, fresh] = heads_.try_emplace(tags, nullptr);
  if (!fresh) return it->second;
  for (const auto& frame : tags->frames) {
    for (const swf::Tag& tag : frame) {
      if (auto* h = tag.as<swf::SoundStreamHead>()) return it->second = h;
    }
  }
  return nullptr;
}

void StageSounds::feed(const SoundCue& cue, const swf::SoundStreamBlock& block, audio::Mixer& mixer) {
  const swf::SoundStreamHead* head = head_of(cue.tags);
  if (!head) return;
  const audio::Format format = audio_format(head->stream);
  Bytes data = block.data;
  // The head's count is only the starting value. An MP3 block carries its own count, and PCM or
  // G.711 data is measured by length; ADPCM, Nellymoser and Speex keep the head's.
  uint32_t frames = head->samples_per_block;
  if (format.codec == audio::Codec::Mp3) {
    // Sample count and seek samples first.
    if (data.size() < 4) return;
    frames = le16(block.data, 0);
    data = data.subspan(4);
  } else if (auto n = frames_by_length(format, data.size())) {
    frames = *n;
  }
  // The skip comes from the stream head, with missing or negative values taken as 0; the seek
  // value inside each MP3 block is passed over.
  const uint32_t skip = static_cast<uint32_t>(std::max<int16_t>(0, head->latency_seek.value_or(0)));
  mixer.stream_block(stream_key(cue.timeline), format, data, frames, skip, cue.timeline ? cue.timeline->id() : 0);
}

std::optional<double> StageSounds::stream_lead(const Timeline& timeline, const audio::Mixer& mixer,
                                               double frame_rate) const {
  if (frame_rate <= 0) return std::nullopt;
  // The key must be made the same way as in feed, or the backlog of this timeline's stream would
  // not be found.
  auto backlog = mixer.stream_backlog_seconds(stream_key(&timeline));
  if (!backlog) return std::nullopt;
  // Seconds become movie frames: a backlog of 0.25 s at 24 frames per second is a lead of 6
  // frames.
  return *backlog * frame_rate;
}

}  // namespace vantorel::player::stage
