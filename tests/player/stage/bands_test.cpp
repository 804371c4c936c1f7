// Frames drawn in bands on several threads: the pool that runs them, and the picture, which
// must be the same bit for bit as one thread's.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/base/worker_pool.h"
#include "player/player.h"
#include "tests/support/checks.h"

namespace vantorel::player {
namespace {

TEST(WorkerPool, RunsEveryPartOnceJobAfterJobAndPassesOnAFailure) {
  for (int threads : {1, 2, 5}) {
    base::WorkerPool pool(threads);
    for (int parts : {1, 2, 3, 7, 64}) {
      std::vector<std::atomic<int>> ran(static_cast<size_t>(parts));
      for (int job = 0; job < 20; ++job) pool.run(parts, [&](int i) { ran[size_t(i)]++; });
      for (int i = 0; i < parts; ++i) EXPECT_EQ(ran[size_t(i)], 20) << threads << " threads, part " << i;
    }
    // A part that throws: the others still end, the caller sees the failure, and the pool
    // takes the next job.
    std::atomic<int> ended{0};
    EXPECT_THROW(pool.run(8,
                          [&](int i) {
                            if (i == 3) throw std::runtime_error("part 3");
                            ended++;
                          }),
                 std::runtime_error);
    EXPECT_EQ(ended, 7);
    std::atomic<int> again{0};
    pool.run(4, [&](int) { again++; });
    EXPECT_EQ(again, 4);
  }
}

// Every corpus movie, played for a few frames and drawn after each (the later frames only
// where they changed) on one thread and on four: the pictures must not differ in one bit.
// Low and High both, since each draws its edges its own way. Both players run on the same
// fixed clock; a movie whose scripts still went differently in the two (a script ended by the
// time budget at another point) is not compared.
TEST(Bands, EveryCorpusMovieDrawsTheSameOnOneThreadAndOnFour) {
  namespace fs = std::filesystem;
  const fs::path root = test_support::corpus_root() / "ruffle";
  VANTOREL_REQUIRE_CORPUS(root);
  std::vector<fs::path> movies;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename() == "test.swf") movies.push_back(entry.path());
  std::sort(movies.begin(), movies.end());
  ASSERT_GT(movies.size(), 100u);

  constexpr int kFrames = 8;
  size_t compared = 0;
  std::vector<std::string> differ;
  for (size_t n = 0; n < movies.size(); ++n) {
    const std::string quality = n % 2 ? "Low" : "High";
    Player one, four;
    one.set_threads(1);
    four.set_threads(4);
    for (Player* p : {&one, &four}) {
      p->set_fixed_clock(981173106000.0, 345);
      p->set_quality(quality);
      p->load(movies[n].string());
      p->play();
    }
    if (!one.notice().empty()) continue;
    Frame a, b;
    for (int f = 0; f < kFrames; ++f) {
      one.step_frame();
      four.step_frame();
      one.render(a, 640, 480);
      four.render(b, 640, 480);
      if (one.take_trace() != four.take_trace() || one.take_script_notes() != four.take_script_notes()) break;
      ++compared;
      if (a.pixels != b.pixels) {
        differ.push_back(fs::relative(movies[n].parent_path(), root).string() + " (" + quality +
                         ", frame " + std::to_string(f + 1) + ")");
        break;
      }
    }
  }
  EXPECT_GT(compared, 1000u);
  EXPECT_TRUE(differ.empty()) << differ.size() << " movies drew differently on four threads, first "
                              << (differ.empty() ? "" : differ.front());
}

}  // namespace
}  // namespace vantorel::player
