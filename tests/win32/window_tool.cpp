// window_tool cover|minimise TITLE MILLISECONDS
// window_tool dpi TITLE DPI
// Hides the top-level window captioned TITLE for a while, as a user would, then gives it back:
//   cover     lays a top-most window of its own over the whole of it, then closes that;
//   minimise  minimises it, then restores it.
// Or tells it that its monitor's dpi went from 96 to DPI (WM_DPICHANGED, no suggested
// rectangle) and checks that each of its child windows has grown by that scale, in place and
// size, within a few pixels of rounding; prints the children that did not.
// Exit status 0 when done, 3 when no such window shows, 5 when a child did not scale, 1 when
// the test could not run.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/win32/pump.h"

namespace {

using vantorel::testing::Pump;

LRESULT CALLBACK CoverProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

struct Child {
  HWND hwnd;
  RECT box;  // in the parent's client area
};

std::vector<Child> Children(HWND parent) {
  std::vector<Child> children;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    children.push_back(Child{c, r});
  }
  return children;
}

int DpiChange(HWND target, UINT dpi) {
  const std::vector<Child> before = Children(target);
  SendMessageW(target, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
  const std::vector<Child> after = Children(target);
  if (before.empty() || before.size() != after.size()) return 1;
  const double scale = dpi / 96.0;
  int wrong = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    const RECT& b = before[i].box;
    const RECT& a = after[i].box;
    const LONG want[4] = {b.left, b.top, b.right, b.bottom};
    const LONG got[4] = {a.left, a.top, a.right, a.bottom};
    for (int k = 0; k < 4; ++k) {
      if (std::abs(got[k] - want[k] * scale) > 3) {
        wchar_t cls[64] = L"";
        GetClassNameW(after[i].hwnd, cls, 64);
        std::printf("%ls %d: %ld,%ld-%ld,%ld became %ld,%ld-%ld,%ld\n", cls, static_cast<int>(i), b.left, b.top,
                    b.right, b.bottom, a.left, a.top, a.right, a.bottom);
        ++wrong;
        break;
      }
    }
  }
  std::fflush(stdout);
  return wrong ? 5 : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 4) return 1;
  const std::wstring action = argv[1];
  HWND target = FindWindowW(nullptr, argv[2]);
  const auto ms = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  if (!target || !IsWindowVisible(target)) return 3;

  if (action == L"dpi") return DpiChange(target, ms);
  if (action == L"minimise") {
    ShowWindow(target, SW_MINIMIZE);
    Pump(ms);
    ShowWindow(target, SW_RESTORE);
    Pump(200);
    return 0;
  }
  if (action != L"cover") return 1;
  RECT r{};
  GetWindowRect(target, &r);
  WNDCLASSW c{};
  c.lpfnWndProc = CoverProcedure;
  c.hInstance = instance;
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  c.lpszClassName = L"Cover";
  RegisterClassW(&c);
  HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"Cover", L"Cover", WS_POPUP | WS_VISIBLE, r.left,
                               r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
  if (!cover) return 1;
  Pump(ms);
  DestroyWindow(cover);
  Pump(200);
  return 0;
}
