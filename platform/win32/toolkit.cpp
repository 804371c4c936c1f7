#include "platform/win32/toolkit.h"

#include <algorithm>

#include "platform/win32/form_window.h"

namespace vantorel::platform::win32 {

namespace {

// The system's message font (the dialogs' own), at the given dpi.
HFONT CreateDialogFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // SystemParametersInfoForDpi exists from Windows 10 1607 on; before, the metrics are the
  // system dpi's, scaled here.
  using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto for_dpi = reinterpret_cast<ForDpiFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
  bool got = for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  if (!got && SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    got = true;
    metrics.lfMessageFont.lfHeight = ScaleToDpi(metrics.lfMessageFont.lfHeight, DpiOf(nullptr), dpi);
  }
  if (got)
    if (HFONT font = CreateFontIndirectW(&metrics.lfMessageFont)) return font;
  return nullptr;
}

bool NavigationKey(WPARAM key) {
  return key == VK_TAB || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

}  // namespace

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  if (GetClassInfoExW(instance, name, &c)) return;
  c.lpfnWndProc = procedure;
  c.hInstance = instance;
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.hIcon = icon;
  c.lpszClassName = name;
  // No background brush: the windows paint their own.
  RegisterClassExW(&c);
}

UINT DpiOf(HWND hwnd) {
  // GetDpiForWindow exists from Windows 10 1607 on; looked up so that older systems still run.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi && hwnd) {
    const UINT dpi = get_dpi(hwnd);
    if (dpi > 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

Win32Toolkit::Win32Toolkit(HINSTANCE instance) : instance_(instance) {}

HFONT Win32Toolkit::DialogFont(UINT dpi) {
  if (dpi == 0) dpi = kDefaultDpi;
  auto [font, fresh] = fonts_.try_emplace(dpi, nullptr);
  if (fresh) font->second = CreateDialogFont(dpi);
  return font->second ? font->second : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

Win32Toolkit::~Win32Toolkit() {
  std::vector<std::unique_ptr<FormWindow>> windows = std::move(windows_);
  for (auto& window : windows) window->Detach();
  windows.clear();
  gone_.clear();
  for (const auto& [dpi, font] : fonts_)
    if (font) DeleteObject(font);
}

Window& Win32Toolkit::CreateWindow(const FormDesign& design, FormEvents& events) {
  windows_.push_back(std::make_unique<FormWindow>(design, events, *this));
  return *windows_.back();
}

void Win32Toolkit::Forget(FormWindow* window) {
  auto found = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
  if (found == windows_.end()) return;
  // Its own message is still being handled: it is deleted after that.
  gone_.push_back(std::move(*found));
  windows_.erase(found);
  if (windows_.empty()) PostQuitMessage(0);
}

FormWindow* Win32Toolkit::FormOf(HWND hwnd) const {
  for (const auto& w : windows_)
    if (w->Handle() && (w->Handle() == hwnd || IsChild(w->Handle(), hwnd))) return w.get();
  return nullptr;
}

bool Win32Toolkit::Preview(MSG& msg) {
  if (msg.message != WM_CHAR && !(msg.message == WM_KEYDOWN && NavigationKey(msg.wParam))) return false;
  FormWindow* form = FormOf(msg.hwnd);
  if (!form) return false;
  if (msg.message == WM_KEYDOWN) return IsDialogMessageW(form->Handle(), &msg) != FALSE;
  if (!form->KeyPreview()) return false;
  // The form sees each typed character before the control with the focus; it may change it or
  // swallow it (0).
  const int16_t code = form->PreviewKey(static_cast<int16_t>(msg.wParam));
  if (code == 0) return true;
  msg.wParam = static_cast<WPARAM>(static_cast<uint16_t>(code));
  // The handler may have closed the window.
  return !IsWindow(msg.hwnd);
}

int Win32Toolkit::Run() {
  MSG msg{};
  int status = 0;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      status = static_cast<int>(msg.wParam);
      break;
    }
    if (got == -1) {
      status = 1;
      break;
    }
    if (!Preview(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    gone_.clear();
  }
  gone_.clear();
  return status;
}

}  // namespace vantorel::platform::win32
