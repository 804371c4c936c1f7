// The saver on Linux/X11: Qt's windows, Xlib's window operations, an INI file for settings.

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/qt/handler_guard.h"
#include "platform/qt/qt_common_dialogs.h"
#include "platform/qt/qt_process.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_user32.h"
#include "platform/qt/x11.h"
#include "startup/SubMain.h"

namespace {

// The display Qt will connect to: its -display argument, else DISPLAY.
const char* DisplayArgument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-display") == 0) return argv[i + 1];
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel::platform::qt;
  // Everything here is X11 (the window search, the embedding, the cursor): Qt is not to pick
  // another platform on its own, as it would under a Wayland session.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  // Without a display Qt aborts with a page of advice; a saver says so in one line.
  if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
    const char* name = DisplayArgument(argc, argv);
    if (!DisplayAnswers(name)) {
      const std::string shown = DisplayName(name);
      std::fprintf(stderr, "vantorel: cannot open display \"%s\"%s\n", shown.c_str(),
                   shown.empty() ? " (DISPLAY is not set)" : "");
      return 1;
    }
  }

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
  // A /P without a usable window id is a usage error: nothing has been loaded.
  std::string usage;
  const bool started = RunHandler("start-up", [&] {
    try {
      sub.Main();
    } catch (const vantorel::startup::ConversionError& e) {
      usage = e.what();
    }
  });
  if (!usage.empty()) {
    std::fprintf(stderr, "vantorel: /P: %s\n", usage.c_str());
    return 2;
  }
  if (!toolkit.AnyWindow()) return started ? 0 : 1;
  QApplication::exec();
  return 0;
}
