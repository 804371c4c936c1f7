/*
 * Turns event sounds and streamed blocks into summed stereo output, with one voice holding the
 * decoder and playback state of each. Callers add, feed and remove voices, while mix() pulls
 * frames through each voice's decoder, resamples them, applies envelope and gains, and adds them
 * to a float buffer that is scaled and clamped at the end. One mutex guards the voices, gains,
 * volume and finished list, so a voice cannot vanish during a mix. Voices that end while mixing
 * are only marked, then recorded and erased once all have been mixed.
 */
#include "player/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace vantorel::player::audio {

struct Mixer::Voice {
  uint32_t key = 0;
  uint64_t instance = 0;
  bool stream = false;
  uint64_t stream_key = 0;
  EventSound sound;
  PlayOptions options;
  uint32_t loops_left = 1;
  std::unique_ptr<Decoder> decoder;

  // Source frames taken from the decoder in this pass (skipped ones included).
  uint64_t position = 0;
  uint64_t start_frame = 0;  // in and skip, in source frames
  std::optional<uint64_t> end_frame;
  // Resampling: the two source frames around the output instant, and where it lies between.
  float prev[2] = {0, 0}, cur[2] = {0, 0};
  // 0 is at prev and 1 at cur; from 1 on, the next source frame has to be fetched before anything
  // is output.
  double phase = 0;
  bool primed = false;
  bool done = false;
  // Streams: fed and played frames, and output frames since the last block.
  uint64_t fed = 0;
  uint64_t idle = 0;

  std::vector<int16_t> buf;
  size_t buf_at = 0, buf_len = 0;  // in frames

  int channels() const { return sound.format.channels; }
  int rate() const { return decoder ? decoder->rate() : sound.format.rate; }
};

namespace {

// Rounds down: at 22050 Hz both 1000 and 1001 give frame 500. Widening to 64 bits first keeps the
// product from overflowing.
uint64_t to_source(uint64_t pos44, int rate) { return pos44 * static_cast<uint64_t>(rate) / 44100; }

// The envelope's levels at pos44, linear between points, flat before the first and after the last.
void envelope_at(const std::vector<EnvelopePoint>& env, double pos44, float& left, float& right) {
  if (env.empty()) {
    left = right = 1;
    return;
  }
  if (pos44 <= env.front().pos44) {
    left = env.front().left;
    right = env.front().right;
    return;
  }
  // Points at 0 (level 1) and 44100 (level 0) give t = 0.25 and level 0.75 at 11025. Where later
  // points share a position, the strict comparison passes over them to the last one, which makes a
  // step.
  for (size_t i = 1; i < env.size(); ++i) {
    const EnvelopePoint& a = env[i - 1];
    const EnvelopePoint& b = env[i];
    if (pos44 < b.pos44) {
      double span = double(b.pos44) - double(a.pos44);
      float t = span > 0 ? float((pos44 - a.pos44) / span) : 1.0f;
      left = a.left + (b.left - a.left) * t;
      right = a.right + (b.right - a.right) * t;
      return;
    }
  }
  left = env.back().left;
  right = env.back().right;
}

// A fresh decoder positioned at the start of the sound's data.
std::unique_ptr<Decoder> decoder_for(const EventSound& s) {
  auto d = make_decoder(s.format);
  if (!d) return nullptr;
  d->push(s.data);
  // An event sound's data is complete, so its end is declared at once; stream decoders are left
  // open for further blocks.
  d->finish();
  return d;
}

}  // namespace

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

uint64_t Mixer::start(uint32_t key, const EventSound& sound, const PlayOptions& options) {
  auto decoder = decoder_for(sound);
  // Zero loops must be refused here: loops_left is unsigned and is decremented before it is
  // tested, so 0 would wrap to billions of passes.
  if (!decoder || options.loops == 0) return 0;
  std::lock_guard lock(mutex_);
  // Streams count towards this cap too, though stream_block() checks only its own.
  if (voices_.size() >= kMaxVoices) return 0;
  auto v = std::make_unique<Voice>();
  v->key = key;
  v->instance = next_instance_++;
  v->sound = sound;
  v->options = options;
  v->loops_left = options.loops;
  v->decoder = std::move(decoder);
  const int rate = sound.format.rate;
  // Both points count from the first decoded frame, so skip is added: skip 1105 and in44 4410 at
  // 22050 Hz start after 1105 + 2205 = 3310 frames.
  v->start_frame = sound.skip + to_source(options.in44, rate);
  if (options.out44) v->end_frame = sound.skip + to_source(*options.out44, rate);
  if (sound.sample_count) {
    uint64_t last = uint64_t{sound.skip} + sound.sample_count;
    v->end_frame = v->end_frame ? std::min(*v->end_frame, last) : last;
  }
  // Read before the move, which leaves v empty.
  const uint64_t instance = v->instance;
  voices_.push_back(std::move(v));
  return instance;
}

