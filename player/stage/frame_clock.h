#pragma once
// When the movie's frames fall due. The host passes the time in; the clock never reads it, so
// tests drive it with made-up times.

#include <chrono>

namespace vantorel::player::stage {

class FrameClock {
 public:
  using Clock = std::chrono::steady_clock;
  // A late host gets at most this many frames in one call; beyond it the clock re-bases, so a
  // machine that was asleep does not race through the backlog.
  static constexpr int kMaxCatchUp = 3;

  // frames_per_second outside (0, 120] is taken as 12, the usual default of an authoring tool.
  explicit FrameClock(double frames_per_second = 12.0);

  // Starts over: the first call to due_frames() runs a frame at once.
  void restart() { started_ = false; }

  // How many frames to run now (0..kMaxCatchUp), and afterwards next_due() is after now.
  int due_frames(Clock::time_point now);
  Clock::time_point next_due() const { return next_due_; }
  Clock::duration period() const { return period_; }

 private:
  Clock::duration period_;
  Clock::time_point next_due_{};
  bool started_ = false;
};

}  // namespace vantorel::player::stage
