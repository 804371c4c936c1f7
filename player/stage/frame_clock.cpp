#include "player/stage/frame_clock.h"

#include <cmath>

namespace vantorel::player::stage {

namespace {

FrameClock::Clock::duration period_of(double fps) {
  if (!(fps > 0.0) || fps > 120.0 || !std::isfinite(fps)) fps = 12.0;
  auto ns = static_cast<long long>(std::llround(1e9 / fps));
  return std::chrono::duration_cast<FrameClock::Clock::duration>(std::chrono::nanoseconds(ns));
}

}  // namespace

FrameClock::FrameClock(double frames_per_second) : period_(period_of(frames_per_second)) {}

int FrameClock::due_frames(Clock::time_point now) {
  if (!started_) {
    started_ = true;
    next_due_ = now + period_;
    return 1;
  }
  int frames = 0;
  while (next_due_ <= now && frames < kMaxCatchUp) {
    next_due_ += period_;
    ++frames;
  }
  // Still behind after catching up (or the clock jumped): count from now instead.
  if (next_due_ <= now) next_due_ = now + period_;
  // A clock that went backwards (a host passing an older time) must not leave the next frame
  // far in the future either.
  if (next_due_ > now + period_) next_due_ = now + period_;
  return frames;
}

}  // namespace vantorel::player::stage
