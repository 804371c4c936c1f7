#pragma once
// The system's file-open and colour dialogs as the saver asks them: every option a parameter,
// every result an in/out parameter, true when the user chose something.

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace vantorel::dialogs {

using platform::Text;

// The longest Filter the file-open dialog takes: its positions are 16-bit signed.
inline constexpr size_t kMaxFilterLength = 32766;
// The characters of the file and file-title buffers.
inline constexpr size_t kFileBufferLength = 260;

// The module's dialogs and the colour dialog's custom colours, kept for the life of the program.
class mCommonDialog {
 public:
  explicit mCommonDialog(platform::Platform& platform) : p_(platform) {}

  // Throws std::overflow_error for a Filter over kMaxFilterLength characters, then
  // std::invalid_argument for a FileName, then a FileTitle, over kFileBufferLength; either before
  // any dialog opens and with every parameter unchanged. A cancelled or failed dialog gives false
  // with FileName, FileTitle and Filter "", Flags 0 and FilterIndex -1.
  bool ShowOpenDialog(Text& FileName, Text& FileTitle, bool FileMustExist, bool MultiSelect, bool& ReadOnly,
                      bool HideReadOnly, Text& Filter, int32_t& FilterIndex, const Text& InitialDir,
                      const Text& DialogTitle, const Text& DefaultExt, int32_t OwnerWindow, int32_t& Flags);

  // A cancelled or failed dialog gives false and Color -1.
  bool ShowColorDialog(int32_t& Color, bool AnyColor, bool FullOpen, bool PreventFullOpen, int32_t OwnerWindow);

  // The colour dialog reads these and writes the user's changes back; filled from the system
  // colours 0 to 15 before the first colour dialog.
  std::array<uint32_t, 16> CustomColors{};
  bool CustomColorsLoaded() const { return custom_colors_loaded_; }

 private:
  void LoadCustomColors();

  platform::Platform& p_;
  bool custom_colors_loaded_ = false;
};

// A returned buffer up to its first NUL, measured in its 8-bit form by lstrlenA.
Text TrimAtNul(platform::Platform& platform, const Text& buffer);

// The index-th filter item (description, NUL, pattern) of a NUL-separated filter list, counted
// from 1. Past the last item the list's closing NUL reads as one item of a single NUL; beyond
// that, at 0 or below, and in a list without a NUL the result is "".
Text NthListItem(const Text& list, int32_t index);

}  // namespace vantorel::dialogs
