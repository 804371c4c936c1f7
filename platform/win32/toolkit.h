#pragma once
// The window toolkit over Win32 windows and the system's BUTTON and STATIC controls. The
// message loop ends when the program's last window is gone.

#include <map>
#include <memory>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/win32.h"

namespace vantorel::platform::win32 {

class FormWindow;

class Win32Toolkit final : public Toolkit {
 public:
  explicit Win32Toolkit(HINSTANCE instance);
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;
  // Destroys the windows still open without running their handlers.
  ~Win32Toolkit() override;

  Window& CreateWindow(const FormDesign& design, FormEvents& events) override;

  bool AnyWindow() const { return !windows_.empty(); }
  // Runs the message loop until the last window is gone; the exit status.
  int Run();

  // A window that is gone: deleted once its message is handled. The last one ends the loop.
  void Forget(FormWindow* window);

  HINSTANCE Instance() const { return instance_; }
  // The system's dialog font at a dpi, for every control; made once a dpi.
  HFONT DialogFont(UINT dpi);

 private:
  // The form that holds hwnd (itself or one of its controls), or null.
  FormWindow* FormOf(HWND hwnd) const;
  // Key preview and tab navigation; true when the message is consumed.
  bool Preview(MSG& msg);

  HINSTANCE instance_;
  std::map<UINT, HFONT> fonts_;
  std::vector<std::unique_ptr<FormWindow>> windows_;
  std::vector<std::unique_ptr<FormWindow>> gone_;
};

// Registers the class once per process; later calls find it and do nothing.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon);

// The window's dots per inch (its monitor's, where the system tells), 96 when unknown.
UINT DpiOf(HWND hwnd);

}  // namespace vantorel::platform::win32
