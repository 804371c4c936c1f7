#pragma once
// The border between the saver's values and Win32's: texts, handles and colours cross here only.

#include "platform/win32/win32.h"

#include <string>

#include "platform/types.h"

namespace vantorel::platform::win32 {

// The saver's texts are UTF-16, as Windows' wide texts are.
std::wstring ToWide(const Text& text);
Text FromWide(const wchar_t* text, size_t length);
inline Text FromWide(const std::wstring& text) { return FromWide(text.data(), text.size()); }

// Texts in an 8-bit code page (CP_ACP, CP_UTF8).
std::string ToCodePage(const Text& text, UINT code_page);
Text FromCodePage(const std::string& bytes, UINT code_page);

// The engine takes file paths as UTF-8 bytes.
inline std::string ToUtf8(const Text& text) { return ToCodePage(text, CP_UTF8); }
inline Text FromUtf8(const std::string& bytes) { return FromCodePage(bytes, CP_UTF8); }

// Window handles carry 32 significant bits on 64-bit Windows too: the saver's 32-bit value
// is sign-extended, as the system does between 32- and 64-bit processes.
inline HWND ToHwnd(WindowHandle h) { return reinterpret_cast<HWND>(static_cast<intptr_t>(h)); }
inline WindowHandle FromHwnd(HWND h) {
  return static_cast<WindowHandle>(static_cast<int32_t>(reinterpret_cast<intptr_t>(h)));
}

}  // namespace vantorel::platform::win32
