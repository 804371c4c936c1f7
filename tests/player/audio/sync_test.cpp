// A timeline with a stream keeps step with the sound: when the sound's clock runs faster or
// slower than the frame clock, frames run sooner or wait, so the picture never drifts away
// from the sound over a three-minute stream.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "player/player.h"
#include "sound_movies.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::audio::testing {
namespace {

using swfwriter::make_tag;

constexpr int kStreamFrames = 3 * 60 * kFps;
constexpr int kRate = 5512;

std::string stream_movie() {
  std::vector<std::vector<swf::Tag>> frames(kStreamFrames);
  const swf::SoundType type{swf::SoundFormat::PcmLittle, 0, false, false};
  frames[0].push_back(make_tag(swf::SoundStreamHead{1, type, type, kRate / kFps, std::nullopt}));
  for (int f = 0; f < kStreamFrames; ++f) {
    const size_t n = size_t((f + 1) * kRate / kFps - f * kRate / kFps);
    frames[f].push_back(make_tag(swf::SoundStreamBlock{std::vector<uint8_t>(n, f % 2 ? 200 : 56)}));
  }
  auto bytes = movie_of_frames({}, frames);
  char path[] = "/tmp/vantorel-stream-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Runs the movie to near its end on a made-up clock; the "device" takes sound 10 ms at a
// time at (1 + skew) times the real rate. Returns the timeline's frame minus the frame whose
// sound is being played.
double run_with_skew(const std::string& path, double skew) {
  return play_with_device_clock(path, (kStreamFrames - 10) / double(kFps), skew);
}

TEST(StreamSync, TheTimelineKeepsStepWithTheSound) {
  const std::string path = stream_movie();
  for (double skew : {0.0, 0.03, -0.03}) {
    const double lead = run_with_skew(path, skew);
    // Never behind the sound, and ahead of it by the two frames fed ahead at most: without
    // the step a 3% skew would be 135 frames off by the end.
    EXPECT_GE(lead, -1.0) << "skew " << skew;
    EXPECT_LE(lead, 2.5) << "skew " << skew;
  }
  std::remove(path.c_str());
}

// Without sound the frame clock alone drives the timeline (nothing waits for a stream).
TEST(StreamSync, SilentPlaysByTheFrameClock) {
  const std::string path = stream_movie();
  Player p;
  p.load(path);
  p.play();
  auto now = Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 1000; ++i) {
    p.advance(now);
    now += std::chrono::milliseconds(10);
  }
  EXPECT_NEAR(double(p.frame()), 10.0 * kFps, 2);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vantorel::player::audio::testing
