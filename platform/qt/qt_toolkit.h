#pragma once
// The window toolkit over Qt Widgets. The program's event loop ends when its last window is
// gone.

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <vector>

#include "platform/toolkit.h"

namespace vantorel::platform::qt {

class FormWindow;

class QtToolkit final : public Toolkit, private QAbstractNativeEventFilter {
 public:
  QtToolkit();
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;
  // Deletes the windows still open without running their handlers.
  ~QtToolkit() override;

  Window& CreateWindow(const FormDesign& design, FormEvents& events) override;

  bool AnyWindow() const { return !windows_.empty(); }
  // Closes every window still open as its close button would, Unload included: the event loop
  // is ending, the session with it (a logout) or the program's own way.
  void UnloadAll();
  // A window that is gone; the last one ends the event loop.
  void Forget(FormWindow* window);

 private:
  // A window embedded in another program's (the preview) is destroyed with its host; the X
  // server says so, and the window is then unloaded as if closed. The server also says when
  // a window is fully covered, and its movie stops drawing meanwhile.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  std::vector<FormWindow*> windows_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace vantorel::platform::qt
