#pragma once
// An in-memory platform for behavioural tests. Every call the core makes is recorded in order;
// the store can be preloaded and any recorded operation can be made to fail.

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"

namespace vantorel::platform::fake {

// Thrown by Process::End so that nothing after it runs; a test catches it.
struct ProgramEnded {};

// UTF-8 of the saver's 16-bit texts (a surrogate pair is one character; a lone half is U+FFFD),
// and back.
std::string Utf8(const Text& text);
Text FromUtf8(const std::string& bytes);

// The top-level windows of every fake process in one test, so that one instance can find another.
struct Desktop {
  struct Entry {
    WindowHandle handle;
    std::string caption;  // as the narrow code page has it
  };
  std::vector<Entry> windows;
  WindowHandle next_handle = 0x1000;
};

class FakePlatform;

class FakePlayer : public PlayerControl {
 public:
  FakePlayer(FakePlatform& owner, std::string name, const ControlDesign& design);

  void SetMovie(const Text& path) override;
  Text GetMovie() const override;
  void Play() override;
  void SetBackgroundColor(int32_t colour) override;
  int32_t GetBackgroundColor() const override;
  void SetQuality2(const Text& quality) override;
  Text GetQuality2() const override;
  void SetLeft(WinTwips v) override;
  void SetTop(WinTwips v) override;
  void SetWidth(WinTwips v) override;
  void SetHeight(WinTwips v) override;
  void Move(WinTwips left, WinTwips top, WinTwips width, WinTwips height) override;

  Text movie;
  int32_t background = 0;
  Text quality;
  WinTwips left, top, width, height;
  bool playing = false;

 private:
  FakePlatform& owner_;
  std::string name_;  // "frmScreen.Flash"
};

// The state of a control other than the player.
struct FakeControl {
  ControlDesign design;
  Text caption;
  int32_t value = 0;      // a check box's state
  bool selected = false;  // an option button's state
  Text tag;
};

class FakeWindow : public Window {
 public:
  FakeWindow(FakePlatform& owner, const FormDesign& design, FormEvents& events, WindowHandle handle);

  void SetCaption(const Text& caption) override;
  Text Caption() const override { return caption; }
  void Show() override;
  void Unload() override;
  WinTwips ScaleWidth() const override { return client_width; }
  WinTwips ScaleHeight() const override { return client_height; }
  WindowHandle hWnd() const override { return handle; }
  PlayerControl& Player(const std::string& name) override;
  Text ControlCaption(const std::string& name, int index = -1) const override;
  int32_t CheckBoxValue(const std::string& name) const override;
  void SetCheckBoxValue(const std::string& name, int32_t value) override;
  bool OptionValue(const std::string& name, int index) const override;
  void SetOptionValue(const std::string& name, int index, bool value) override;
  Text Tag(const std::string& name) const override;
  void SetTag(const std::string& name, const Text& tag) override;

  // The control of that name and index; throws PlatformError when the design has none.
  FakeControl& Control(const std::string& name, int index = -1);
  const FakeControl& Control(const std::string& name, int index = -1) const;

  // What a user does.
  void Type(int16_t key_ascii);  // a character key, seen first by a key-preview window
  void ResizeTo(WinTwips width, WinTwips height);
  void Close() { Unload(); }  // the close button
  // A click on a push button, a check box (toggles it) or an option button (selects it).
  void UserClick(const std::string& name, int index = -1);

  FormDesign design;
  Text caption;
  bool shown = false;   // visible on the screen
  bool active = false;  // took the focus when it was shown
  bool closed = false;
  // What the Win32-named calls set: the style bits, the parent window (0: the desktop), the
  // owner stored at GWL_HWNDPARENT, and the place in the parent's client area in pixels.
  int32_t style;
  WindowHandle parent = 0;
  WindowHandle owner = 0;
  Rect place{};
  WinTwips client_width, client_height;
  WindowHandle handle;
  std::map<std::string, std::unique_ptr<FakePlayer>> players;
  std::vector<FakeControl> controls;  // the others, in design order

 private:
  std::string Id(const FakeControl& c) const;  // "frmConfig.Option1(3)"
  void Select(FakeControl& option);

