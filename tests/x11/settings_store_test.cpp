#include "platform/qt/qt_settings_store.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "platform/qt/convert.h"
#include "platform/qt/ini_text.h"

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
    fs::create_directories(File().parent_path());
  }
  fs::path File() const {
    return home_ / "Vantorel" / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".conf");
  }
  std::string FileText() const {
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void PutFile(const std::string& bytes) const { std::ofstream(File(), std::ios::binary) << bytes; }
  std::optional<Text> Read(const char* section, const char* key) { return store_.Read(app_, T(section), T(key)); }

  fs::path home_;
  Text app_;
  QtSettingsStore store_;
};

TEST_F(StoreTest, TheFileIsNamedAfterTheApplicationInTheConfigFolder) {
  EXPECT_EQ(QtSettingsStore::FilePath(T("Vantorel")), (home_ / "Vantorel" / "Vantorel.conf").string());
}

TEST_F(StoreTest, AbsentKeysReadAsNothing) {
  EXPECT_EQ(Read("Option", "BackColor"), std::nullopt) << "no file yet";
  store_.Write(app_, T("Option"), T("BackColor"), T("255"));
  EXPECT_EQ(Read("Option", "Quality"), std::nullopt);
  EXPECT_EQ(Read("File", "BackColor"), std::nullopt) << "sections are apart";
  EXPECT_EQ(Read("option", "BackColor"), std::nullopt) << "names are compared exactly";
}

TEST_F(StoreTest, WritesLandInTheIniFileBySection) {
  store_.Write(app_, T("Option"), T("BackColor"), T("255"));
  store_.Write(app_, T("File"), T("Anim"), T("/home/u/plane.swf"));
  store_.Write(app_, T("Option"), T("BackColor"), T("-1"));
  store_.Write(app_, T("Option"), T("Quality"), T("Best"));
  EXPECT_EQ(FileText(), "[Option]\nBackColor=-1\nQuality=Best\n\n[File]\nAnim=/home/u/plane.swf\n");
}

// What a user types after "=" is the value; what the program writes reads back the same.
TEST_F(StoreTest, ValuesReadBackExactly) {
  const struct {
    Text value;
    const char* line;  // as it stands in the file; nullptr: written in the escaped form
  } cases[] = {
      {T(""), "Anim="},
      {T("/home/u/my movie.swf"), "Anim=/home/u/my movie.swf"},
      {T("  padded  "), "Anim=  padded  "},
      {T("/a,b.swf"), "Anim=/a,b.swf"},
      {T("a, b,c"), "Anim=a, b,c"},
      {T("x;y=z.swf"), "Anim=x;y=z.swf"},
      {T("; not a comment"), "Anim=; not a comment"},
      {T("C:\\movies\\a.swf"), "Anim=C:\\movies\\a.swf"},
      {T("\\\\server\\share\\x.swf"), "Anim=\\\\server\\share\\x.swf"},
      {T("it's \"the\" one.swf"), "Anim=it's \"the\" one.swf"},
      {T("\"My Movie.swf\""), "Anim=\"My Movie.swf\""},
      {T("\""), "Anim=\""},
      {T("@Variant(x)"), "Anim=@Variant(x)"},
      {T("[File]"), "Anim=[File]"},
      {T("tab\there"), "Anim=tab\there"},
      {u"/home/\u00e9l\u00e8ve/\u6f22\u5b57 \U0001F600.swf", "Anim=/home/\xc3\xa9l\xc3\xa8ve/\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80.swf"},
      // Texts that cannot stand on a line as they are.
      {T("two\nlines"), nullptr},
      {T("ends in CR\r"), nullptr},
      {Text(u"nul\0inside", 10), nullptr},
      {T("\"/a,b.swf\""), nullptr},  // would read as the earlier builds' quoted /a,b.swf
      {T("\" lead\""), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(IniText::EncodeValue(ToUtf8(c.value))));
    store_.Write(app_, T("File"), T("Anim"), c.value);
    EXPECT_EQ(Read("File", "Anim"), c.value);
    if (c.line) {
      EXPECT_EQ(FileText(), "[File]\n" + std::string(c.line) + "\n");
      // Typed by hand, the line reads the same.
      PutFile("[File]\n" + std::string(c.line) + "\n");
      EXPECT_EQ(Read("File", "Anim"), c.value);
    } else {
      const std::string text = FileText();
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    }
  }
}

