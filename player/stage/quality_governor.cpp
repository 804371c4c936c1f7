/*
 * Counts the current run of slow frames while high, or of fast ones while low, and switches when
 * the run is long enough.
 */
#include "player/stage/quality_governor.h"

namespace vantorel::player::stage {

void QualityGovernor::record(Duration render_time, Duration period) {
  if (high_) {
    slow_ = render_time > period ? slow_ + 1 : 0;
    if (slow_ >= kSlowFrames) {
      high_ = false;
      slow_ = 0;
      fast_ = 0;
    }
    return;
  }
  // With a 40 ms period, 13 ms extends the run (39 < 40) and 14 ms restarts it.
  fast_ = render_time * 3 < period ? fast_ + 1 : 0;
  if (fast_ >= kFastFrames) {
    high_ = true;
    slow_ = 0;
    fast_ = 0;
  }
}

}  // namespace vantorel::player::stage
