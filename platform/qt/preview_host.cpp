#include "platform/qt/preview_host.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>
#include <xcb/xcb.h>

#include "platform/qt/form_window.h"

namespace vantorel::platform::qt {

namespace {

class HostWatcher final : public QObject, private QAbstractNativeEventFilter {
 public:
  // One for the application, deleted with it (which also takes the filter out).
  static HostWatcher& Instance() {
    static QPointer<HostWatcher> instance;
    if (!instance) instance = new HostWatcher(qApp);
    return *instance;
  }

  void Follow(QWidget* window, XWindowId host) {
    Forget(window);
    Followed f{window, static_cast<XWindowId>(window->internalWinId()), host, {}};
    window->installEventFilter(this);
    if (!host || !WatchStructure(QtDisplay(), host)) {
      Orphan(f);
    } else {
      WatchChain(f);
      UpdateHidden(f);
    }
    followed_.push_back(std::move(f));
  }

 protected:
  // Qt sends a widget its Show event right before it maps it: the last moment to keep a
  // window whose host is gone off the screen. The move into the host has reached the server
  // by now (Xlib's round trip sends Qt's requests before its own).
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    for (Followed& f : followed_) {
      if (f.window != watched || f.orphaned) continue;
      if (!WindowSize(QtDisplay(), f.host) || ParentOf(QtDisplay(), f.self) != f.host) Orphan(f);
    }
    return false;
  }

 private:
  struct Followed {
    QPointer<QWidget> window;
    XWindowId self;
    XWindowId host;
    std::vector<XWindowId> chain;  // the host and its ancestors below the root, each watched
    bool orphaned = false;
    bool hidden = false;
  };

  explicit HostWatcher(QObject* parent) : QObject(parent) { QCoreApplication::instance()->installNativeEventFilter(this); }

  void Forget(QWidget* window) {
    followed_.erase(std::remove_if(followed_.begin(), followed_.end(),
                                   [&](const Followed& f) { return !f.window || f.window == window; }),
                    followed_.end());
  }

  // Watches the host's ancestors too: a host inside a dialog is hidden when the dialog is.
  void WatchChain(Followed& f) {
    f.chain = {f.host};
    for (XWindowId a : AncestorsOf(QtDisplay(), f.host))
      if (WatchStructure(QtDisplay(), a)) f.chain.push_back(a);
  }

  // The window never shows, and unloads once control is back in the event loop (Unload from
  // inside the embedding calls would run the form's handler in the middle of start-up).
  void Orphan(Followed& f) {
    f.orphaned = true;
    QWidget* window = f.window;
    if (!window) return;
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    QPointer<QWidget> alive(window);
    QMetaObject::invokeMethod(
        this,
        [alive] {
          if (auto* form = dynamic_cast<FormWindow*>(alive.data())) form->Unload();
        },
        Qt::QueuedConnection);
  }

  // Drawing pauses while the window cannot be seen because something above it is unmapped.
  // Visible again, the window's own visibility reports (FormWindow::SetObscured) take over.
  void UpdateHidden(Followed& f) {
    auto* form = dynamic_cast<FormWindow*>(f.window.data());
    if (!form) return;
    const bool hidden = !Viewable(QtDisplay(), f.host).value_or(false);
    if (hidden == f.hidden) return;
    f.hidden = hidden;
    form->SetObscured(hidden);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || followed_.empty()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    XWindowId about = 0;
    switch (event->response_type & 0x7f) {
      case XCB_DESTROY_NOTIFY: about = static_cast<const xcb_destroy_notify_event_t*>(message)->window; break;
      case XCB_UNMAP_NOTIFY: about = static_cast<const xcb_unmap_notify_event_t*>(message)->window; break;
      case XCB_MAP_NOTIFY: about = static_cast<const xcb_map_notify_event_t*>(message)->window; break;
      case XCB_REPARENT_NOTIFY: about = static_cast<const xcb_reparent_notify_event_t*>(message)->window; break;
      default: return false;
    }
    const bool destroyed = (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY;
    const bool reparented = (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
    for (Followed& f : followed_) {
      if (f.orphaned || !f.window || std::find(f.chain.begin(), f.chain.end(), about) == f.chain.end()) continue;
      if (destroyed && about == f.host) {
        Orphan(f);
        continue;
      }
      if (reparented) WatchChain(f);
      UpdateHidden(f);
    }
    return false;
  }

  std::vector<Followed> followed_;
};

}  // namespace

void FollowHost(QWidget* window, XWindowId host) {
  if (window) HostWatcher::Instance().Follow(window, host);
}

}  // namespace vantorel::platform::qt
