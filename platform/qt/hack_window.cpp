/*
 * Fits the saver's window to a host window that another program owns, and ends the event loop on a
 * signal. The signal handler writes a byte to a pipe, and a notifier on the pipe's read end turns
 * it into an application exit. CatchTermination must run before QuitOnTermination, which does
 * nothing without the pipe. ActAsHack sets the window's input flags and attaches a follower that
 * copies the host's size from X events.
 */
#include "platform/qt/hack_window.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace vantorel::platform::qt {

namespace {

int termination_pipe[2] = {-1, -1};

// A signal handler may only call async-signal-safe functions: write is one, Qt's are not.
void OnTermination(int) {
  const char byte = 1;
  // A full pipe already holds a wake-up; the loop needs no second one.
  [[maybe_unused]] const ssize_t written = write(termination_pipe[1], &byte, 1);
}

class SizeFollower final : public QObject, private QAbstractNativeEventFilter {
 public:
  // The window is the follower's parent, so it deletes the follower, which then takes its filter
  // out.
  SizeFollower(QWidget* window, XWindowId host) : QObject(window), window_(window), host_(host) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~SizeFollower() override {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }

  // Takes the host's size now: it may have changed before the watch began.
  void Sync() {
    if (const auto size = WindowSize(QtDisplay(), host_)) Resize(size->first, size->second);
  }

 private:
  void Resize(int device_width, int device_height) {
    if (!window_ || device_width <= 0 || device_height <= 0) return;
    // X reports device pixels and Qt's geometry is in logical ones: 1920 at a ratio of 2 becomes
    // 960.
    const qreal ratio = window_->devicePixelRatioF();
    window_->setGeometry(0, 0, qRound(device_width / ratio), qRound(device_height / ratio));
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; masked off, both kinds match.
    if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
    if (configure->window == host_) Resize(configure->width, configure->height);
    return false;
  }

  QPointer<QWidget> window_;
  XWindowId host_;
};

}  // namespace

void CatchTermination() {
  if (termination_pipe[0] >= 0) return;
  // Non-blocking at both ends: the handler cannot stall on a full pipe, and the draining loop ends
  // once it is empty.
  if (pipe2(termination_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void QuitOnTermination() {
  if (termination_pipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(termination_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (read(termination_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::exit(0);
  });
}

void ActAsHack(QWidget* window, XWindowId host) {
  if (!window) return;
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  if (QWindow* native = window->windowHandle()) {
    native->setFlag(Qt::WindowTransparentForInput, true);
    native->setFlag(Qt::WindowDoesNotAcceptFocus, true);
  }
  // StructureNotify on the host is shared: the daemon keeps whatever it selected there.
  if (!WatchStructure(QtDisplay(), host)) return;
  // The watch is already on, so a resize before Sync is in the size it reads and a later one
  // arrives as an event.
  auto* follower = new SizeFollower(window, host);
  follower->Sync();
}

}  // namespace vantorel::platform::qt
