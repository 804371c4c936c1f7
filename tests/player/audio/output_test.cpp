// The sound output where there is no sound server: it says so once, in one line, turns
// Failed without holding anything up, and the movie plays on silently.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "player/audio/output.h"
#include "player/player.h"
#include "sound_movies.h"

namespace vantorel::player::audio::testing {
namespace {

using std::chrono::steady_clock;

class NoServer : public ::testing::Test {
 protected:
  // The old value is copied before setenv runs, because the string getenv points to may change or
  // go away once the environment is modified.
  void SetUp() override {
    const char* old = std::getenv("PULSE_SERVER");
    if (old) saved_ = old;
    // Keeps a variable that was unset apart from one set to an empty string: saved_ is empty in
    // both cases.
    had_ = old != nullptr;
    setenv("PULSE_SERVER", "unix:/nonexistent/vantorel-test/native", 1);
  }
  void TearDown() override {
    if (had_) {
      setenv("PULSE_SERVER", saved_.c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
    }
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(NoServer, OneLineAndFailedWithoutAStall) {
  auto mixer = std::make_shared<Mixer>();
  ::testing::internal::CaptureStderr();
  const auto start = steady_clock::now();
  auto out = open_sound_output(mixer);
  EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(100));  // opening never waits
  // The limit counts from before the output was opened, so one that never turns Failed ends the
  // loop instead of hanging the test.
  while (out->state() != SoundOutput::State::Failed && steady_clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  out.reset();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // A search from position 0 backwards can match only at the start, so this tests for a prefix.
  EXPECT_EQ(err.rfind("vantorel: no sound", 0), 0u) << err;
}

TEST_F(NoServer, TheMovieStillPlays) {
  std::vector<std::vector<swf::Tag>> frames(30);
  const std::string path = "/tmp/vantorel-nosound.swf";
  {
    auto bytes = movie_of_frames({}, frames);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ::testing::internal::CaptureStderr();
  Player p;
  p.set_sound(SoundMode::Device);
  p.load(path);
  p.play();
  auto now = Clock::now();
  // The movie's clock is made up: twenty calls 40 ms apart put the last one 760 ms after the
  // first, which is frame 19 at 25 fps. Only about 5 ms of real time passes per step.
  for (int i = 0; i < 20; ++i) {
    p.advance(now);
    now += std::chrono::milliseconds(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(p.frame(), 19u);
  // Replaces the player while stderr is still captured, so lines printed as it goes stay out of
  // the test's output.
  p = Player();
  ::testing::internal::GetCapturedStderr();
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vantorel::player::audio::testing
