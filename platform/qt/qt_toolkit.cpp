#include "platform/qt/qt_toolkit.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/qt/form_window.h"

namespace vantorel::platform::qt {

QtToolkit::~QtToolkit() {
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

void QtToolkit::Forget(FormWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  // Does nothing before the loop runs; the entry point checks AnyWindow() before starting it.
  if (windows_.empty()) QCoreApplication::exit(0);
}

}  // namespace vantorel::platform::qt
