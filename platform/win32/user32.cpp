/*
 * Passes window and cursor calls to the system and converts text to and from the ANSI code page.
 * Handles, rectangles and flags are converted on the way. No state is kept between calls.
 */
#include "platform/win32/user32.h"

#include "platform/win32/convert.h"
#include "platform/win32/win32.h"

namespace vantorel::platform::win32 {

WindowHandle Win32User32::FindWindowA(const std::string* lpClassName, const std::string* lpWindowName) {
  // A null pointer stays null, which matches any class or title; an empty string is passed on as a
  // string.
  return FromHwnd(::FindWindowA(lpClassName ? lpClassName->c_str() : nullptr,
                                lpWindowName ? lpWindowName->c_str() : nullptr));
}

// The result is the system's display counter, not a success flag.
int32_t Win32User32::ShowCursor(int32_t bShow) { return ::ShowCursor(bShow != 0 ? TRUE : FALSE); }

int32_t Win32User32::GetClientRect(WindowHandle hWnd, Rect& lpRect) {
  RECT r{};
  const BOOL ok = ::GetClientRect(ToHwnd(hWnd), &r);
  // r starts zeroed, so lpRect gets defined values even when the call fails.
  lpRect = Rect{r.left, r.top, r.right, r.bottom};
  return ok ? 1 : 0;
}

int32_t Win32User32::GetWindowLongA(WindowHandle hWnd, int32_t nIndex) {
  return ::GetWindowLongA(ToHwnd(hWnd), nIndex);
}

int32_t Win32User32::SetWindowLongA(WindowHandle hWnd, int32_t nIndex, int32_t dwNewLong) {
#ifdef _WIN64
  // On 64-bit Windows the parent (owner) handle is pointer-sized and only the Ptr form sets it.
  if (nIndex == -8) {
    // ToHwnd makes a full handle of the 32-bit number. The previous handle is cut to 32 bits on
    // return, which is enough because Windows handles have only 32 significant bits.
    return static_cast<int32_t>(::SetWindowLongPtrA(ToHwnd(hWnd), GWLP_HWNDPARENT,
                                                    reinterpret_cast<LONG_PTR>(ToHwnd(dwNewLong))));
  }
#endif
  return ::SetWindowLongA(ToHwnd(hWnd), nIndex, dwNewLong);
}

WindowHandle Win32User32::SetParent(WindowHandle hWndChild, WindowHandle hWndNewParent) {
  return FromHwnd(::SetParent(ToHwnd(hWndChild), ToHwnd(hWndNewParent)));
}

int32_t Win32User32::SetWindowPos(WindowHandle hWnd, WindowHandle hWndInsertAfter, int32_t X, int32_t Y, int32_t cx,
                                  int32_t cy, int32_t uFlags) {
  return ::SetWindowPos(ToHwnd(hWnd), ToHwnd(hWndInsertAfter), X, Y, cx, cy, static_cast<UINT>(uFlags)) ? 1 : 0;
}

std::string Win32CodePage::ToAnsi(const Text& text) const { return ToCodePage(text, CP_ACP); }

Text Win32CodePage::FromAnsi(const std::string& bytes) const { return FromCodePage(bytes, CP_ACP); }

}  // namespace vantorel::platform::win32
