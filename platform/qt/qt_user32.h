#pragma once
// The Win32-named window and cursor operations over Xlib and Qt.

#include <map>
#include <utility>

#include "platform/user32.h"

namespace vantorel::platform::qt {

class QtUser32 final : public User32 {
 public:
  explicit QtUser32(const AnsiCodePage& ansi) : ansi_(ansi) {}

  WindowHandle FindWindowA(const std::string* lpClassName, const std::string* lpWindowName) override;
  int32_t ShowCursor(int32_t bShow) override;

  // Embedding (the preview). This program's own windows go through Qt, so that Qt knows
  // where they are; other windows through Xlib. A handle that names no window gives 0.
  int32_t GetClientRect(WindowHandle hWnd, Rect& lpRect) override;
  int32_t GetWindowLongA(WindowHandle hWnd, int32_t nIndex) override;
  int32_t SetWindowLongA(WindowHandle hWnd, int32_t nIndex, int32_t dwNewLong) override;
  WindowHandle SetParent(WindowHandle hWndChild, WindowHandle hWndNewParent) override;
  int32_t SetWindowPos(WindowHandle hWnd, WindowHandle hWndInsertAfter, int32_t X, int32_t Y, int32_t cx,
                       int32_t cy, int32_t uFlags) override;

 private:
  const AnsiCodePage& ansi_;
  int32_t cursor_count_ = 0;
  // What SetWindowLongA stored, by window.
  std::map<std::pair<WindowHandle, int32_t>, int32_t> longs_;
};

// Texts in the narrow code page, which on Linux is UTF-8.
class Utf8CodePage final : public AnsiCodePage {
 public:
  std::string ToAnsi(const Text& text) const override;
  Text FromAnsi(const std::string& bytes) const override;
};

}  // namespace vantorel::platform::qt
