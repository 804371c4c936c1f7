#include "platform/qt/qt_toolkit.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <xcb/xcb.h>

#include "platform/qt/form_window.h"

namespace vantorel::platform::qt {

QtToolkit::QtToolkit() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installNativeEventFilter(this);
  // A logout reaches the program as the session manager's "die", which Qt turns into the end
  // of its event loop. (Qt's commitDataRequest is no sign of it: it also comes at a mere
  // checkpoint, after which the session goes on.)
  connections_.push_back(QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { UnloadAll(); }));
}

QtToolkit::~QtToolkit() {
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
  if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  for (FormWindow* window : windows_) {
    window->Detach();
    delete window;
  }
}

Window& QtToolkit::CreateWindow(const FormDesign& design, FormEvents& events) {
  auto* window = new FormWindow(design, events, *this);
  windows_.push_back(window);
  return *window;
}

bool QtToolkit::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) == XCB_VISIBILITY_NOTIFY) {
    const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
    for (FormWindow* window : windows_)
      if (window->internalWinId() == visibility->window)
        window->SetObscured(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
    return false;
  }
  if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
  const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
  for (FormWindow* window : windows_) {
    // internalWinId: winId() would create a native window for one that has none.
    if (window->internalWinId() != destroyed->window) continue;
    QPointer<FormWindow> alive(window);
    // After the event: Qt may still be handling this one for the window.
    QMetaObject::invokeMethod(
        window, [alive] { if (alive) alive->Unload(); }, Qt::QueuedConnection);
  }
  return false;
}

void QtToolkit::UnloadAll() {
  std::vector<QPointer<FormWindow>> open(windows_.begin(), windows_.end());
  for (const QPointer<FormWindow>& window : open)
    if (window) window->Unload();
}

void QtToolkit::Forget(FormWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  // Does nothing before the loop runs; the entry point checks AnyWindow() before starting it.
  if (windows_.empty()) QCoreApplication::exit(0);
}

}  // namespace vantorel::platform::qt
