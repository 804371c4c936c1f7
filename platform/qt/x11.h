#pragma once
// The X display Qt opened, and the few window properties this backend reads or writes itself.

#include <optional>
#include <utility>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: only .cpp files include Xlib.
using XWindowId = unsigned long;
struct _XDisplay;

namespace vantorel::platform::qt {

// Qt's own connection; null when the application does not run on X11.
_XDisplay* QtDisplay();

// Whether the display takes a connection now (one is opened and closed); a null name is
// the one DISPLAY names.
bool DisplayAnswers(const char* name);
// The name Xlib goes by for that display: the name itself, else DISPLAY's value; empty when
// neither is set.
std::string DisplayName(const char* name);

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the window's _NET_WM_STATE.
// Window managers read that property when the window is mapped, so call it before.
void SetSkipTaskbar(_XDisplay* display, XWindowId window);

// Asks the server to report when the window becomes fully obscured or visible again
// (VisibilityNotify), on top of the events Qt already selects for it.
void WatchVisibility(_XDisplay* display, XWindowId window);

// The window's title in UTF-8: _NET_WM_NAME when set, else WM_NAME in whatever encoding.
std::optional<std::string> WindowTitle(_XDisplay* display, XWindowId window);
// The two strings of WM_CLASS (instance, class), empty when absent.
std::vector<std::string> WindowClass(_XDisplay* display, XWindowId window);

// The client windows at the top level: the root's children, or where a child is a window
// manager's frame, the client inside it (the window carrying WM_STATE).
std::vector<XWindowId> TopLevelClients(_XDisplay* display);

// Operations on any window, this program's or another's. A window that does not exist (or
// vanishes meanwhile) gives nullopt or false rather than an X error.
std::optional<std::pair<int, int>> WindowSize(_XDisplay* display, XWindowId window);
std::optional<XWindowId> ParentOf(_XDisplay* display, XWindowId window);
XWindowId RootOf(_XDisplay* display);
bool ReparentWindow(_XDisplay* display, XWindowId child, XWindowId parent);
// Adds StructureNotify (map, unmap, reparent, destroy) to this connection's selection on the
// window; false when the window does not exist. After a true, its destruction is reported.
bool WatchStructure(_XDisplay* display, XWindowId window);
// The window's ancestors from its parent up to, not including, the root; empty when it is gone.
std::vector<XWindowId> AncestorsOf(_XDisplay* display, XWindowId window);
// Whether the window and all its ancestors are mapped; nullopt when it does not exist.
std::optional<bool> Viewable(_XDisplay* display, XWindowId window);
// Moves (when position is set), sizes (when size is set) and maps (when map) the window.
bool PlaceWindow(_XDisplay* display, XWindowId window, std::optional<std::pair<int, int>> position,
                 std::optional<std::pair<int, int>> size, bool map);

}  // namespace vantorel::platform::qt
