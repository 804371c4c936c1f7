/*
 * Carries texts between UTF-16 and 8-bit code pages. Both code page functions call Windows twice,
 * first for the length and then to fill a buffer of just that size; an empty text or a failed
 * measurement gives an empty result.
 */
#include "platform/win32/convert.h"

namespace vantorel::platform::win32 {

std::wstring ToWide(const Text& text) { return std::wstring(text.begin(), text.end()); }

Text FromWide(const wchar_t* text, size_t length) { return Text(text, text + length); }

std::string ToCodePage(const Text& text, UINT code_page) {
  if (text.empty()) return {};
  const std::wstring wide = ToWide(text);
  // The length is passed explicitly, so a NUL inside the text is converted too and no terminator
  // is counted.
  const int size =
      WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  return out;
}

Text FromCodePage(const std::string& bytes, UINT code_page) {
  if (bytes.empty()) return {};
  const int size = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), size);
  return FromWide(out);
}

}  // namespace vantorel::platform::win32
