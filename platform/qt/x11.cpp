/*
 * Looks at and changes X windows through Xlib, on a display the caller passes in, such as Qt's own
 * connection from QtDisplay. Client windows are found by walking down from the root and testing
 * for WM_STATE, while AncestorsOf climbs the other way through ParentOf. WindowSize, ParentOf and
 * the functions that reparent or place a window work inside an ErrorsIgnored scope, whose Failed()
 * turns an X error into an empty or false result. Visibility and structure events selected here on
 * Qt's connection reach QtToolkit's native event filter.
 */
#include "platform/qt/x11.h"

#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace vantorel::platform::qt {

namespace {

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};

// A property's raw items, or nothing when absent or of another type/format.
struct Property {
  std::unique_ptr<unsigned char, XFreeDeleter> data;
  unsigned long items = 0;
};

std::optional<Property> ReadProperty(Display* display, Window window, Atom name, Atom type, int format) {
  Atom actual_type = 0;
  int actual_format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // 64 KiB of 32-bit items is far more than any title or state list a window carries.
  if (XGetWindowProperty(display, window, name, 0, 16384, False, type, &actual_type, &actual_format, &items,
                         &after, &data) != Success)
    return std::nullopt;
  // Ownership is taken before the checks, so a value refused for its type or format is still
  // freed.
  Property p{std::unique_ptr<unsigned char, XFreeDeleter>(data), items};
  if (!data || actual_type != type || actual_format != format) return std::nullopt;
  return p;
}

bool HasWmState(Display* display, Window window) {
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  Atom actual_type = 0;
  int actual_format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // A length of zero asks for no data: the type alone tells, and it is 0 when the window lacks the
  // property.
  const int status = XGetWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &actual_type,
                                        &actual_format, &items, &after, &data);
  if (data) XFree(data);
  return status == Success && actual_type != 0;
}

std::vector<Window> Children(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window that cannot be queried looks like one without children. The list comes in stacking
  // order, bottom first, and FindWindowA relies on that order.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return {};
  std::vector<Window> out(children, children + count);
  if (children) XFree(children);
  return out;
}

// The client window below a frame, breadth first and a few levels deep as frames nest.
std::optional<Window> ClientBelow(Display* display, Window frame) {
  std::vector<Window> level = Children(display, frame);
  // Depth 0 tests the frame's direct children, so a client inside a box inside the frame is found
  // at depth 1, and nothing more than four levels down is tested.
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window w : level) {
      if (HasWmState(display, w)) return w;
      for (Window c : Children(display, w)) next.push_back(c);
    }
    level = std::move(next);
  }
  return std::nullopt;
}

// X errors for windows that vanish while being looked at are expected; the default handler
// would end the process.
int errors_seen = 0;
// Counts rather than sets a flag, so that nested guards can each compare with the count at their
// own start.
int IgnoreError(Display*, XErrorEvent*) {
  ++errors_seen;
  return 0;
}

// Swaps the process-wide X error handler for the length of a scope. Scopes may nest, as when
// WatchStructure calls WindowSize, because each puts back the handler it found; they must end in
// reverse order, which local variables ensure.
class ErrorsIgnored {
 public:
  explicit ErrorsIgnored(Display* display) : display_(display) {
    // Errors of earlier requests must arrive before the swap, or they would be swallowed and
    // counted here.
    XSync(display_, False);
    previous_ = XSetErrorHandler(IgnoreError);
    errors_before_ = errors_seen;
  }
  // Whether a request since the start failed; waits for the server's answers first.
  bool Failed() {
    XSync(display_, False);
    return errors_seen != errors_before_;
  }
  ~ErrorsIgnored() {
    // Waits until late errors of the guarded requests have arrived, while IgnoreError is still
    // there to take them.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
  int errors_before_ = 0;
};

}  // namespace

// Null without a QGuiApplication or when Qt does not run on X11. The connection belongs to Qt and
// must not be closed by the caller.
_XDisplay* QtDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// Opens and closes a connection of its own, so it needs no QGuiApplication. A null name means the
// one in DISPLAY.
bool DisplayAnswers(const char* name) {
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

std::string DisplayName(const char* name) { return XDisplayName(name); }

// Adds to the state list instead of overwriting it: one holding only "above" ends with three
// entries. Window managers honour a list written this way when the window is mapped, so call this
// before showing it.
void SetSkipTaskbar(_XDisplay* display, XWindowId window) {
  if (!display || !window) return;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom wanted[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                         XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  std::vector<Atom> atoms;
  if (auto p = ReadProperty(display, window, state, XA_ATOM, 32)) {
    // Xlib hands out 32-bit items as longs, the size of an Atom, so the cast holds on 64-bit
    // systems too.
    const auto* items = reinterpret_cast<const Atom*>(p->data.get());
    atoms.assign(items, items + p->items);
  }
  for (Atom a : wanted)
    if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  XFlush(display);
}

void WatchVisibility(_XDisplay* display, XWindowId window) {
  if (!display || !window) return;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a)) return;
  // your_event_mask is this connection's selection, which is Qt's: keep it whole.
  if (a.your_event_mask & VisibilityChangeMask) return;
  // XSelectInput replaces this connection's whole mask, so the old bits are passed along with the
  // new one.
  XSelectInput(display, window, a.your_event_mask | VisibilityChangeMask);
  XFlush(display);
}

