#include "dialogs/mCommonDialog.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vantorel::dialogs {

using namespace platform;

namespace {

constexpr WindowHandle kNoOwner = -1;

// The caller's flags without a hook or template of their own, and the bits the booleans ask for.
// A false boolean clears nothing.
uint32_t OpenFileFlags(int32_t Flags, bool FileMustExist, bool MultiSelect, bool ReadOnly, bool HideReadOnly) {
  uint32_t f = static_cast<uint32_t>(Flags) & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
  if (FileMustExist) f |= OFN_FILEMUSTEXIST;
  if (MultiSelect) f |= OFN_ALLOWMULTISELECT;
  if (ReadOnly) f |= OFN_READONLY;
  if (HideReadOnly) f |= OFN_HIDEREADONLY;
  return f;
}

// "Macromedia SWF|*.swf" -> "Macromedia SWF", NUL, "*.swf", NUL, NUL. A ":" separates as "|" does.
Text FilterList(const Text& Filter) {
  Text list;
  list.reserve(Filter.size() + 2);
  for (char16_t c : Filter) list.push_back(c == u'|' || c == u':' ? u'\0' : c);
  list.append(2, u'\0');
  return list;
}

// The text filled up with NULs to the buffer's length.
Text FileBuffer(const Text& text) {
  Text buffer = text;
  buffer.resize(kFileBufferLength, u'\0');
  return buffer;
}

// The record's view of one text: its 8-bit form, with a zero byte of its own behind it.
struct AnsiBlock {
  std::string bytes;
  Ptr32 address;
};

AnsiBlock PutAnsi(Memory32& memory, const AnsiCodePage& ansi, const Text& text) {
  AnsiBlock block{ansi.ToAnsi(text), {}};
  block.address = memory.Put(block.bytes);
  return block;
}

// An optional text member: null when the text is empty.
Ptr32 PutOptional(Memory32& memory, const AnsiCodePage& ansi, const Text& text) {
  return text.empty() ? Ptr32{} : memory.Put(ansi.ToAnsi(text));
}

// What the dialog left in a block, as many bytes as were put there, NULs included.
Text ReadBack(const Memory32& memory, const AnsiCodePage& ansi, const AnsiBlock& block) {
  std::span<char> bytes = memory.At(block.address);
  return ansi.FromAnsi(std::string(bytes.data(), std::min(bytes.size(), block.bytes.size())));
}

}  // namespace

Text TrimAtNul(Platform& platform, const Text& buffer) {
  const std::string bytes = platform.ansi.ToAnsi(buffer);
  const int32_t length = platform.dialogs.lstrlenA(bytes.c_str());
  const size_t kept = std::clamp<int64_t>(length, 0, static_cast<int64_t>(bytes.size()));
  return platform.ansi.FromAnsi(bytes.substr(0, kept));
}

Text NthListItem(const Text& list, int32_t index) {
  // Counting down from an index below 1 never reaches 1: the scan would run off the list.
  if (list.empty() || index < 1) return {};
  size_t start = 0;
  for (;;) {
    const size_t first = start < list.size() ? list.find(u'\0', start) : Text::npos;
    if (first == Text::npos) return {};
    const size_t next = list.find(u'\0', first + 1);
    const size_t end = next == Text::npos ? list.size() : next;
    if (index == 1) return list.substr(start, end - start);
    --index;
    start = next == Text::npos ? list.size() : next + 1;
  }
}

bool mCommonDialog::ShowOpenDialog(Text& FileName, Text& FileTitle, bool FileMustExist, bool MultiSelect,
                                   bool& ReadOnly, bool HideReadOnly, Text& Filter, int32_t& FilterIndex,
                                   const Text& InitialDir, const Text& DialogTitle, const Text& DefaultExt,
                                   int32_t OwnerWindow, int32_t& Flags) {
  if (Filter.size() > kMaxFilterLength) throw std::overflow_error("Filter longer than 32766 characters");
  if (FileName.size() > kFileBufferLength) throw std::invalid_argument("FileName longer than 260 characters");
  if (FileTitle.size() > kFileBufferLength) throw std::invalid_argument("FileTitle longer than 260 characters");

  Memory32 memory;
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(OPENFILENAMEA);
  ofn.Flags = OpenFileFlags(Flags, FileMustExist, MultiSelect, ReadOnly, HideReadOnly);
  if (OwnerWindow != kNoOwner) ofn.hwndOwner = OwnerWindow;
  ofn.lpstrInitialDir = PutOptional(memory, p_.ansi, InitialDir);
  ofn.lpstrDefExt = PutOptional(memory, p_.ansi, DefaultExt);
  ofn.lpstrTitle = PutOptional(memory, p_.ansi, DialogTitle);
  const AnsiBlock filter = PutAnsi(memory, p_.ansi, FilterList(Filter));
  ofn.lpstrFilter = filter.address;
  ofn.nFilterIndex = static_cast<uint32_t>(FilterIndex);
  const AnsiBlock file = PutAnsi(memory, p_.ansi, FileBuffer(FileName));
  ofn.lpstrFile = file.address;
  ofn.nMaxFile = kFileBufferLength;
  const AnsiBlock file_title = PutAnsi(memory, p_.ansi, FileBuffer(FileTitle));
  ofn.lpstrFileTitle = file_title.address;
  ofn.nMaxFileTitle = kFileBufferLength;

  if (p_.dialogs.GetOpenFileNameA(ofn, memory) != 1) {
    FileName.clear();
    FileTitle.clear();
    Flags = 0;
    FilterIndex = -1;
    Filter.clear();
    return false;
  }
  FileName = TrimAtNul(p_, ReadBack(memory, p_.ansi, file));
  FileTitle = TrimAtNul(p_, ReadBack(memory, p_.ansi, file_title));
  Flags = static_cast<int32_t>(ofn.Flags);
  FilterIndex = static_cast<int32_t>(ofn.nFilterIndex);
  Filter = NthListItem(ReadBack(memory, p_.ansi, filter), FilterIndex);
  // A clear read-only bit leaves ReadOnly as the caller had it.
  if (ofn.Flags & OFN_READONLY) ReadOnly = true;
  return true;
}

bool mCommonDialog::ShowColorDialog(int32_t& Color, bool AnyColor, bool FullOpen, bool PreventFullOpen,
                                    int32_t OwnerWindow) {
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof(CHOOSECOLORA);
  if (OwnerWindow != kNoOwner) cc.hwndOwner = OwnerWindow;
  cc.rgbResult = static_cast<uint32_t>(Color);
  uint32_t flags = (AnyColor ? CC_ANYCOLOR : CC_SOLIDCOLOR) | CC_RGBINIT;
  if (FullOpen) flags |= CC_FULLOPEN;
  if (PreventFullOpen) flags |= CC_PREVENTFULLOPEN;
  cc.Flags = flags & ~(CC_ENABLEHOOK | CC_ENABLETEMPLATE);

  if (!custom_colors_loaded_) LoadCustomColors();
  Memory32 memory;
  cc.lpCustColors = memory.Lend(CustomColors.data(), sizeof(CustomColors));

  if (p_.dialogs.ChooseColorA(cc, memory) != 1) {
    Color = -1;
    return false;
  }
  Color = static_cast<int32_t>(cc.rgbResult);
  return true;
}

void mCommonDialog::LoadCustomColors() {
  for (int32_t index = COLOR_SCROLLBAR; index <= COLOR_BTNFACE; ++index)
    CustomColors[static_cast<size_t>(index)] = p_.dialogs.GetSysColor(index);
  custom_colors_loaded_ = true;
}

}  // namespace vantorel::dialogs
