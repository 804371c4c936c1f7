// The saver on Windows: Win32 windows and controls, the registry for settings, the system's
// dialogs.

#include "platform/handler_guard.h"
#include "platform/win32/player_window.h"
#include "platform/win32/process.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/toolkit.h"
#include "platform/win32/user32.h"
#include "startup/SubMain.h"

#include <commctrl.h>
#include <objbase.h>

namespace {

// /P (any case): the thumbnail inside the system's screen-saver settings, which stays silent.
bool IsPreview(const char* command_line) {
  if (!command_line) return false;
  while (*command_line == ' ' || *command_line == '\t') ++command_line;
  return command_line[0] == '/' && (command_line[1] == 'p' || command_line[1] == 'P');
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  using namespace vantorel::platform::win32;
  PlayerWindow::SetSoundAllowed(!IsPreview(command_line));
  // The file-open dialog wants a single-threaded apartment on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  Win32Process process;
  RegistryStore store;
  Win32CodePage ansi;
  Win32User32 user32;
  Win32CommonDialogs dialogs;
  Win32Toolkit toolkit(instance);
  vantorel::platform::Platform platform{toolkit, process, store, user32, ansi, dialogs};

  vantorel::startup::SubMain sub(platform);
  const bool started = vantorel::platform::RunHandler("start-up", [&] { sub.Main(); });
  if (!toolkit.AnyWindow()) return started ? 0 : 1;
  return toolkit.Run();
}