// Any text at all, built from the characters that quoting, escaping and line breaks turn on,
// comes back from the file as it went in, and leaves the other lines alone.
TEST(IniTextTest, RandomTextsRoundTrip) {
  const std::string alphabet = std::string("\"\\,; =x1a@[]#\t\n\r\x01\x7f\xc3\xa9", 20) + std::string(1, '\0');
  std::mt19937 random(2024);
  for (int round = 0; round < 20000; ++round) {
    std::string value;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) value += alphabet[random() % alphabet.size()];
    // Now and then a value that is already a quoted one, to nest the quoting.
    if (random() % 4 == 0) value = "\"" + value + "\"";
    IniText text("; keep\n[Option]\nOther=1\n");
    ASSERT_TRUE(text.Set("Option", "Anim", value));
    const std::string bytes = text.Bytes();
    ASSERT_EQ(bytes.rfind("; keep\n[Option]\nOther=1\nAnim=", 0), 0u) << ::testing::PrintToString(bytes);
    ASSERT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 4) << ::testing::PrintToString(value);
    ASSERT_EQ(IniText(bytes).Get("Option", "Anim"), value) << ::testing::PrintToString(value);
    ASSERT_EQ(IniText(bytes).Get("Option", "Other"), "1");
  }
}

// Files that earlier builds wrote: values with commas, semicolons, equals signs or blanks at
// either end were quoted and escaped, and read back without the quotes.
TEST_F(StoreTest, ReadsTheQuotedValuesOfEarlierBuilds) {
  PutFile(
      "[File]\nAnim=\"/home/u/a,b.swf\"\n\n[Option]\nA=\" lead\"\nB=\"trail \"\nC=\"semi;colon\"\n"
      "D=\"eq=sign \\\"q\\\" back\\\\slash\"\nE=\"x\\x1\\x61,\"\nF=/home/u/my movie.swf\n"
      "G=\xc3\xa9t\xc3\xa9.swf\nH=\"no comma\"\nI=\"a,\\q\"\n");
  EXPECT_EQ(Read("File", "Anim"), T("/home/u/a,b.swf"));
  EXPECT_EQ(Read("Option", "A"), T(" lead"));
  EXPECT_EQ(Read("Option", "B"), T("trail "));
  EXPECT_EQ(Read("Option", "C"), T("semi;colon"));
  EXPECT_EQ(Read("Option", "D"), T("eq=sign \"q\" back\\slash"));
  EXPECT_EQ(Read("Option", "E"), T("x\x01" "a,"));
  EXPECT_EQ(Read("Option", "F"), T("/home/u/my movie.swf"));
  EXPECT_EQ(Read("Option", "G"), u"\u00e9t\u00e9.swf");
  // Not what a writer makes (no reason to quote, an unknown escape): taken as typed.
  EXPECT_EQ(Read("Option", "H"), T("\"no comma\""));
  EXPECT_EQ(Read("Option", "I"), T("\"a,\\q\""));
}

TEST_F(StoreTest, HandWrittenLayoutsRead) {
  PutFile(
      "\xEF\xBB\xBF; written by hand\r\n[Option]\r\n  Quality = Best\r\n# Quality=Low\r\nShowCursor=\r\n"
      "[File]\nAnim=/a.swf\nnot a setting\n[Option]\nBackColor=255\nBackColor=65280");
  EXPECT_EQ(Read("Option", "Quality"), T(" Best")) << "blanks around the key go, the value is as typed";
  EXPECT_EQ(Read("Option", "ShowCursor"), T("")) << "present but empty is not absent";
  EXPECT_EQ(Read("Option", "BackColor"), T("65280")) << "the last line of a key counts";
  EXPECT_EQ(Read("File", "Anim"), T("/a.swf"));
}

TEST_F(StoreTest, AWriteKeepsCommentsAndUnknownLines) {
  const std::string before =
      "; my settings\n[File]\n# the movie\nAnim=/old.swf\nExtra=kept, as it is\n\n"
      "[Option]\nQuality=Low\n; after quality\n\n[Other]\nKey=1\nnot a setting\n";
  PutFile(before);
  store_.Write(app_, T("File"), T("Anim"), T("/new.swf"));
  store_.Write(app_, T("Option"), T("BackColor"), T("255"));
  store_.Write(app_, T("New"), T("Key"), T("x"));
  EXPECT_EQ(FileText(),
            "; my settings\n[File]\n# the movie\nAnim=/new.swf\nExtra=kept, as it is\n\n"
            "[Option]\nQuality=Low\nBackColor=255\n; after quality\n\n[Other]\nKey=1\nnot a setting\n"
            "\n[New]\nKey=x\n");
  // A CRLF line keeps its ending; a last line without one gets one before anything follows.
  PutFile("[Option]\r\nQuality=Low\r\n[File]\nAnim=/a.swf");
  store_.Write(app_, T("Option"), T("Quality"), T("High"));
  store_.Write(app_, T("File"), T("Anim2"), T("/b.swf"));
  EXPECT_EQ(FileText(), "[Option]\r\nQuality=High\r\n[File]\nAnim=/a.swf\nAnim2=/b.swf\n");
}

