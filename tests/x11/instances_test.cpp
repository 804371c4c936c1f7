/*
 * Checks how AnotherInstanceRuns decides, from a tree laid out like /proc, whether a second
 * process runs the caller's program. Each test fills a temporary root through Process, then asks
 * through Runs with the pid that plays the caller. The root is rebuilt before each test and
 * removed after it, so no entries carry over.
 */
#include "platform/qt/instances.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vantorel::platform::qt {
namespace {

namespace fs = std::filesystem;

// A fake /proc: numbered folders whose exe links point at program files.
class ProcFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vantorel-proc-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    // Linux appends " (deleted)" to an exe link's target once the file is gone; the third name
    // imitates that with a real file.
    for (const char* name : {"vantorel", "other", "vantorel (deleted)"}) std::ofstream(root_ / "bin" / name) << "x";
  }
  void TearDown() override { fs::remove_all(root_); }

  void Process(const std::string& pid, const char* program) {
    fs::create_directories(root_ / pid);
    fs::create_symlink(root_ / "bin" / program, root_ / pid / "exe");
  }
  bool Runs(pid_t self, uid_t uid = getuid()) { return AnotherInstanceRuns(root_.string(), self, uid); }

  fs::path root_;
};

TEST_F(ProcFixture, FindsAnotherProcessOfTheSameProgram) {
  Process("100", "vantorel");
  Process("200", "vantorel");
  Process("300", "other");
  EXPECT_TRUE(Runs(100));
}

TEST_F(ProcFixture, AProgramReplacedWhileItRunsIsStillTheSame) {
  Process("100", "vantorel");
  Process("200", "vantorel (deleted)");
  EXPECT_TRUE(Runs(100));
  EXPECT_TRUE(Runs(200)) << "and the replaced one sees the new one";
}

TEST_F(ProcFixture, IgnoresItselfOtherProgramsAndOtherEntries) {
  Process("100", "vantorel");
  Process("300", "other");
  fs::create_directories(root_ / "self");  // not a pid
  fs::create_symlink(root_ / "bin" / "vantorel", root_ / "self" / "exe");
  fs::create_directories(root_ / "400");   // a process whose exe cannot be read
  EXPECT_FALSE(Runs(100));
}

TEST_F(ProcFixture, OtherUsersDoNotCount) {
  Process("100", "vantorel");
  Process("200", "vantorel");
  // The folders belong to the user running the test, so asking for the next uid makes both entries
  // someone else's.
  EXPECT_FALSE(Runs(100, getuid() + 1));
}

TEST_F(ProcFixture, WithoutItsOwnEntryNothingIsKnown) {
  Process("200", "vantorel");
  // Pid 100 has no folder, so there is no program to compare 200 with.
  EXPECT_FALSE(Runs(100));
  EXPECT_FALSE(AnotherInstanceRuns((root_ / "missing").string(), 100, getuid()));
}

}  // namespace
}  // namespace vantorel::platform::qt
