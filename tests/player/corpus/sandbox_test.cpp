// A case that crashes, hangs or allocates without end fails alone; the runner carries on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <vector>

#include "tools/corpus/sandbox.h"

namespace vantorel::corpus {
namespace {

TEST(Sandbox, PassesTheChildsResultBack) {
  CaseResult r = run_sandboxed(
      [] {
        CaseResult c{Outcome::Skip, "nothing to check"};
        c.has_actions = true;
        return c;
      },
      {});
  EXPECT_EQ(r.outcome, Outcome::Skip);
  EXPECT_EQ(r.reason, "nothing to check");
  EXPECT_TRUE(r.has_actions);
  EXPECT_FALSE(r.has_images);
}

TEST(Sandbox, CrashHangAndExhaustionFailTheCase) {
  Budget budget;
  budget.wall_seconds = 1;
  budget.memory_mib = 512;
  CaseResult crashed = run_sandboxed([]() -> CaseResult { std::raise(SIGSEGV); return {}; }, budget);
  EXPECT_EQ(crashed.outcome, Outcome::Fail);
  EXPECT_NE(crashed.reason.find("crashed"), std::string::npos) << crashed.reason;

  CaseResult hung = run_sandboxed(
      []() -> CaseResult {
        for (;;) pause();
      },
      budget);
  EXPECT_EQ(hung.outcome, Outcome::Fail);
  EXPECT_NE(hung.reason.find("timed out"), std::string::npos) << hung.reason;

  CaseResult thrown = run_sandboxed(
      []() -> CaseResult { throw std::runtime_error("boom"); }, budget);
  EXPECT_EQ(thrown.outcome, Outcome::Fail);
  EXPECT_NE(thrown.reason.find("boom"), std::string::npos);

  if (!sandbox_limits_memory()) return;
  CaseResult greedy = run_sandboxed(
      []() -> CaseResult {
        std::vector<std::vector<char>> hog;
        for (;;) hog.emplace_back(64 << 20, 'x');
      },
      budget);
  EXPECT_EQ(greedy.outcome, Outcome::Fail);
}

}  // namespace
}  // namespace vantorel::corpus
