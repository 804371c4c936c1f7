#pragma once
// The X display Qt opened, and the few window properties this backend reads or writes itself.

#include <optional>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: only .cpp files include Xlib.
using XWindowId = unsigned long;
struct _XDisplay;

namespace vantorel::platform::qt {

// Qt's own connection; null when the application does not run on X11.
_XDisplay* QtDisplay();

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the window's _NET_WM_STATE.
// Window managers read that property when the window is mapped, so call it before.
void SetSkipTaskbar(_XDisplay* display, XWindowId window);

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::optional<std::string> WindowTitle(_XDisplay* display, XWindowId window);
// The two strings of WM_CLASS (instance, class), empty when absent.
std::vector<std::string> WindowClass(_XDisplay* display, XWindowId window);

// The client windows at the top level: the root's children, or where a child is a window
// manager's frame, the client inside it (the window carrying WM_STATE).
std::vector<XWindowId> TopLevelClients(_XDisplay* display);

}  // namespace vantorel::platform::qt
