#pragma once
// The Auto qualities: start at one level and move between Low and High by the time frames
// take to draw, with hysteresis so the picture does not flicker between the two.

#include <chrono>

namespace vantorel::player::stage {

class QualityGovernor {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Frames in a row over the period before stepping down.
  static constexpr int kSlowFrames = 3;
  // Frames in a row with ample headroom before stepping up: Low draws in about half the time
  // of High, so "ample" is under a third of the period.
  static constexpr int kFastFrames = 24;

  explicit QualityGovernor(bool start_high = true) : high_(start_high) {}

  bool high() const { return high_; }

  // Reports how long the last frame took to draw against the frame period.
  void record(Duration render_time, Duration period);

 private:
  bool high_;
  int slow_ = 0;
  int fast_ = 0;
};

}  // namespace vantorel::player::stage
