// preview_host SAVER [SECONDS]
// Plays the part of the Screen Saver settings page: opens a window, starts "SAVER /P <its
// handle>", checks after a while that a child window captioned "Preview" fills its client
// area, then destroys its window and waits a second for the saver to end.
// Prints one line of findings; exit status 0 when all went as a host expects, else:
//   2 the saver did not end within a second of the window's end, 3 no preview child,
//   4 the saver ended while its host was still open, 5 the child does not fill the client area,
//   1 the test could not run.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/win32/pump.h"

namespace {

LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 1;
  const std::wstring saver = argv[1];
  const DWORD seconds = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 3;

  WNDCLASSW c{};
  c.lpfnWndProc = HostProcedure;
  c.hInstance = instance;
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = L"PreviewHost";
  RegisterClassW(&c);
  HWND host = CreateWindowExW(0, L"PreviewHost", L"Preview host", WS_POPUP | WS_VISIBLE, 40, 40, 320, 240, nullptr,
                              nullptr, instance, nullptr);
  if (!host) return 1;

  std::wstring line = L"\"" + saver + L"\" /P " + std::to_wstring(reinterpret_cast<intptr_t>(host));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(saver.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;

  if (!vantorel::testing::Pump(seconds * 1000, pi.hProcess)) {
    std::printf("the saver ended while its host was open\n");
    return 4;
  }
  HWND child = FindWindowExW(host, nullptr, nullptr, L"Preview");
  if (!child) {
    std::printf("no preview window in the host\n");
    TerminateProcess(pi.hProcess, 1);
    return 3;
  }
  RECT client{}, placed{};
  GetClientRect(host, &client);
  GetWindowRect(child, &placed);
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&placed), 2);
  const bool fills = placed.left == 0 && placed.top == 0 && placed.right == client.right && placed.bottom == client.bottom;
  std::printf("preview at %ld,%ld %ldx%ld in a %ldx%ld client area\n", placed.left, placed.top,
              placed.right - placed.left, placed.bottom - placed.top, client.right, client.bottom);

  DestroyWindow(host);
  const ULONGLONG destroyed = GetTickCount64();
  const DWORD waited = WaitForSingleObject(pi.hProcess, 1000);
  if (waited != WAIT_OBJECT_0) {
    std::printf("the saver still runs a second after its host went\n");
    TerminateProcess(pi.hProcess, 1);
    return 2;
  }
  DWORD status = 0;
  GetExitCodeProcess(pi.hProcess, &status);
  std::printf("the saver ended %llu ms after its host, status %lu\n",
              static_cast<unsigned long long>(GetTickCount64() - destroyed), status);
  std::fflush(stdout);
  return fills ? 0 : 5;
}
