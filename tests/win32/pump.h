#pragma once
// The message loop of the Wine tests' helper programs.

#include <windows.h>

namespace vantorel::testing {

// Handles messages for `ms` milliseconds; false when `process` (when given) ended meanwhile.
inline bool Pump(DWORD ms, HANDLE process = nullptr) {
  const DWORD count = process ? 1 : 0;
  const ULONGLONG end = GetTickCount64() + ms;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    const DWORD r = MsgWaitForMultipleObjects(count, count ? &process : nullptr, FALSE,
                                              static_cast<DWORD>(end - now), QS_ALLINPUT);
    if (count && r == WAIT_OBJECT_0) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

}  // namespace vantorel::testing
