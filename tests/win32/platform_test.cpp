// The Win32 realisation of the platform's services, on the system's own calls (run under
// Wine by run.sh): the registry store under the saver's settings logic, the window functions
// the start-up's preview and instance checks make, and the process services.

#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/convert.h"
#include "platform/win32/process.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/user32.h"
#include "settings/settings.h"

namespace vantorel::platform::win32 {
namespace {

// Each test's keys live under an application of its own, deleted after it.
class RegistryTest : public ::testing::Test {
 protected:
  // The process id keeps two runs of this program apart in the registry. Tests of one run share
  // the same name, so each relies on the TearDown before it to start with nothing stored.
  void SetUp() override { app_ = L"VantorelTests" + std::to_wstring(GetCurrentProcessId()); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + app_).c_str()); }
  Text App() const { return FromWide(app_); }
  // A value as someone editing the registry by hand might leave it.
  void Put(const wchar_t* section, const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    // Writes through the system call and not through the store, so type, length and terminating
    // zero are just what the test passes. A failed ASSERT here leaves Put alone; the test body
    // goes on.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (L"Software\\" + app_ + L"\\" + section).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
  }

  std::wstring app_;
  RegistryStore store_;
};

TEST_F(RegistryTest, WrittenTextsReadBackUnderTheirSectionAndKey) {
  // Characters from more than one code page, and a text far longer than a small fixed buffer. All
  // go to the same value in turn, and the fourth (12 characters) is shorter than the third (19),
  // so an old tail left behind would show.
  const Text texts[] = {T(""), T("High"), T("C:\\Movies\\plane.swf"), FromWide(L"Z:\\\x00c4\x00f6\\\x65e5\x672c.swf"),
                        Text(5000, u'x')};
  for (const Text& text : texts) {
    store_.Write(App(), T("File"), T("Anim"), text);
    EXPECT_EQ(store_.Read(App(), T("File"), T("Anim")), text) << ToUtf8(text).substr(0, 40);
  }
  // Each of these lookups differs from the written value in one part only, so a store that ignored
  // that part would return the last text instead of nothing.
  EXPECT_EQ(store_.Read(App(), T("Option"), T("Anim")), std::nullopt) << "another section";
  EXPECT_EQ(store_.Read(App(), T("File"), T("Other")), std::nullopt) << "another key";
  EXPECT_EQ(store_.Read(App() + T("X"), T("File"), T("Anim")), std::nullopt) << "another application";
}

TEST_F(RegistryTest, HandEditedValuesReadAsTheirTextOrAsAbsent) {
  // A number is not turned into the text "255"; a value of another type counts as absent.
  const DWORD number = 255;
  Put(L"Option", L"BackColor", REG_DWORD, &number, sizeof number);
  // The value is 8 bytes, four characters, so the reader has to stop at the stored size.
  const wchar_t bare[] = {L'B', L'e', L's', L't'};  // no terminating zero
  Put(L"Option", L"Quality", REG_SZ, bare, sizeof bare);
  // Four characters are stored, the 1 and three zeros; the text ends at the first zero and not at
  // the stored size.
  const wchar_t padded[] = L"1\0\0";
  Put(L"Option", L"ShowCursor", REG_SZ, padded, sizeof padded);
  Put(L"File", L"Anim", REG_BINARY, "\x01\x02\x03", 3);

  EXPECT_EQ(store_.Read(App(), T("Option"), T("BackColor")), std::nullopt);
  EXPECT_EQ(store_.Read(App(), T("Option"), T("Quality")), T("Best"));
  EXPECT_EQ(store_.Read(App(), T("Option"), T("ShowCursor")), T("1"));
  EXPECT_EQ(store_.Read(App(), T("File"), T("Anim")), std::nullopt);
}

// The saver's own settings logic over the real registry, in a section of its own.
TEST(SettingsOverTheRegistry, DefaultsUntilSavedThenTheSavedText) {
  RegistryStore store;
  const Text section = T("Tests") + FromWide(std::to_wstring(GetCurrentProcessId()));
  EXPECT_EQ(settings::GetSetting(store, section, settings::kQuality, settings::kDefaultQuality), T("High"));
  // The numeric default 0 comes back as the text "0", the same form a saved colour has.
  EXPECT_EQ(settings::GetSetting(store, section, settings::kBackColor, 0), T("0"));
  settings::SaveSetting(store, section, settings::kQuality, T("Low"));
  settings::SaveSetting(store, section, settings::kBackColor, T("16711680"));
  EXPECT_EQ(settings::GetSetting(store, section, settings::kQuality, settings::kDefaultQuality), T("Low"));
  EXPECT_EQ(settings::GetSetting(store, section, settings::kBackColor, 0), T("16711680"));
  // The checks above are all EXPECTs, which do not leave the test, so the section is removed even
  // after one fails.
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Vantorel\\" + ToWide(section)).c_str());
}

LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// From the second call on, registering the class fails because it exists already; the result is
// ignored and the first registration serves.
HWND MakeWindow(const wchar_t* caption, DWORD style, HWND parent, int width, int height) {
  WNDCLASSW c{};
  c.lpfnWndProc = Plain;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"VantorelTestWindow";
  RegisterClassW(&c);
  return CreateWindowExW(0, c.lpszClassName, caption, style, 10, 10, width, height, parent, nullptr, c.hInstance,
                         nullptr);
}

// What the start-up does with windows: finds the marker caption, and makes its window a child
// of a preview host filling its client area.
TEST(Win32User32, FindsCaptionsAndMakesAWindowAPreviewChild) {
  Win32User32 user32;
  const std::wstring caption = L"Ovrin" + std::to_wstring(GetCurrentProcessId());
  // Created without WS_VISIBLE, so the visibility check at the end proves that SetWindowPos showed
  // it. The host must be visible itself, as a child counts as visible only when its parents are.
  HWND marked = MakeWindow(caption.c_str(), WS_POPUP, nullptr, 50, 50);
  HWND host = MakeWindow(L"Host", WS_POPUP | WS_VISIBLE, nullptr, 320, 240);
  ASSERT_TRUE(marked && host);

  const std::string narrow = ToCodePage(FromWide(caption), CP_UTF8);
  EXPECT_EQ(user32.FindWindowA(nullptr, &narrow), FromHwnd(marked));
  // One letter longer than the real caption: the whole caption has to match, not just its start.
  const std::string nobody = narrow + "x";
  EXPECT_EQ(user32.FindWindowA(nullptr, &nobody), 0);

  Rect client{};
  EXPECT_NE(user32.GetClientRect(FromHwnd(host), client), 0);
  EXPECT_EQ(client.Right, 320);
  EXPECT_EQ(client.Bottom, 240);
  Rect none{};
  EXPECT_EQ(user32.GetClientRect(12345, none), 0) << "a handle that names no window";

  const WindowHandle self = FromHwnd(marked);
  const int32_t style = user32.GetWindowLongA(self, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // SetParent does not touch the style bits, so WS_CHILD is added separately.
  user32.SetWindowLongA(self, GWL_STYLE, style | WS_CHILD);
  EXPECT_EQ(user32.SetParent(self, FromHwnd(host)), FromHwnd(GetDesktopWindow()));
  user32.SetWindowPos(self, 0, 0, 0, client.Right, client.Bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_EQ(GetAncestor(marked, GA_PARENT), host);
  RECT placed{};
  GetWindowRect(marked, &placed);
  // GetWindowRect answers in screen coordinates. The frameless host stands at 10,10, so a child
  // that fills it is at 10,10-330,250 on the screen, which maps to 0,0-320,240.
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
  EXPECT_EQ(placed.right, 320);
  EXPECT_EQ(placed.bottom, 240);
  EXPECT_TRUE(IsWindowVisible(marked));

  DestroyWindow(host);
  EXPECT_FALSE(IsWindow(marked)) << "the child goes with its host";
}

// Started again with VANTOREL_CHILD set, this program checks that it sees its parent.
TEST(Win32Process, ASecondProcessOfTheSameProgramIsAPreviousInstance) {
  // With no buffer the call returns the size needed, zero included: 2 for "1", and 0 when the
  // variable is not set.
  if (GetEnvironmentVariableW(L"VANTOREL_CHILD", nullptr, 0) > 0) {
    EXPECT_TRUE(Win32Process().PrevInstance());
    return;
  }
  EXPECT_FALSE(Win32Process().PrevInstance()) << "another copy of this program runs";
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  // The filter also runs the folder test in the second process, so its exit status covers both.
  // This test returns early there, so no third process is started.
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=Win32Process.*";
  // Set before CreateProcessW because the new process gets a copy of this environment, and removed
  // afterwards so that a repeated run here does not take the child's branch.
  SetEnvironmentVariableW(L"VANTOREL_CHILD", L"1");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  SetEnvironmentVariableW(L"VANTOREL_CHILD", nullptr);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  // Starts as a failure, so an exit code that cannot be fetched does not pass for success.
  DWORD status = 1;
  GetExitCodeProcess(pi.hProcess, &status);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(status, 0u) << "the second process did not see the first";
}

TEST(Win32Process, TheProgramsFolderAndItsArguments) {
  Win32Process process;
  wchar_t self[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, size);
  // Cuts at the last backslash and drops it too: C:\t\a.exe gives C:\t.
  folder.resize(folder.find_last_of(L'\\'));
  EXPECT_EQ(process.AppPath(), FromWide(folder));
  EXPECT_EQ(process.PathSeparator(), T("\\"));
  // gtest leaves its own flags in the command line; the program's path is not there.
  const Text line = process.CommandLine();
  EXPECT_EQ(line.find(T(".exe")), Text::npos) << ToUtf8(line);
}

}  // namespace
}  // namespace vantorel::platform::win32
