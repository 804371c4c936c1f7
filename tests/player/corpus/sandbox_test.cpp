// A case that crashes, hangs or allocates without end fails alone; the runner carries on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <vector>

#include "tools/corpus/sandbox.h"

#if defined(__SANITIZE_ADDRESS__)
#define SANDBOX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANDBOX_TEST_ASAN 1
#endif
#endif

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
  // Only the hang waits out the clock; the others have time to spare on a busy machine (a
  // sanitizer's report of the crash takes a while to symbolize).
  Budget budget;
  budget.memory_mib = 512;
  Budget short_clock = budget;
  short_clock.wall_seconds = 1;
  CaseResult crashed = run_sandboxed([]() -> CaseResult { std::raise(SIGSEGV); return {}; }, budget);
  EXPECT_EQ(crashed.outcome, Outcome::Fail);
  EXPECT_NE(crashed.reason.find("crashed"), std::string::npos) << crashed.reason;

  CaseResult hung = run_sandboxed(
      []() -> CaseResult {
        for (;;) pause();
      },
      short_clock);
  EXPECT_EQ(hung.outcome, Outcome::Fail);
  EXPECT_NE(hung.reason.find("timed out"), std::string::npos) << hung.reason;

  CaseResult thrown = run_sandboxed(
      []() -> CaseResult { throw std::runtime_error("boom"); }, budget);
  EXPECT_EQ(thrown.outcome, Outcome::Fail);
  EXPECT_NE(thrown.reason.find("boom"), std::string::npos);

  CaseResult greedy = run_sandboxed(
      []() -> CaseResult {
        std::vector<std::vector<char>> hog;
        for (;;) hog.emplace_back(64 << 20, 'x');
      },
      budget);
  EXPECT_EQ(greedy.outcome, Outcome::Fail);
  EXPECT_NE(greedy.reason.find("memory"), std::string::npos) << greedy.reason;
}

#ifdef SANDBOX_TEST_ASAN
[[gnu::noinline]] void lose_memory() {
  char* p = new char[4096];
  asm volatile("" : : "r"(p) : "memory");
}

// The child leaves through _exit, past the sanitizer's own leak check at exit: the sandbox
// makes that check itself, so a leak in a case fails it.
TEST(Sandbox, ALeakFailsTheCaseUnderTheSanitizer) {
  CaseResult leaky = run_sandboxed(
      []() -> CaseResult {
        lose_memory();
        return {Outcome::Pass, ""};
      },
      {});
  EXPECT_EQ(leaky.outcome, Outcome::Fail);
  EXPECT_NE(leaky.reason.find("leaked"), std::string::npos) << leaky.reason;
}
#endif

}  // namespace
}  // namespace vantorel::corpus
