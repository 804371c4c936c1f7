/*
 * Checks how QtProcess reports the command line and the executable's folder, and how it ends the
 * program; each test first builds a QCoreApplication from made-up arguments through the fixture.
 */
#include "platform/qt/qt_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vantorel::platform::qt {
namespace {

namespace fs = std::filesystem;

// One application per test process (CTest runs each test on its own), built from these args.
class ProcessTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args) {
    args_ = std::move(args);
    // Pointers are taken only after the move, since a short string's characters may live inside
    // the string object itself.
    for (std::string& a : args_) argv_.push_back(a.data());
    argc_ = static_cast<int>(argv_.size());
    app_ = std::make_unique<QCoreApplication>(argc_, argv_.data());
  }
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  int argc_ = 0;
  // Declared last so it is destroyed first: QCoreApplication refers to argc_ and argv_ for as long
  // as it lives.
  std::unique_ptr<QCoreApplication> app_;
};

TEST_F(ProcessTest, CommandLineIsTheArgumentsJoinedBySingleBlanks) {
  Start({"/somewhere/vantorel", "/p", "1234", "two  blanks", "\xc3\xa9"});
  QtProcess process;
  // The program name is dropped, and an argument's own double blank survives unquoted.
  EXPECT_EQ(process.CommandLine(), u"/p 1234 two  blanks \u00e9");
}

TEST_F(ProcessTest, NoArgumentsIsAnEmptyCommandLine) {
  Start({"vantorel"});
  EXPECT_EQ(QtProcess().CommandLine(), T(""));
}

TEST_F(ProcessTest, AppPathIsTheExecutablesFolderWhateverArgvZeroSays) {
  Start({"/not/the/real/place"});
  QtProcess process;
  // The link names the running binary, independent of argv[0].
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const std::string folder = exe.parent_path().string();
  EXPECT_EQ(process.AppPath(), T(folder.c_str()));
  EXPECT_NE(process.AppPath().back(), u'/');
  EXPECT_EQ(process.PathSeparator(), T("/"));
}

TEST_F(ProcessTest, EndLeavesAtOnceWithStatusZeroAfterFlushing) {
  const fs::path file = fs::temp_directory_path() / ("vantorel-end-" + std::to_string(getpid()));
  // The block runs in a child process, so the parent learns what was flushed from the file; "^$"
  // demands an empty stderr.
  EXPECT_EXIT(
      {
        Start({"vantorel"});
        QtProcess process;
        std::FILE* out = std::fopen(file.c_str(), "w");
        std::fputs("written before End", out);  // still in the stream's buffer
        process.End();
      },
      ::testing::ExitedWithCode(0), "^$");
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "written before End");
  fs::remove(file);
}

}  // namespace
}  // namespace vantorel::platform::qt
