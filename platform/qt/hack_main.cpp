// vantorel-hack: the saver as one of xscreensaver's programs. The daemon (or its settings
// program's preview) hands it a window; the saver's own preview mode plays the stored movie in
// it, and hack_window.h adds what the daemon expects of its programs.

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/hack_args.h"
#include "platform/qt/hack_window.h"
#include "platform/qt/handler_guard.h"
#include "platform/qt/qt_process.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_user32.h"
#include "platform/qt/x11.h"
#include "startup/SubMain.h"

namespace {

using namespace vantorel::platform;

// The process as the core sees it, with the command line of the preview into that window.
class HackProcess final : public Process {
 public:
  HackProcess(Process& real, int32_t window) : real_(real), command_line_(T("/P ") + T(std::to_string(window).c_str())) {}
  Text CommandLine() const override { return command_line_; }
  bool PrevInstance() const override { return real_.PrevInstance(); }
  [[noreturn]] void End() override {
    real_.End();
    std::abort();  // End does not return
  }
  Text AppPath() const override { return real_.AppPath(); }
  Text PathSeparator() const override { return real_.PathSeparator(); }

 private:
  Process& real_;
  Text command_line_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel::platform::qt;
  CatchTermination();

  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* environment = std::getenv("XSCREENSAVER_WINDOW");
  const HackArguments parsed =
      ParseHackArguments(args, environment ? std::optional<std::string>(environment) : std::nullopt);
  switch (parsed.action) {
    case HackArguments::Action::Help:
      std::fputs(kHackUsage, stdout);
      return 0;
    case HackArguments::Action::Usage:
      std::fprintf(stderr, "vantorel-hack: %s\n%s", parsed.error.c_str(), kHackUsage);
      return 2;
    case HackArguments::Action::Run:
      break;
  }

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  // The daemon starts and ends its programs; a session manager that knew of one would start
  // it again at the next login, without the daemon's window.
  qunsetenv("SESSION_MANAGER");
  const char* display_name = parsed.display ? parsed.display->c_str() : nullptr;
  if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb") && !DisplayAnswers(display_name)) {
    const std::string shown = DisplayName(display_name);
    std::fprintf(stderr, "vantorel-hack: cannot open display \"%s\"%s\n", shown.c_str(),
                 shown.empty() ? " (DISPLAY is not set)" : "");
    return 1;
  }

  // Qt sees only the display: every other argument was ours.
  std::vector<char*> qt_args{argv[0]};
  std::string display_option = "-display", display_value = parsed.display.value_or("");
  if (parsed.display) {
    qt_args.push_back(display_option.data());
    qt_args.push_back(display_value.data());
  }
  int qt_argc = static_cast<int>(qt_args.size());
  qt_args.push_back(nullptr);
  QApplication app(qt_argc, qt_args.data());
  QApplication::setQuitOnLastWindowClosed(false);
  QuitOnTermination();

  const auto host = static_cast<XWindowId>(static_cast<uint32_t>(parsed.window));
  if (!WindowSize(QtDisplay(), host)) {
    std::fprintf(stderr, "vantorel-hack: there is no window 0x%lx on the display\n", host);
    return 1;
  }

  QtProcess real_process;
  HackProcess process(real_process, parsed.window);
  QtSettingsStore store;
  Utf8CodePage ansi;
  QtUser32 user32(ansi);
  QtToolkit toolkit;
  Platform platform{toolkit, process, store, user32, ansi};

  vantorel::startup::SubMain sub(platform);
  const bool started = RunHandler("start-up", [&] { sub.Main(); });
  if (!toolkit.AnyWindow()) return started ? 0 : 1;
  ActAsHack(QWidget::find(static_cast<WId>(static_cast<uint32_t>(sub.frmScreen.hWnd()))), host);
  QApplication::exec();
  return 0;
}
