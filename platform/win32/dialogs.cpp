// The system's file-open and colour dialogs behind the saver's 32-bit records.

#include <algorithm>
#include <optional>

#include "platform/win32/convert.h"
#include "platform/win32/user32.h"
#include "platform/win32/win32.h"

namespace vantorel::platform::win32 {

// The record without the members Windows 2000 appended (OPENFILENAME_SIZE_VERSION_400), which
// every system since accepts.
constexpr DWORD kOpenFileNameSize = offsetof(::OPENFILENAMEA, lpTemplateName) + sizeof(::OPENFILENAMEA::lpTemplateName);

#ifndef _WIN64
// On 32-bit Windows the saver's records are the system's own, byte for byte.
static_assert(sizeof(platform::OPENFILENAMEA) == kOpenFileNameSize);
static_assert(kOpenFileNameSize == 76);
static_assert(sizeof(::CHOOSECOLORA) == 36 && sizeof(platform::CHOOSECOLORA) == sizeof(::CHOOSECOLORA));
static_assert(offsetof(::OPENFILENAMEA, lpstrFile) == offsetof(platform::OPENFILENAMEA, lpstrFile));
static_assert(offsetof(::OPENFILENAMEA, nFileExtension) == offsetof(platform::OPENFILENAMEA, nFileExtension));
static_assert(offsetof(::CHOOSECOLORA, lpCustColors) == offsetof(platform::CHOOSECOLORA, lpCustColors));
#endif

namespace {

// The flags that would make the system call code or read resources through the record.
constexpr uint32_t kOfnForeign = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE;
constexpr uint32_t kCcForeign = CC_ENABLEHOOK | CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE;

// A buffer the dialog writes into: the block at p, at most `declared` bytes of it. Null when p
// resolves to nothing.
struct Buffer {
  char* data = nullptr;
  DWORD size = 0;
};
Buffer Writable(Memory32& memory, Ptr32 p, uint32_t declared) {
  const std::span<char> block = memory.At(p);
  if (block.empty()) return {};
  return Buffer{block.data(), static_cast<DWORD>(std::min<size_t>(declared, block.size()))};
}

// A filter list ends with an empty item: two zero bytes in a row. One without that end inside
// its block would be read beyond it, and is left out.
const char* FilterList(Memory32& memory, Ptr32 p) {
  const std::span<char> block = memory.At(p);
  for (size_t i = 0; i + 1 < block.size(); ++i)
    if (block[i] == '\0' && block[i + 1] == '\0') return block.data();
  return nullptr;
}

const char* OrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

int32_t Win32CommonDialogs::GetOpenFileNameA(platform::OPENFILENAMEA& rec, Memory32& memory) {
  const Buffer file = Writable(memory, rec.lpstrFile, rec.nMaxFile);
  // The initial name must end inside the space the dialog may use.
  if (!file.data || file.size == 0 || std::find(file.data, file.data + file.size, '\0') == file.data + file.size)
    return 0;
  const Buffer title = Writable(memory, rec.lpstrFileTitle, rec.nMaxFileTitle);
  const Buffer custom = Writable(memory, rec.lpstrCustomFilter, rec.nMaxCustFilter);
  const std::optional<std::string> initial_dir = memory.String(rec.lpstrInitialDir);
  const std::optional<std::string> caption = memory.String(rec.lpstrTitle);
  const std::optional<std::string> default_ext = memory.String(rec.lpstrDefExt);

  ::OPENFILENAMEA ofn{};
  ofn.lStructSize = kOpenFileNameSize;
  ofn.hwndOwner = ToHwnd(rec.hwndOwner);
  ofn.lpstrFilter = FilterList(memory, rec.lpstrFilter);
  ofn.lpstrCustomFilter = custom.data;
  ofn.nMaxCustFilter = custom.size;
  ofn.nFilterIndex = rec.nFilterIndex;
  ofn.lpstrFile = file.data;
  ofn.nMaxFile = file.size;
  ofn.lpstrFileTitle = title.data;
  ofn.nMaxFileTitle = title.size;
  ofn.lpstrInitialDir = OrNull(initial_dir);
  ofn.lpstrTitle = OrNull(caption);
  ofn.Flags = rec.Flags & ~kOfnForeign;
  ofn.lpstrDefExt = OrNull(default_ext);
  ofn.lCustData = rec.lCustData;
  if (!::GetOpenFileNameA(&ofn)) return 0;
  rec.Flags = ofn.Flags | (rec.Flags & kOfnForeign);
  rec.nFilterIndex = ofn.nFilterIndex;
  rec.nFileOffset = ofn.nFileOffset;
  rec.nFileExtension = ofn.nFileExtension;
  return 1;
}

int32_t Win32CommonDialogs::ChooseColorA(platform::CHOOSECOLORA& rec, Memory32& memory) {
  // The dialog reads and writes 16 colours there; a smaller block makes it fail, as a null one does.
  const std::span<char> block = memory.At(rec.lpCustColors);
  COLORREF custom[16];
  if (block.size() < sizeof custom) return 0;
  std::memcpy(custom, block.data(), sizeof custom);

  ::CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = ToHwnd(rec.hwndOwner);
  cc.rgbResult = rec.rgbResult;
  cc.lpCustColors = custom;
  cc.Flags = rec.Flags & ~kCcForeign;
  cc.lCustData = rec.lCustData;
  const BOOL chosen = ::ChooseColorA(&cc);
  std::memcpy(block.data(), custom, sizeof custom);
  if (!chosen) return 0;
  rec.rgbResult = cc.rgbResult;
  return 1;
}

uint32_t Win32CommonDialogs::GetSysColor(int32_t nIndex) { return ::GetSysColor(nIndex); }

int32_t Win32CommonDialogs::lstrlenA(const char* lpString) { return ::lstrlenA(lpString); }

}  // namespace vantorel::platform::win32
