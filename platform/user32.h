#pragma once
// The Win32 window and cursor operations the saver calls by name. Other platforms provide
// the same behaviour their own way.

#include <string>

#include "platform/types.h"

namespace vantorel::platform {

// A rectangle in pixels.
struct Rect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline constexpr int32_t GWL_STYLE = -16;
inline constexpr int32_t GWL_HWNDPARENT = -8;
inline constexpr int32_t WS_CHILD = 0x40000000;
inline constexpr int32_t SWP_NOZORDER = 0x0004;
inline constexpr int32_t SWP_NOACTIVATE = 0x0010;
inline constexpr int32_t SWP_SHOWWINDOW = 0x0040;

class User32 {
 public:
  virtual ~User32() = default;
  // 8-bit texts in the system's narrow code page; a null pointer matches anything.
  // Returns a nonzero handle when some top-level window has that caption (and class).
  virtual WindowHandle FindWindowA(const std::string* lpClassName, const std::string* lpWindowName) = 0;
  // bShow: -1 raises the process's cursor display count, 0 lowers it; the cursor is visible
  // while the count is zero or more. Returns the new count.
  virtual int32_t ShowCursor(int32_t bShow) = 0;

  // Embedding a window in another process's window (the preview).
  virtual int32_t GetClientRect(WindowHandle hWnd, Rect& lpRect) = 0;
  virtual int32_t GetWindowLongA(WindowHandle hWnd, int32_t nIndex) = 0;
  virtual int32_t SetWindowLongA(WindowHandle hWnd, int32_t nIndex, int32_t dwNewLong) = 0;
  virtual WindowHandle SetParent(WindowHandle hWndChild, WindowHandle hWndNewParent) = 0;
  virtual int32_t SetWindowPos(WindowHandle hWnd, WindowHandle hWndInsertAfter, int32_t X, int32_t Y,
                               int32_t cx, int32_t cy, int32_t uFlags) = 0;
};

// Conversion between the saver's texts and the system's narrow (ANSI) code page.
class AnsiCodePage {
 public:
  virtual ~AnsiCodePage() = default;
  virtual std::string ToAnsi(const Text& text) const = 0;
  virtual Text FromAnsi(const std::string& bytes) const = 0;
};

}  // namespace vantorel::platform
