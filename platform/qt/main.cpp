// The saver on Linux/X11: Qt's windows, Xlib's window operations, an INI file for settings.

#include <QApplication>

#include "platform/qt/handler_guard.h"
#include "platform/qt/qt_common_dialogs.h"
#include "platform/qt/qt_process.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_user32.h"
#include "startup/SubMain.h"

int main(int argc, char** argv) {
  using namespace vantorel::platform::qt;
  QApplication app(argc, argv);
  // Windows leave through Unload; the toolkit ends the loop when the last one is gone.
  QApplication::setQuitOnLastWindowClosed(false);

  QtProcess process;
  QtSettingsStore store;
  Utf8CodePage ansi;
  QtUser32 user32(ansi);
  QtToolkit toolkit;
  QtCommonDialogs dialogs(ansi);
  vantorel::platform::Platform platform{toolkit, process, store, user32, ansi, dialogs};

  vantorel::startup::SubMain sub(platform);
  const bool started = RunHandler("start-up", [&] { sub.Main(); });
  if (!toolkit.AnyWindow()) return started ? 0 : 1;
  QApplication::exec();
  return 0;
}
