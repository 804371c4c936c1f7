#pragma once
// Helpers of the in-process window tests: waiting on the event loop, a second X connection
// that looks at the windows as another program would, and a form that records its events.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit.h"

struct _XDisplay;

namespace vantorel::platform::qt::testing {

// Runs the event loop until done() holds, for at most timeout_ms; returns done().
inline bool WaitFor(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// An empty 550x400 stage with a green background and one frame, in a file made once per process.
inline std::string SmallMovie() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / ("vantorel-small-" + std::to_string(getpid()) + ".swf")).string();
    const unsigned char bytes[] = {0x46, 0x57, 0x53, 0x06, 0x1e, 0x00, 0x00, 0x00, 0x78, 0x00,
                                   0x05, 0x5f, 0x00, 0x00, 0x0f, 0xa0, 0x00, 0x00, 0x0c, 0x01,
                                   0x00, 0x43, 0x02, 0x00, 0x80, 0x00, 0x40, 0x00, 0x00, 0x00};
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return p;
  }();
  return path;
}

// A form designed as the saver's window: borderless, maximised, one player control "Flash".
inline FormDesign SaverDesign(const char* caption) {
  FormDesign design;
  design.Caption = T(caption);
  design.Border = BorderStyle::None;
  design.State = WindowState::Maximized;
  ControlDesign flash;
  flash.Name = "Flash";
  flash.Kind = ControlKind::Player;
  design.Controls.push_back(flash);
  return design;
}


// Lets queued events run for a while (for checks that something does not happen).
inline void Pump(int ms) {
  WaitFor([] { return false; }, ms);
}

// A separate connection to the display, as an outside observer. Xlib's headers stay in the
// .cpp: their macros clash with Qt's names.
class Observer {
 public:
  Observer();
  ~Observer();
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;

  bool Viewable(unsigned long w) const;
  std::pair<int, int> Size(unsigned long w) const;
  // The window's position on the root.
  std::pair<int, int> RootPosition(unsigned long w) const;
  // 0xRRGGBB
  unsigned long RootPixel(int x, int y) const;
  bool HasState(unsigned long w, const char* state) const;
  // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status; empty when absent.
  std::vector<long> MotifHints(unsigned long w) const;
  void Raise(unsigned long w) const;
  // What a title bar's close button sends.
  void SendClose(unsigned long w) const;
  void WarpPointer(int x, int y) const;
  bool CursorBlank() const;
  // A window of this other client, titled and classed "probe"/"Probe" by hand; framed puts it
  // inside a frame window (titled "frame") the way a window manager re-parents clients.
  unsigned long ForeignWindow(const char* title, bool framed) const;
  void PlaceForeign(unsigned long w, int x, int y, int width, int height) const;
  void Destroy(unsigned long w) const;
  void Map(unsigned long w) const;
  void Unmap(unsigned long w) const;
  // From the first call on, the windows mapped as children of the root (by any client),
  // in order; each call returns all seen so far.
  std::vector<unsigned long> TopLevelMaps();
  unsigned long Parent(unsigned long w) const;
  unsigned long Root() const;

 private:
  _XDisplay* d_;
  bool watching_maps_ = false;
  std::vector<unsigned long> maps_;
};

// A form's handlers that write down what they are told, and answer as the test sets them.
class RecordingForm : public FormEvents {
 public:
  std::vector<std::string> log;
  int16_t cancel = 0;
  // Maps a typed character to what the handler leaves in KeyAscii.
  std::function<int16_t(int16_t)> on_key = [](int16_t k) { return k; };
  Window* window = nullptr;

  void Resize() override { log.push_back("Resize"); }
  void KeyPress(int16_t& KeyAscii) override {
    log.push_back("KeyPress " + std::to_string(KeyAscii));
    KeyAscii = on_key(KeyAscii);
  }
  void Unload(int16_t& Cancel) override {
    log.push_back("Unload");
    Cancel = cancel;
  }
  void Click(const std::string& control, int Index) override {
    log.push_back("Click " + control + (Index < 0 ? "" : "(" + std::to_string(Index) + ")"));
    if (on_click) on_click(control, Index);
  }
  std::function<void(const std::string&, int)> on_click;
  void Destroyed() override {
    log.push_back("Destroyed");
    window = nullptr;
  }
};

}  // namespace vantorel::platform::qt::testing
