#include "platform/qt/qt_settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QStandardPaths>
#include <filesystem>
#include <fstream>

namespace vantorel::platform::qt {
namespace {

namespace fs = std::filesystem;

// The config folder is chosen once per process from XDG_CONFIG_HOME: the whole program gets
// one temporary folder, and each test its own application name in it.
fs::path ConfigHome() {
  static const fs::path home = [] {
    fs::path p = fs::temp_directory_path() / ("vantorel-config-" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    setenv("XDG_CONFIG_HOME", p.c_str(), 1);
    return p;
  }();
  return home;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = ConfigHome();
    app_ = T(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  fs::path File() const {
    return home_ / "Vantorel" / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".conf");
  }
  std::string FileText() const {
    std::ifstream in(File());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path home_;
  Text app_;
  QtSettingsStore store_;
};

TEST_F(StoreTest, AbsentKeysReadAsNothing) {
  EXPECT_EQ(store_.Read(app_, T("Option"), T("BackColor")), std::nullopt);
  store_.Write(app_, T("Option"), T("BackColor"), T("255"));
  EXPECT_EQ(store_.Read(app_, T("Option"), T("Quality")), std::nullopt);
  EXPECT_EQ(store_.Read(app_, T("File"), T("BackColor")), std::nullopt) << "sections are apart";
}

TEST_F(StoreTest, WritesLandInTheIniFileBySection) {
  store_.Write(app_, T("Option"), T("BackColor"), T("255"));
  store_.Write(app_, T("File"), T("Anim"), T("/home/u/plane.swf"));
  store_.Write(app_, T("Option"), T("BackColor"), T("-1"));
  const std::string ini = FileText();
  EXPECT_NE(ini.find("[Option]\nBackColor=-1\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[File]\nAnim=/home/u/plane.swf\n"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("255"), std::string::npos) << "the later write replaces the earlier";
}

TEST_F(StoreTest, TextsComeBackAsWritten) {
  const Text values[] = {
      T(""),  // present but empty is not absent
      T("  padded  "),
      T("a, b,c"),                  // commas would make a list of an unquoted INI value
      T("@Variant(x)"),             // QSettings' own markers are escaped
      T("C:\\movies\\a;b=c.swf"),   // INI separators and escapes
      u"/home/\u00e9l\u00e8ve/\u6f22\u5b57.swf",
  };
  for (const Text& value : values) {
    store_.Write(app_, T("File"), T("Anim"), value);
    EXPECT_EQ(store_.Read(app_, T("File"), T("Anim")), value);
  }
}

TEST_F(StoreTest, ReadsWhatAnotherWriterPutInTheFile) {
  fs::create_directories(File().parent_path());
  std::ofstream(File()) << "[Option]\nQuality=Best\nShowCursor=\n[File]\nAnim=/a/b.swf\n";
  EXPECT_EQ(store_.Read(app_, T("Option"), T("Quality")), T("Best"));
  EXPECT_EQ(store_.Read(app_, T("Option"), T("ShowCursor")), T(""));
  EXPECT_EQ(store_.Read(app_, T("File"), T("Anim")), T("/a/b.swf"));
}

TEST_F(StoreTest, AWriteThatCannotLandThrows) {
  // A file where the application's folder should be: nothing can be created below it.
  fs::create_directories(home_ / "Vantorel");
  std::ofstream(home_ / "Vantorel" / "blocked") << "x";
  const Text blocked_app = T("blocked/inner");
  EXPECT_THROW(store_.Write(blocked_app, T("Option"), T("BackColor"), T("1")), PlatformError);
}

}  // namespace
}  // namespace vantorel::platform::qt
