#include "platform/qt/qt_user32.h"

#include <QCursor>
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/qt/convert.h"
#include "platform/qt/preview_host.h"
#include "platform/qt/x11.h"

namespace vantorel::platform::qt {

namespace {

constexpr int32_t kSwpNoSize = 0x0001;
constexpr int32_t kSwpNoMove = 0x0002;
constexpr int32_t kWsPopup = static_cast<int32_t>(0x80000000u);
constexpr int32_t kWsVisible = 0x10000000;
constexpr int32_t kWsOverlappedWindow = 0x00CF0000;

XWindowId Id(WindowHandle h) { return static_cast<XWindowId>(static_cast<uint32_t>(h)); }

// A top-level window of this program, or null.
QWidget* OwnWindow(WindowHandle h) {
  QWidget* w = h ? QWidget::find(static_cast<WId>(Id(h))) : nullptr;
  return w && w->isWindow() ? w : nullptr;
}

// Win32 calls speak device pixels; Qt places its widgets in pixels scaled by this.
int ToDevice(const QWidget* w, int logical) { return qRound(logical * w->devicePixelRatioF()); }
int ToLogical(const QWidget* w, int device) { return qRound(device / w->devicePixelRatioF()); }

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
  // The topmost match wins, as Windows searches in z-order; the X server lists bottom first.
  const std::vector<XWindowId> clients = TopLevelClients(display);
  for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
    const XWindowId window = *it;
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

int32_t QtUser32::GetClientRect(WindowHandle hWnd, Rect& lpRect) {
  lpRect = Rect{};
  if (QWidget* own = OwnWindow(hWnd)) {
    lpRect.Right = ToDevice(own, own->width());
    lpRect.Bottom = ToDevice(own, own->height());
    return 1;
  }
  const auto size = WindowSize(QtDisplay(), Id(hWnd));
  if (!size) return 0;
  lpRect.Right = size->first;
  lpRect.Bottom = size->second;
  return 1;
}

int32_t QtUser32::GetWindowLongA(WindowHandle hWnd, int32_t nIndex) {
  if (!WindowSize(QtDisplay(), Id(hWnd))) return 0;
  if (auto stored = longs_.find({hWnd, nIndex}); stored != longs_.end()) return stored->second;
  if (nIndex != GWL_STYLE) return 0;
  QWidget* own = OwnWindow(hWnd);
  if (!own) return 0;
  int32_t style = own->windowFlags().testFlag(Qt::FramelessWindowHint) ? kWsPopup : kWsOverlappedWindow;
  if (own->isVisible()) style |= kWsVisible;
  return style;
}

int32_t QtUser32::SetWindowLongA(WindowHandle hWnd, int32_t nIndex, int32_t dwNewLong) {
  if (!WindowSize(QtDisplay(), Id(hWnd))) return 0;
  const int32_t previous = GetWindowLongA(hWnd, nIndex);
  longs_[{hWnd, nIndex}] = dwNewLong;
  return previous;
}

WindowHandle QtUser32::SetParent(WindowHandle hWndChild, WindowHandle hWndNewParent) {
  _XDisplay* display = QtDisplay();
  const auto previous = ParentOf(display, Id(hWndChild));
  if (!previous) return 0;
  // Parent 0 is the desktop, as on Windows.
  const XWindowId parent = hWndNewParent ? Id(hWndNewParent) : RootOf(display);
  QWidget* own = OwnWindow(hWndChild);
  // A child-style window of ours put into another program's window lives and shows only
  // with it, and without one (parent 0, or gone) never shows at all (preview_host.h).
  if (own && (GetWindowLongA(hWndChild, GWL_STYLE) & WS_CHILD) && !OwnWindow(hWndNewParent))
    FollowHost(own, hWndNewParent ? parent : 0);
  if (!WindowSize(display, parent)) return 0;
  if (own) {
    QWindow* native = own->windowHandle();
    if (!native) return 0;
    // Qt embeds a window of its own in a foreign one through a QWindow standing for it.
    QWindow* host = hWndNewParent ? QWindow::fromWinId(static_cast<WId>(parent)) : nullptr;
    // Owned by the application, deleted after the toolkit's windows (the foreign window stays):
    // deleting it first would take the embedded window with it.
    if (host) static_cast<QObject*>(host)->setParent(qApp);
    own->setWindowState(Qt::WindowNoState);
    native->setParent(host);
  } else if (!ReparentWindow(display, Id(hWndChild), parent)) {
    return 0;
  }
  return static_cast<WindowHandle>(*previous);
}

int32_t QtUser32::SetWindowPos(WindowHandle hWnd, WindowHandle, int32_t X, int32_t Y, int32_t cx, int32_t cy,
                               int32_t uFlags) {
  const bool move = !(uFlags & kSwpNoMove);
  const bool size = !(uFlags & kSwpNoSize);
  const bool show = uFlags & SWP_SHOWWINDOW;
  if (QWidget* own = OwnWindow(hWnd)) {
    if (move) own->move(ToLogical(own, X), ToLogical(own, Y));
    if (size) own->resize(ToLogical(own, std::max(cx, 0)), ToLogical(own, std::max(cy, 0)));
    if (show) {
      own->show();
      if (!(uFlags & SWP_NOACTIVATE)) own->activateWindow();
    }
    return 1;
  }
  _XDisplay* display = QtDisplay();
  if (!WindowSize(display, Id(hWnd))) return 0;
  std::optional<std::pair<int, int>> position, extent;
  if (move) position = std::make_pair(X, Y);
  if (size) extent = std::make_pair(cx, cy);
  return PlaceWindow(display, Id(hWnd), position, extent, show) ? 1 : 0;
}

std::string Utf8CodePage::ToAnsi(const Text& text) const { return ToUtf8(text); }

Text Utf8CodePage::FromAnsi(const std::string& bytes) const {
  return FromQString(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace vantorel::platform::qt
