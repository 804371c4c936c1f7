#pragma once
// Mixes what plays into one stereo 16-bit signal at the output's rate: event sounds (each
// start a voice of its own, with in and out points, loops and a volume envelope) and streams
// (one voice per key, fed a block at a time). Each voice decodes only as far as it plays and
// is resampled to the output rate here (linear interpolation).
//
// Thread-safe: the timeline starts and feeds sounds while the output's thread calls mix().
// The sound bytes handed in are not copied and must stay alive until stop_all() returns.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "player/audio/decoder.h"
#include "player/audio/format.h"

namespace vantorel::player::audio {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

struct EnvelopePoint {
  uint32_t pos44 = 0;  // samples at 44.1 kHz from the sound's start
  float left = 1, right = 1;
};

// An event sound's data and how it is to play.
struct EventSound {
  Format format;
  Bytes data;
  uint32_t sample_count = 0;  // frames in the sound (0: as many as decode)
  uint32_t skip = 0;          // frames to drop at the start (MP3's encoder delay)
};

struct PlayOptions {
  uint32_t in44 = 0;                // start this far in (44.1 kHz samples)
  std::optional<uint32_t> out44;    // end here
  uint32_t loops = 1;               // plays so many times in all
  std::vector<EnvelopePoint> envelope;
  // Whose sound it is (a clip): the gains set for the owner apply to it.
  uint64_t owner = 0;
};

// How much of each input channel goes to each speaker: left-to-left, left-to-right,
// right-to-left, right-to-right (1: all of it).
struct Gains {
  float ll = 1, lr = 0, rl = 0, rr = 1;
  friend bool operator==(const Gains&, const Gains&) = default;
};

class Mixer {
 public:
  static constexpr size_t kMaxVoices = 64;
  static constexpr size_t kMaxStreams = 16;
  // A stream nothing has fed for this long (output frames) is let go.
  static constexpr uint64_t kStreamIdleFrames = 2 * kOutputRate;

  Mixer();
  ~Mixer();

  // Starts an instance of sound key. Returns the instance (never 0), or 0 when it cannot play
  // (its format, the cap).
  uint64_t start(uint32_t key, const EventSound& sound, const PlayOptions& options);
  // Stops every instance of sound key.
  void stop(uint32_t key);
  bool playing(uint32_t key) const;
  // Stops every event sound of an owner.
  void stop_owned(uint64_t owner);
  // Seconds of instance played in its current pass; nullopt once it has stopped.
  std::optional<double> position(uint64_t instance) const;
  // The instances that have played to their end since the last call (not those stopped).
  std::vector<uint64_t> take_finished();
  // The gains of an owner's sounds (identity until set). Owners without sounds are let go.
  void set_gains(uint64_t owner, const Gains& gains);
  // The owners of the sounds playing, each once.
  std::vector<uint64_t> owners() const;

  // The next block of stream key (a timeline). A stream starts with its first block, less
  // skip frames (MP3's encoder delay); owner's gains apply to it.
  void stream_block(uint64_t key, const Format& format, Bytes block, uint32_t block_frames,
                    uint32_t skip = 0, uint64_t owner = 0);
  // Frames of stream key fed and not yet played, at the stream's rate; nullopt: no such stream.
  std::optional<uint64_t> stream_backlog(uint64_t key) const;
  // The same in seconds.
  std::optional<double> stream_backlog_seconds(uint64_t key) const;
  void end_stream(uint64_t key);

  // Silences everything and lets go of every sound's bytes.
  void stop_all();
  // 0 (silent) to 1.
  void set_volume(float v);
  size_t voices() const;

  // Fills out with frames stereo frames (interleaved), the sum of every voice.
  void mix(int16_t* out, size_t frames);

 private:
  struct Voice;
  void mix_voice(Voice& v, float* acc, size_t frames);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::vector<float> acc_;
  float volume_ = 1;
  uint64_t next_instance_ = 1;
  std::vector<uint64_t> finished_;
  std::vector<std::pair<uint64_t, Gains>> gains_;
};

}  // namespace vantorel::player::audio
