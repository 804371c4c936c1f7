// What sound costs: a 44.1 kHz stereo MP3 stream (our writer's movie, LAME through libavcodec)
// played through the player with its mixer pulled as a device would, against decoding the
// same MP3 alone, in the same run. Prints CPU time and the share of one core, then how far a
// three-minute stream's timeline drifts from the sound a device plays; never fails.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "player/audio/decoder.h"
#include "player/player.h"
#include "tests/player/audio/encode.h"
#include "tests/player/audio/sound_movies.h"
#include "tools/swfwriter/write_tags.h"

using namespace vantorel::player;
using namespace vantorel::player::audio::testing;

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Resident memory now, in KiB.
long rss_kib() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

// A movie of a 440 Hz MP3 stream, seconds long, written to path; its blocks into blocks.
// Returns "" or why it could not be made.
std::string write_stream_movie(double seconds, const std::string& path, std::vector<std::vector<uint8_t>>& blocks) {
  const swf::SoundType type{swf::SoundFormat::Mp3, 3, true, true};
  ToneCase c{"mp3", type, "mp3"};
  uint16_t per_block = 0;
  std::string error;
  uint32_t delay = 0;
  blocks = stream_tone(c, 440, seconds, per_block, error, delay);
  if (!error.empty()) return error;
  std::vector<std::vector<swf::Tag>> frames(blocks.size() + kFps);
  swf::SoundStreamHead head{2, type, type, per_block, static_cast<int16_t>(delay)};
  frames[0].push_back(vantorel::swfwriter::make_tag(head));
  for (size_t i = 0; i < blocks.size(); ++i) frames[i].push_back(vantorel::swfwriter::make_tag(swf::SoundStreamBlock{blocks[i]}));
  auto movie = movie_of_frames({}, frames);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
  return "";
}

// Plays the stream movie on a made-up clock, the "device" taking sound 10 ms at a time at
// (1 + skew) times the real rate: how many frames the timeline is ahead of the frame whose
// sound is heard, after early_seconds and near the end.
std::pair<double, double> lead_in_frames(const std::string& path, double seconds, double skew, double early_seconds) {
  double early = 0;
  bool seen = false;
  const double late = play_with_device_clock(path, seconds - 0.5, skew, [&](Player& p, double heard) {
    if (!seen && heard >= early_seconds) {
      early = double(p.frame()) - heard * kFps;
      seen = true;
    }
  });
  return {early, late};
}

}  // namespace

int main() {
  constexpr double kSeconds = 60;
  std::vector<std::vector<uint8_t>> blocks;
  const std::string path = "/tmp/vantorel-sound-bench.swf";
  if (std::string error = write_stream_movie(kSeconds, path, blocks); !error.empty()) {
    std::printf("sound_bench: %s\n", error.c_str());
    return 0;
  }

  // Decoding alone: the stream's MP3 frames through the decoder, nothing else.
  double decode_cpu = 0;
  {
    auto d = audio::make_decoder({audio::Codec::Mp3, 44100, 2, true});
    std::vector<int16_t> out(4096 * 2);
    const double t0 = cpu_seconds();
    for (const auto& b : blocks) {
      d->push(Bytes(b).subspan(4));
      while (d->pull(out.data(), 4096) > 0) {
      }
    }
    decode_cpu = cpu_seconds() - t0;
  }

  // The player: each frame's block to the mixer, the mix pulled a frame's worth at a time.
  double player_cpu = 0;
  long rss_after_5s = 0, rss_at_end = 0;
  {
    Player p;
    p.set_sound(SoundMode::Pulled);
    p.load(path);
    p.play();
    std::vector<int16_t> tick(kFramesPerTick * 2);
    const double t0 = cpu_seconds();
    for (size_t i = 0; i < blocks.size(); ++i) {
      p.step_frame();
      p.pull_sound(tick.data(), kFramesPerTick);
      if (i == size_t(kFps) * 5) rss_after_5s = rss_kib();
    }
    player_cpu = cpu_seconds() - t0;
    rss_at_end = rss_kib();
  }
  std::remove(path.c_str());
  std::printf("44.1 kHz stereo MP3 stream, %.0f s of sound:\n", kSeconds);
  std::printf("  decoding alone:               %7.1f ms CPU  (%.2f%% of one core)\n", decode_cpu * 1e3,
              100 * decode_cpu / kSeconds);
  std::printf("  player (timeline, decode, mix): %5.1f ms CPU  (%.2f%% of one core), %.2fx decoding alone\n",
              player_cpu * 1e3, 100 * player_cpu / kSeconds, player_cpu / decode_cpu);
  // Decoded as it plays: what the process holds does not grow with the sound played.
  std::printf("  resident memory after 5 s: %ld KiB, after %.0f s: %ld KiB (%+ld KiB)\n", rss_after_5s,
              kSeconds, rss_at_end, rss_at_end - rss_after_5s);

  // Three minutes of stream against a sound device whose clock runs true, fast or slow: the
  // timeline's lead over the sound heard stays what it was after ten seconds.
  constexpr double kLong = 180;
  const std::string long_path = "/tmp/vantorel-sound-bench-long.swf";
  if (std::string error = write_stream_movie(kLong, long_path, blocks); !error.empty()) {
    std::printf("sound_bench: %s\n", error.c_str());
    return 0;
  }
  std::printf("%.0f s MP3 stream at %d fps, timeline frames ahead of the sound heard:\n", kLong, kFps);
  std::printf("  device clock   after 10 s   at the end   drift\n");
  for (double skew : {0.0, 0.01, -0.01}) {
    auto [early, late] = lead_in_frames(long_path, kLong, skew, 10);
    std::printf("  %+5.1f%%        %8.2f     %8.2f    %+6.2f frames\n", skew * 100, early, late, late - early);
  }
  std::remove(long_path.c_str());
  return 0;
}