void Mixer::stop_owned(uint64_t owner) {
  std::lock_guard lock(mutex_);
  // The owner's streams play on; they end by key or by idling.
  std::erase_if(voices_, [&](const auto& v) { return !v->stream && v->options.owner == owner; });
}

std::optional<double> Mixer::position(uint64_t instance) const {
  std::lock_guard lock(mutex_);
  for (const auto& v : voices_) {
    if (v->stream || v->instance != instance || v->done) continue;
    const uint64_t skipped = v->sound.skip;
    return double(v->position > skipped ? v->position - skipped : 0) / v->rate();
  }
  return std::nullopt;
}

std::vector<uint64_t> Mixer::owners() const {
  std::lock_guard lock(mutex_);
  std::vector<uint64_t> out;
  for (const auto& v : voices_) {
    if (std::find(out.begin(), out.end(), v->options.owner) == out.end()) out.push_back(v->options.owner);
  }
  return out;
}

std::vector<uint64_t> Mixer::take_finished() {
  std::lock_guard lock(mutex_);
  return std::exchange(finished_, {});
}

void Mixer::set_gains(uint64_t owner, const Gains& gains) {
  std::lock_guard lock(mutex_);
  // Only owners with sounds playing are kept (with the default one, nothing need be kept).
  std::erase_if(gains_, [&](const auto& g) {
    // The owner's old entry always goes, so the list never holds two for one owner.
    return g.first == owner || std::none_of(voices_.begin(), voices_.end(), [&](const auto& v) {
             return v->options.owner == g.first;
           });
  });
  // Added even when the owner has no voice yet, so gains may be set just before its sound starts;
  // a later call drops them if none plays by then.
  if (gains != Gains{} && gains_.size() < kMaxVoices) gains_.emplace_back(owner, gains);
}

void Mixer::stop(uint32_t key) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const auto& v) { return !v->stream && v->key == key; });
}

bool Mixer::playing(uint32_t key) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [&](const auto& v) { return !v->stream && v->key == key; });
}

void Mixer::stream_block(uint64_t key, const Format& format, Bytes block, uint32_t block_frames,
                         uint32_t skip, uint64_t owner) {
  std::lock_guard lock(mutex_);
  // For a stream already running only the block and its frame count matter; format, skip and owner
  // were fixed by the first block.
  for (auto& v : voices_) {
    if (v->stream && v->stream_key == key) {
      v->decoder->push(block);
      v->fed += block_frames;
      v->idle = 0;
      return;
    }
  }
  if (std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return v->stream; }) >=
      static_cast<ptrdiff_t>(kMaxStreams))
    return;
  auto decoder = make_decoder(format);
  if (!decoder) return;
  auto v = std::make_unique<Voice>();
  v->stream = true;
  v->stream_key = key;
  v->options.owner = owner;
  v->sound.format = format;
  v->decoder = std::move(decoder);
  v->decoder->push(block);
  v->fed = block_frames;
  v->start_frame = skip;
  voices_.push_back(std::move(v));
}

std::optional<uint64_t> Mixer::stream_backlog(uint64_t key) const {
  std::lock_guard lock(mutex_);
  for (const auto& v : voices_) {
    // position counts what the decoder really gave, which can exceed the announced frames; the
    // test keeps the unsigned difference from wrapping.
    if (v->stream && v->stream_key == key) return v->fed > v->position ? v->fed - v->position : 0;
  }
  return std::nullopt;
}

std::optional<double> Mixer::stream_backlog_seconds(uint64_t key) const {
  std::lock_guard lock(mutex_);
  for (const auto& v : voices_) {
    if (v->stream && v->stream_key == key) {
      return double(v->fed > v->position ? v->fed - v->position : 0) / v->rate();
    }
  }
  return std::nullopt;
}

void Mixer::end_stream(uint64_t key) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const auto& v) { return v->stream && v->stream_key == key; });
}

void Mixer::stop_all() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

void Mixer::set_volume(float v) {
  std::lock_guard lock(mutex_);
  volume_ = std::clamp(v, 0.0f, 1.0f);
}

