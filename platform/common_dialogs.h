#pragma once
// The system's file-open and colour dialogs, called by their Win32 names with their records in
// the 32-bit layout, and the two small system services their wrappers use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/memory32.h"
#include "platform/types.h"

namespace vantorel::platform {

// OPENFILENAME without the members that later system versions append: 76 bytes.
struct OPENFILENAMEA {
  uint32_t lStructSize = 0;
  WindowHandle hwndOwner = 0;
  uint32_t hInstance = 0;
  Ptr32 lpstrFilter;        // description, NUL, pattern, NUL, ..., NUL
  Ptr32 lpstrCustomFilter;
  uint32_t nMaxCustFilter = 0;
  uint32_t nFilterIndex = 0;  // 1-based filter item
  Ptr32 lpstrFile;          // in: the initial name; out: the chosen path
  uint32_t nMaxFile = 0;    // bytes the dialog may write there, its zero included
  Ptr32 lpstrFileTitle;     // out: the chosen file's name without its folder
  uint32_t nMaxFileTitle = 0;
  Ptr32 lpstrInitialDir;
  Ptr32 lpstrTitle;
  uint32_t Flags = 0;
  uint16_t nFileOffset = 0;
  uint16_t nFileExtension = 0;
  Ptr32 lpstrDefExt;
  int32_t lCustData = 0;
  Ptr32 lpfnHook;
  Ptr32 lpTemplateName;
};
static_assert(sizeof(OPENFILENAMEA) == 76);
static_assert(offsetof(OPENFILENAMEA, lpstrFile) == 28);
static_assert(offsetof(OPENFILENAMEA, Flags) == 52);
static_assert(offsetof(OPENFILENAMEA, nFileExtension) == 58);
static_assert(offsetof(OPENFILENAMEA, lpTemplateName) == 72);

inline constexpr uint32_t OFN_READONLY = 0x1;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr uint32_t OFN_ENABLEHOOK = 0x20;
inline constexpr uint32_t OFN_ENABLETEMPLATE = 0x40;
inline constexpr uint32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr uint32_t OFN_EXPLORER = 0x80000;

// CHOOSECOLOR: 36 bytes.
struct CHOOSECOLORA {
  uint32_t lStructSize = 0;
  WindowHandle hwndOwner = 0;
  uint32_t hInstance = 0;
  uint32_t rgbResult = 0;  // 0x00BBGGRR: the initial colour in, the chosen one out
  Ptr32 lpCustColors;      // 16 colours of 4 bytes that the dialog reads and writes back
  uint32_t Flags = 0;
  int32_t lCustData = 0;
  Ptr32 lpfnHook;
  Ptr32 lpTemplateName;
};
static_assert(sizeof(CHOOSECOLORA) == 36);
static_assert(offsetof(CHOOSECOLORA, lpCustColors) == 16);
static_assert(offsetof(CHOOSECOLORA, lpTemplateName) == 32);

inline constexpr uint32_t CC_RGBINIT = 0x1;
inline constexpr uint32_t CC_FULLOPEN = 0x2;
inline constexpr uint32_t CC_PREVENTFULLOPEN = 0x4;
inline constexpr uint32_t CC_ENABLEHOOK = 0x10;
inline constexpr uint32_t CC_ENABLETEMPLATE = 0x20;
inline constexpr uint32_t CC_SOLIDCOLOR = 0x80;
inline constexpr uint32_t CC_ANYCOLOR = 0x100;

inline constexpr int32_t COLOR_SCROLLBAR = 0;
inline constexpr int32_t COLOR_BTNFACE = 15;

// What GetSysColor gives for the display elements 0 (COLOR_SCROLLBAR) to 15 (COLOR_BTNFACE) in
// Windows' default scheme, 0x00BBGGRR: a stand-in where the system has no such colours.
inline constexpr std::array<uint32_t, 16> kDefaultSysColors = {
    0xC8C8C8,  // COLOR_SCROLLBAR
    0x000000,  // COLOR_BACKGROUND
    0xD1B499,  // COLOR_ACTIVECAPTION
    0xDBCDBF,  // COLOR_INACTIVECAPTION
    0xF0F0F0,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x646464,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0x000000,  // COLOR_CAPTIONTEXT
    0xB4B4B4,  // COLOR_ACTIVEBORDER
    0xFCF7F4,  // COLOR_INACTIVEBORDER
    0xABABAB,  // COLOR_APPWORKSPACE
    0xD77800,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xF0F0F0,  // COLOR_BTNFACE
};

class CommonDialogs {
 public:
  virtual ~CommonDialogs() = default;
  // Shows the file-open dialog the record describes and returns when it closes: 1 when the user
  // chose a file, 0 when they cancelled or the dialog failed. The record's texts are 8-bit, in
  // the ANSI code page, in memory. On 1 the dialog has written the chosen path into lpstrFile and
  // the file's name into lpstrFileTitle (each ended by a zero byte, within nMaxFile and
  // nMaxFileTitle bytes) and updated Flags (OFN_READONLY: the read-only box was ticked),
  // nFilterIndex, nFileOffset and nFileExtension. It leaves the filter list as it was.
  virtual int32_t GetOpenFileNameA(OPENFILENAMEA& lpofn, Memory32& memory) = 0;
  // Shows the colour dialog, opening on rgbResult (CC_RGBINIT), and returns when it closes: 1 when
  // the user chose a colour, now in rgbResult, else 0. The dialog reads the 16 custom colours at
  // lpCustColors and writes the user's changes back there, whatever the result.
  virtual int32_t ChooseColorA(CHOOSECOLORA& lpcc, Memory32& memory) = 0;
  // The 0x00BBGGRR colour of a display element.
  virtual uint32_t GetSysColor(int32_t nIndex) = 0;
  // The number of bytes before the first zero byte; 0 for null.
  virtual int32_t lstrlenA(const char* lpString) = 0;
};

// A platform without the system dialogs: both report a dialog that failed to open, the system
// colours are the defaults above.
class NoCommonDialogs final : public CommonDialogs {
 public:
  int32_t GetOpenFileNameA(OPENFILENAMEA&, Memory32&) override { return 0; }
  int32_t ChooseColorA(CHOOSECOLORA&, Memory32&) override { return 0; }
  uint32_t GetSysColor(int32_t nIndex) override {
    return nIndex >= 0 && nIndex < 16 ? kDefaultSysColors[static_cast<size_t>(nIndex)] : 0;
  }
  int32_t lstrlenA(const char* lpString) override {
    return lpString ? static_cast<int32_t>(std::strlen(lpString)) : 0;
  }

  static NoCommonDialogs& Instance() {
    static NoCommonDialogs none;
    return none;
  }
};

}  // namespace vantorel::platform
