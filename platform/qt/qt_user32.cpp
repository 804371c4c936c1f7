#include "platform/qt/qt_user32.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/qt/convert.h"
#include "platform/qt/x11.h"

namespace vantorel::platform::qt {

namespace {

bool ClassMatches(_XDisplay* display, XWindowId window, const std::string& wanted) {
  for (const std::string& name : WindowClass(display, window))
    if (name == wanted) return true;
  return false;
}

}  // namespace

WindowHandle QtUser32::FindWindowA(const std::string* lpClassName, const std::string* lpWindowName) {
  _XDisplay* display = QtDisplay();
  if (!display) throw PlatformError("FindWindowA: no X display");
  // Titles are compared as the saver's texts, so that a narrow text and a UTF-8 title agree.
  Text wanted_title;
  if (lpWindowName) wanted_title = ansi_.FromAnsi(*lpWindowName);
  for (XWindowId window : TopLevelClients(display)) {
    if (lpWindowName) {
      const auto title = WindowTitle(display, window);
      if (!title || FromQString(QString::fromUtf8(*title)) != wanted_title) continue;
    }
    if (lpClassName && !ClassMatches(display, window, *lpClassName)) continue;
    return static_cast<WindowHandle>(window);
  }
  return 0;
}

int32_t QtUser32::ShowCursor(int32_t bShow) {
  const bool was_hidden = cursor_count_ < 0;
  cursor_count_ += bShow != 0 ? 1 : -1;
  const bool hidden = cursor_count_ < 0;
  // An override cursor is a blank cursor on every window of this program, whatever widget is
  // under the pointer; the pointer over other programs' windows keeps its own.
  if (hidden && !was_hidden) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  if (!hidden && was_hidden) QGuiApplication::restoreOverrideCursor();
  return cursor_count_;
}

int32_t QtUser32::GetClientRect(WindowHandle, Rect& lpRect) {
  lpRect = Rect{};
  return 0;
}

int32_t QtUser32::GetWindowLongA(WindowHandle, int32_t) { return 0; }

int32_t QtUser32::SetWindowLongA(WindowHandle, int32_t, int32_t) { return 0; }

WindowHandle QtUser32::SetParent(WindowHandle, WindowHandle) { return 0; }

int32_t QtUser32::SetWindowPos(WindowHandle, WindowHandle, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 0;
}

std::string Utf8CodePage::ToAnsi(const Text& text) const { return ToUtf8(text); }

Text Utf8CodePage::FromAnsi(const std::string& bytes) const {
  return FromQString(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace vantorel::platform::qt
