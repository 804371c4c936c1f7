// The frame clock: frames fall due at the movie's rate, a late host catches up a few frames at
// most, and the next due time is never in the past (a host would busy-loop on it).

#include <gtest/gtest.h>

#include "player/stage/frame_clock.h"
#include "player/stage/quality_governor.h"

namespace vantorel::player::stage {
namespace {

using namespace std::chrono_literals;
using TP = FrameClock::Clock::time_point;

TEST(FrameClock, RunsAtTheMovieRateAndNeverFast) {
  FrameClock clock(25.0);  // 40 ms
  TP t0{};
  EXPECT_EQ(clock.due_frames(t0), 1);  // the first frame shows at once
  EXPECT_EQ(clock.next_due(), t0 + 40ms);
  // Polling early runs nothing and keeps the same due time.
  EXPECT_EQ(clock.due_frames(t0 + 1ms), 0);
  EXPECT_EQ(clock.due_frames(t0 + 39ms), 0);
  EXPECT_EQ(clock.next_due(), t0 + 40ms);
  EXPECT_EQ(clock.due_frames(t0 + 40ms), 1);
  EXPECT_EQ(clock.next_due(), t0 + 80ms);
  // A host waking a little late keeps the original cadence (no drift).
  EXPECT_EQ(clock.due_frames(t0 + 85ms), 1);
  EXPECT_EQ(clock.next_due(), t0 + 120ms);
  // Over a long run driven exactly at the due times, frames equal elapsed periods.
  int frames = 0;
  TP now = clock.next_due();
  for (int i = 0; i < 1000; ++i) {
    frames += clock.due_frames(now);
    now = clock.next_due();
  }
  EXPECT_EQ(frames, 1000);
}

TEST(FrameClock, CatchesUpBoundedThenRebases) {
  FrameClock clock(10.0);  // 100 ms
  TP t0{};
  clock.due_frames(t0);
  // 250 ms late: two frames were missed and are run.
  EXPECT_EQ(clock.due_frames(t0 + 350ms), 3);
  EXPECT_EQ(clock.next_due(), t0 + 400ms);
  // Ten seconds asleep: only kMaxCatchUp frames, then counting restarts from now.
  TP late = t0 + 10s;
  EXPECT_EQ(clock.due_frames(late), FrameClock::kMaxCatchUp);
  EXPECT_EQ(clock.next_due(), late + 100ms);
}

TEST(FrameClock, NextDueIsAlwaysAfterNowAndWithinAPeriod) {
  FrameClock clock(30.0);
  TP t0 = TP{} + 1h;
  clock.due_frames(t0);
  const TP times[] = {t0 + 5ms, t0 + 3s, t0 - 2s /* clock went back */, t0 - 2s + 1ms,
                      t0 + 100h};
  for (TP now : times) {
    clock.due_frames(now);
    EXPECT_GT(clock.next_due(), now);
    EXPECT_LE(clock.next_due(), now + clock.period());
  }
}

TEST(FrameClock, UnusableRatesFallBackToTwelve) {
  for (double fps : {0.0, -5.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(FrameClock(fps).period()),
              83ms)
        << fps;
  }
  EXPECT_EQ(FrameClock(0.5).period(), 2s);  // slow movies are fine
}

TEST(QualityGovernor, StepsDownWhenSlowAndUpWithAmpleHeadroom) {
  const auto period = 40ms;
  QualityGovernor g(true);
  // One or two slow frames are a hiccup, not a trend.
  g.record(50ms, period);
  g.record(50ms, period);
  g.record(10ms, period);
  g.record(50ms, period);
  EXPECT_TRUE(g.high());
  for (int i = 0; i < QualityGovernor::kSlowFrames; ++i) g.record(50ms, period);
  EXPECT_FALSE(g.high());
  // Frames that would fit High only just (half the period) do not step back up: hysteresis.
  for (int i = 0; i < 100; ++i) g.record(20ms, period);
  EXPECT_FALSE(g.high());
  for (int i = 0; i < QualityGovernor::kFastFrames - 1; ++i) g.record(5ms, period);
  EXPECT_FALSE(g.high());
  g.record(5ms, period);
  EXPECT_TRUE(g.high());

  QualityGovernor low_start(false);
  EXPECT_FALSE(low_start.high());
}

}  // namespace
}  // namespace vantorel::player::stage