size_t Mixer::voices() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void Mixer::mix(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  // Sums stay in float so that loud voices don't clip early: two at 20000 make 40000, which volume
  // 0.5 brings back to 20000, while full volume clamps it to 32767.
  acc_.assign(frames * 2, 0.0f);
  for (auto& v : voices_) mix_voice(*v, acc_.data(), frames);
  for (const auto& v : voices_) {
    // A bounded record: a movie that never asks leaves only the latest.
    if (v->done && !v->stream && finished_.size() < 4 * kMaxVoices) finished_.push_back(v->instance);
  }
  std::erase_if(voices_, [](const auto& v) { return v->done; });
  for (size_t i = 0; i < frames * 2; ++i) {
    out[i] = static_cast<int16_t>(std::lrint(std::clamp(acc_[i] * volume_, -32768.0f, 32767.0f)));
  }
}

// Adds the voice's next frames to acc. The source frame after the current one is fetched as
// the output instant passes it; at the end of the data an event voice loops or ends, a stream
// waits (silent) for its next block.
void Mixer::mix_voice(Voice& v, float* acc, size_t frames) {
  const int ch = v.channels();
  auto fetch = [&](float* into) -> bool {
    while (true) {
      // Tested before the buffer, since a decoded chunk may run past the out point.
      if (v.end_frame && v.position >= *v.end_frame) {
        if (v.stream) return false;
      } else if (v.buf_at < v.buf_len) {
        const int16_t* s = v.buf.data() + v.buf_at * static_cast<size_t>(ch);
        into[0] = s[0];
        into[1] = ch == 2 ? s[1] : s[0];
        ++v.buf_at;
        ++v.position;
        // position is already advanced, so exactly start_frame frames are dropped: with 2, the
        // third is the first returned.
        if (v.position <= v.start_frame) continue;  // before the in point
        return true;
      } else {
        v.buf.resize(1024 * static_cast<size_t>(ch));
        v.buf_len = v.decoder->pull(v.buf.data(), 1024);
        v.buf_at = 0;
        if (v.buf_len > 0) continue;
        if (v.stream) return false;
      }
      // The end of one pass of an event sound.
      if (--v.loops_left == 0 || v.position <= v.start_frame) {
        v.done = true;
        return false;
      }
      // prev, cur and phase are kept, so interpolation runs smoothly across the loop's seam.
      v.decoder = decoder_for(v.sound);
      v.position = 0;
      v.buf_at = v.buf_len = 0;
      if (!v.decoder) {
        v.done = true;
        return false;
      }
    }
  };
  if (!v.primed) {
    if (!fetch(v.cur)) {
      if (v.stream) v.idle += frames;
      if (v.stream && v.idle > kStreamIdleFrames) v.done = true;
      return;
    }
    // With both frames equal, the sound opens at its first sample's level instead of ramping up
    // from zero.
    v.prev[0] = v.cur[0];
    v.prev[1] = v.cur[1];
    v.primed = true;
  }
  // Source frames per output frame: 0.5 at 22050 Hz, about 1.09 at 48000 Hz, where some output
  // frames need two fetches.
  const double step = double(v.rate()) / kOutputRate;
  const double to44 = 44100.0 / v.rate();
  const bool enveloped = !v.options.envelope.empty();
  float left = 1, right = 1;
  Gains g;
  for (const auto& [owner, gains] : gains_)
    if (owner == v.options.owner) g = gains;
  const bool mixed = g != Gains{};
  for (size_t i = 0; i < frames; ++i) {
    while (v.phase >= 1.0) {
      float next[2];
      if (!fetch(next)) {
        if (v.stream) {
          // Waits where it is for the next block.
          v.idle += frames - i;
          if (v.idle > kStreamIdleFrames) v.done = true;
          // Makes the next call fetch first, so the stream resumes from cur as soon as a block is
          // there.
          v.phase = 1.0;
        }
        return;
      }
      v.prev[0] = v.cur[0];
      v.prev[1] = v.cur[1];
      v.cur[0] = next[0];
      v.cur[1] = next[1];
      v.phase -= 1.0;
    }
    const float t = static_cast<float>(v.phase);
    float l = v.prev[0] + (v.cur[0] - v.prev[0]) * t;
    float r = v.prev[1] + (v.cur[1] - v.prev[1]) * t;
    if (enveloped) {
      // Measured from the sound's start after skip, not from the in point; position restarts with
      // each pass, so the envelope repeats with every loop.
      envelope_at(v.options.envelope, (double(v.position) - 1 + v.phase - v.sound.skip) * to44, left, right);
      l *= left;
      r *= right;
    }
    if (mixed) {
      acc[2 * i] += l * g.ll + r * g.rl;
      acc[2 * i + 1] += l * g.lr + r * g.rr;
    } else {
      acc[2 * i] += l;
      acc[2 * i + 1] += r;
    }
    v.phase += step;
  }
}

}  // namespace vantorel::player::audio
