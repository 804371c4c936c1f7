#pragma once
// The Win32-named window and cursor operations, the common dialogs and the narrow code page,
// as the system's own functions.

#include "platform/common_dialogs.h"
#include "platform/user32.h"

namespace vantorel::platform::win32 {

class Win32User32 final : public User32 {
 public:
  WindowHandle FindWindowA(const std::string* lpClassName, const std::string* lpWindowName) override;
  int32_t ShowCursor(int32_t bShow) override;
  int32_t GetClientRect(WindowHandle hWnd, Rect& lpRect) override;
  int32_t GetWindowLongA(WindowHandle hWnd, int32_t nIndex) override;
  int32_t SetWindowLongA(WindowHandle hWnd, int32_t nIndex, int32_t dwNewLong) override;
  WindowHandle SetParent(WindowHandle hWndChild, WindowHandle hWndNewParent) override;
  int32_t SetWindowPos(WindowHandle hWnd, WindowHandle hWndInsertAfter, int32_t X, int32_t Y, int32_t cx,
                       int32_t cy, int32_t uFlags) override;
};

// The system's dialogs. The records come in the 32-bit layout, whose pointers Memory32
// resolves; each call builds the system's own record from them, bounded by the blocks' sizes.
// Hook procedures and dialog templates are not passed on: a 32-bit number in a record is no
// code this program may call, nor a resource it has.
class Win32CommonDialogs final : public CommonDialogs {
 public:
  int32_t GetOpenFileNameA(platform::OPENFILENAMEA& lpofn, Memory32& memory) override;
  int32_t ChooseColorA(platform::CHOOSECOLORA& lpcc, Memory32& memory) override;
  uint32_t GetSysColor(int32_t nIndex) override;
  int32_t lstrlenA(const char* lpString) override;
};

// The process's ANSI code page (UTF-8, as the manifest asks, where the system honours that).
class Win32CodePage final : public AnsiCodePage {
 public:
  std::string ToAnsi(const Text& text) const override;
  Text FromAnsi(const std::string& bytes) const override;
};

}  // namespace vantorel::platform::win32