TEST_F(StoreTest, AWriteReplacesTheFileAndKeepsItsMode) {
  store_.Write(app_, T("Option"), T("Quality"), T("Low"));
  ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat(File().c_str(), &before), 0);
  store_.Write(app_, T("Option"), T("Quality"), T("Best"));
  struct stat after {};
  ASSERT_EQ(::stat(File().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not replaced";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // Nothing is left beside it.
  for (const auto& entry : fs::directory_iterator(File().parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("." + File().filename().string()), std::string::npos)
        << entry.path();

  // A link to the file stays a link; its target gets the new text.
  const fs::path target = home_ / "elsewhere.conf";
  fs::rename(File(), target);
  fs::create_symlink(target, File());
  store_.Write(app_, T("Option"), T("Quality"), T("High"));
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(Read("Option", "Quality"), T("High"));
}

TEST_F(StoreTest, AWriteThatCannotLandThrows) {
  // A file where the application's folder should be: nothing can be created below it.
  std::ofstream(home_ / "Vantorel" / "blocked") << "x";
  EXPECT_THROW(store_.Write(T("blocked/inner"), T("Option"), T("BackColor"), T("1")), PlatformError);
  for (const char* name : {"", " Option", "Op]tion", "a=b", "[x", "; x", "two\nlines"}) {
    EXPECT_THROW(store_.Write(app_, T(name), T("Key"), T("1")), PlatformError) << name;
    EXPECT_THROW(store_.Write(app_, T("Option"), T(name), T("1")), PlatformError) << name;
  }
  EXPECT_FALSE(fs::exists(File())) << "a refused name writes nothing";
}

// A FIFO (or a device) where the file should be is not opened: reading it would block until
// some other program wrote to it. It reads as an empty store, and a write leaves it alone.
TEST_F(StoreTest, AStoreThatIsNotARegularFileIsNotOpened) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [&] { return Read("Option", "Quality"); });
  if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the blocked reader go before failing.
    ::close(::open(File().c_str(), O_WRONLY | O_NONBLOCK));
    FAIL() << "reading the store blocks on a FIFO";
  }
  EXPECT_EQ(read.get(), std::nullopt);
  EXPECT_THROW(store_.Write(app_, T("Option"), T("Quality"), T("Best")), PlatformError);
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  fs::remove(File());
  fs::create_symlink("/dev/null", File());
  EXPECT_EQ(Read("Option", "Quality"), std::nullopt);
  EXPECT_THROW(store_.Write(app_, T("Option"), T("Quality"), T("Best")), PlatformError);
}

// Processes writing at the same time (two dialogs closed together) lose none of each other's keys.
TEST_F(StoreTest, WritersInSeveralProcessesKeepEachOthersKeys) {
  constexpr int kWriters = 4, kWrites = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      QtSettingsStore store;
      try {
        for (int n = 1; n <= kWrites; ++n)
          store.Write(app_, T("Option"), T(("Key" + std::to_string(w)).c_str()), T(std::to_string(n).c_str()));
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(Read("Option", ("Key" + std::to_string(w)).c_str()), T(std::to_string(kWrites).c_str())) << FileText();
}

// Killed at any moment while it writes, the program leaves the old or the new settings.
TEST_F(StoreTest, AKillDuringWritesLeavesTheOldOrTheNewFile) {
  const std::string comment = "; kept through every write\n";
  PutFile(comment + "[Option]\nQuality=0\n");
  // Long values, so that a write takes long enough to be interrupted in the middle.
  auto value = [](int n) { return std::to_string(n) + std::string(20000, 'a' + n % 26); };
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      QtSettingsStore store;
      for (int n = 1;; ++n) store.Write(app_, T("Option"), T("Quality"), T(value(n).c_str()));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string text = FileText();
    ASSERT_EQ(text.rfind(comment, 0), 0u) << "round " << round;
    const auto stored = Read("Option", "Quality");
    ASSERT_TRUE(stored.has_value()) << "round " << round;
    const std::string utf8 = ToUtf8(*stored);
    const int n = std::atoi(utf8.c_str());
    EXPECT_TRUE(utf8 == "0" || utf8 == value(n)) << "round " << round << ": a torn value";
    EXPECT_EQ(text, comment + "[Option]\nQuality=" + utf8 + "\n") << "round " << round;
  }
}

}  // namespace
}  // namespace vantorel::platform::qt