  FakePlatform& owner_;
  FormEvents& events_;
};

// One file-open dialog as the test scripts it: what it returns and what it writes back.
struct FileDialogScript {
  int32_t result = 0;
  std::optional<Text> file;        // written into lpstrFile through the code page
  std::optional<Text> file_title;  // written into lpstrFileTitle
  std::optional<uint32_t> flags;   // left in Flags
  std::optional<uint32_t> filter_index;
};

// What a file-open dialog was given: the record and the blocks its members point to, as they
// were when it opened (whole blocks, the trailing zero byte included).
struct SeenOpenFileName {
  OPENFILENAMEA record;
  std::string filter, file, file_title;
  std::optional<std::string> initial_dir, title, default_ext;  // nullopt: a null member
};

struct ColorDialogScript {
  int32_t result = 0;
  std::optional<uint32_t> colour;                   // left in rgbResult
  std::optional<std::array<uint32_t, 16>> custom;   // written into the custom colours
};

struct SeenChooseColor {
  CHOOSECOLORA record;
  std::optional<std::array<uint32_t, 16>> custom;  // the table at lpCustColors; nullopt if it is not one
};

class FakePlatform : public Toolkit,
                     public Process,
                     public SettingsStore,
                     public User32,
                     public AnsiCodePage,
                     public CommonDialogs {
 public:
  explicit FakePlatform(Desktop* shared_desktop = nullptr);

  Platform& platform() { return platform_; }

  // Toolkit
  Window& CreateWindow(const FormDesign& design, FormEvents& events) override;
  // Process
  Text CommandLine() const override;
  bool PrevInstance() const override;
  [[noreturn]] void End() override;
  Text AppPath() const override;
  Text PathSeparator() const override;
  // SettingsStore
  std::optional<Text> Read(const Text& app, const Text& section, const Text& key) override;
  void Write(const Text& app, const Text& section, const Text& key, const Text& value) override;
  // User32
  WindowHandle FindWindowA(const std::string* lpClassName, const std::string* lpWindowName) override;
  int32_t ShowCursor(int32_t bShow) override;
  int32_t GetClientRect(WindowHandle hWnd, Rect& lpRect) override;
  int32_t GetWindowLongA(WindowHandle hWnd, int32_t nIndex) override;
  int32_t SetWindowLongA(WindowHandle hWnd, int32_t nIndex, int32_t dwNewLong) override;
  WindowHandle SetParent(WindowHandle hWndChild, WindowHandle hWndNewParent) override;
  int32_t SetWindowPos(WindowHandle hWnd, WindowHandle hWndInsertAfter, int32_t X, int32_t Y, int32_t cx,
                       int32_t cy, int32_t uFlags) override;
  // AnsiCodePage: Latin-1 in this double ("?" for what it cannot hold), or UTF-8 when asked.
  std::string ToAnsi(const Text& text) const override;
  Text FromAnsi(const std::string& bytes) const override;
  // CommonDialogs: each dialog plays the next script (none left: the user cancels).
  int32_t GetOpenFileNameA(OPENFILENAMEA& lpofn, Memory32& memory) override;
  int32_t ChooseColorA(CHOOSECOLORA& lpcc, Memory32& memory) override;
  uint32_t GetSysColor(int32_t nIndex) override;
  int32_t lstrlenA(const char* lpString) override;

  // Records one call; throws PlatformError when the test asked that operation to fail.
  void Record(const std::string& call);

  // The window of a form, or nullptr when it is not loaded.
  FakeWindow* FindForm(const std::string& form_name);
  // The loaded window of this process with that handle, or nullptr.
  FakeWindow* WindowOf(WindowHandle handle);
  Desktop& desktop() { return desktop_; }

  // Test set-up.
  Text command_line;
  bool prev_instance = false;
  Text app_path = T("C:\\Saver");
  Text separator = T("\\");
  std::map<std::tuple<Text, Text, Text>, Text> store;
  std::set<std::string> failing;  // a recorded call fails when it starts with one of these
  WinTwips screen_width{15360}, screen_height{11520};  // 1024 x 768 pixels at 15 twips a pixel
  // Windows of other programs by handle (a preview's host), with their client sizes in pixels.
  std::map<WindowHandle, Rect> foreign_windows;
  // The style a window of this program has when it is created (WS_CLIPSIBLINGS | WS_CLIPCHILDREN).
  int32_t initial_style = 0x06000000;
  bool utf8_code_page = false;
  std::deque<FileDialogScript> file_dialogs;
  std::deque<ColorDialogScript> color_dialogs;

  // What happened.
  std::vector<std::string> calls;
  int32_t cursor_count = 0;
  std::vector<std::unique_ptr<FakeWindow>> windows;
  bool ended = false;
  std::vector<SeenOpenFileName> open_file_names;
  std::vector<SeenChooseColor> choose_colors;

 private:
  std::unique_ptr<Desktop> own_desktop_;
  Desktop& desktop_;
  Platform platform_;
};

}  // namespace vantorel::platform::fake