std::optional<std::string> WindowTitle(_XDisplay* display, XWindowId window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (auto p = ReadProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8))
    return std::string(reinterpret_cast<const char*>(p->data.get()), p->items);
  // WM_NAME comes as Latin-1 (STRING), COMPOUND_TEXT or UTF8_STRING: Xlib turns each into UTF-8.
  XTextProperty text{};
  if (!XGetWMName(display, window, &text) || !text.value) return std::nullopt;
  std::unique_ptr<unsigned char, XFreeDeleter> owned(text.value);
  char** list = nullptr;
  int count = 0;
  // Negative results are errors; a positive one counts characters that could not be converted, and
  // such a title is still used.
  if (Xutf8TextPropertyToTextList(display, &text, &list, &count) < Success || !list) return std::nullopt;
  std::string title;
  for (int i = 0; i < count; ++i) title += list[i];
  XFreeStringList(list);
  return title;
}

std::vector<std::string> WindowClass(_XDisplay* display, XWindowId window) {
  auto p = ReadProperty(display, window, XA_WM_CLASS, XA_STRING, 8);
  if (!p) return {};
  std::vector<std::string> parts;
  const char* text = reinterpret_cast<const char*>(p->data.get());
  size_t start = 0;
  // Runs one past the last item to catch a final name without a terminator. "xterm\0XTerm\0" has
  // 12 items and gives two names: at i = 12 start is 12 as well, so no empty third one is added.
  for (size_t i = 0; i <= p->items; ++i) {
    if (i == p->items || text[i] == '\0') {
      if (i > start || i < p->items) parts.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  return parts;
}

// Keeps the bottom-first order of Children. One guard spans the whole walk, since a listed window
// may vanish before it is tested.
std::vector<XWindowId> TopLevelClients(_XDisplay* display) {
  if (!display) return {};
  ErrorsIgnored guard(display);
  std::vector<XWindowId> clients;
  for (Window child : Children(display, DefaultRootWindow(display))) {
    if (HasWmState(display, child)) {
      clients.push_back(child);
      continue;
    }
    // Without a window manager nothing carries WM_STATE and the child is the client itself.
    clients.push_back(ClientBelow(display, child).value_or(child));
  }
  return clients;
}

// Also serves QtUser32 as the test of whether a handle still names a window.
std::optional<std::pair<int, int>> WindowSize(_XDisplay* display, XWindowId window) {
  if (!display || !window) return std::nullopt;
  ErrorsIgnored guard(display);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a) || guard.Failed()) return std::nullopt;
  return std::make_pair(a.width, a.height);
}

// The root's parent is 0, whereas a window that is gone gives nothing.
std::optional<XWindowId> ParentOf(_XDisplay* display, XWindowId window) {
  if (!display || !window) return std::nullopt;
  ErrorsIgnored guard(display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  const Status ok = XQueryTree(display, window, &root, &parent, &children, &count);
  if (children) XFree(children);
  if (!ok || guard.Failed()) return std::nullopt;
  return parent;
}

XWindowId RootOf(_XDisplay* display) { return display ? DefaultRootWindow(display) : 0; }

bool ReparentWindow(_XDisplay* display, XWindowId child, XWindowId parent) {
  if (!display || !child || !parent) return false;
  ErrorsIgnored guard(display);
  // This request has no reply; a refusal shows only once Failed() has waited for the server.
  XReparentWindow(display, child, parent, 0, 0);
  return !guard.Failed();
}

bool WatchStructure(_XDisplay* display, XWindowId window) {
  if (!display || !window) return false;
  ErrorsIgnored guard(display);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a) || guard.Failed()) return false;
  // your_event_mask is this connection's own selection: keep what Qt asked for.
  if (!(a.your_event_mask & StructureNotifyMask)) XSelectInput(display, window, a.your_event_mask | StructureNotifyMask);
  // Selected first and looked at after: a window destroyed in between fails here, one
  // destroyed later sends its DestroyNotify.
  return !guard.Failed() && WindowSize(display, window).has_value();
}

// Nearest first, without the window itself or the root: a client in a box in a frame gives box,
// frame. If a window vanishes midway, the chain found so far is returned.
std::vector<XWindowId> AncestorsOf(_XDisplay* display, XWindowId window) {
  std::vector<XWindowId> chain;
  const XWindowId root = RootOf(display);
  // Depth-bounded: a tree that changes while it is walked cannot keep the walk going.
  for (int depth = 0; depth < 64; ++depth) {
    const auto parent = ParentOf(display, window);
    if (!parent || *parent == 0 || *parent == root) break;
    chain.push_back(*parent);
    window = *parent;
  }
  return chain;
}

std::optional<bool> Viewable(_XDisplay* display, XWindowId window) {
  if (!display || !window) return std::nullopt;
  ErrorsIgnored guard(display);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a) || guard.Failed()) return std::nullopt;
  // False also covers a window that is mapped itself but has an unmapped ancestor.
  return a.map_state == IsViewable;
}

bool PlaceWindow(_XDisplay* display, XWindowId window, std::optional<std::pair<int, int>> position,
                 std::optional<std::pair<int, int>> size, bool map) {
  if (!display || !window) return false;
  // Checked before any request goes out, so a refused size does not leave the window moved.
  if (size && (size->first <= 0 || size->second <= 0)) return false;  // X has no empty windows
  ErrorsIgnored guard(display);
  if (position) XMoveWindow(display, window, position->first, position->second);
  if (size) XResizeWindow(display, window, static_cast<unsigned>(size->first), static_cast<unsigned>(size->second));
  // Mapped last, so that the window appears with its new place and size.
  if (map) XMapWindow(display, window);
  return !guard.Failed();
}

}  // namespace vantorel::platform::qt
