/*
 * Inspects and manipulates X windows over an Xlib connection separate from Qt's, so tests compare
 * the toolkit's claims with what the server holds. Queries wait for the server's reply, and
 * methods that change something finish with XSync, so the change has been processed before the
 * test's next step. Window ids are passed in and out as plain numbers and work for windows of
 * other clients too. Apart from the connection, the state kept between calls is the record of
 * mapped windows in TopLevelMaps.
 */
#include "window_test_util.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace vantorel::platform::qt::testing {

Observer::Observer() : d_(XOpenDisplay(nullptr)) {}

Observer::~Observer() {
  if (d_) XCloseDisplay(d_);
}

// IsViewable requires the window and its ancestors to be mapped. For a destroyed window the call
// returns 0, giving false, provided the X error handler in place returns; Xlib's default one exits
// the process.
bool Observer::Viewable(unsigned long w) const {
  XWindowAttributes a{};
  return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
}

std::pair<int, int> Observer::Size(unsigned long w) const {
  XWindowAttributes a{};
  XGetWindowAttributes(d_, w, &a);
  return {a.width, a.height};
}

// Translating the window's own (0, 0) gives root coordinates even inside a window manager's frame,
// where the attributes' x and y would be relative to the parent.
std::pair<int, int> Observer::RootPosition(unsigned long w) const {
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
  return {x, y};
}

unsigned long Observer::RootPixel(int x, int y) const {
  XImage* image = XGetImage(d_, DefaultRootWindow(d_), x, y, 1, 1, AllPlanes, ZPixmap);
  // A failed read gives a value above 0xffffff, which no masked pixel can equal.
  if (!image) return ~0ul;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return p;
}

bool Observer::HasState(unsigned long w, const char* state) const {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom wanted = XInternAtom(d_, state, False);
  bool found = false;
  // A missing property still returns Success, but with format 0, so the format test is needed.
  // Xlib hands over 32-bit items as C longs, which is why the data can be read as Atom.
  if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format,
                         &items, &after, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < items; ++i) found = found || atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

// The result is empty when the window has no hints, so callers check the size before indexing.
std::vector<long> Observer::MotifHints(unsigned long w) const {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom hints = XInternAtom(d_, "_MOTIF_WM_HINTS", False);
  std::vector<long> out;
  if (XGetWindowProperty(d_, w, hints, 0, 5, False, hints, &type, &format, &items, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const long*>(data);
    out.assign(values, values + items);
  }
  if (data) XFree(data);
  return out;
}

void Observer::Raise(unsigned long w) const {
  XRaiseWindow(d_, w);
  XSync(d_, False);
}

void Observer::SendClose(unsigned long w) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // That client decides whether to close.
  XSendEvent(d_, w, False, NoEventMask, &e);
  XSync(d_, False);
}

void Observer::WarpPointer(int x, int y) const {
  XWarpPointer(d_, 0, DefaultRootWindow(d_), 0, 0, 0, 0, x, y);
  XSync(d_, False);
}

// The top byte of a pixel is its alpha, so a cursor counts as blank when every pixel is fully
// transparent, whatever its size.
bool Observer::CursorBlank() const {
  XFixesCursorImage* cursor = XFixesGetCursorImage(d_);
  if (!cursor) return true;
  bool blank = true;
  const size_t n = static_cast<size_t>(cursor->width) * cursor->height;
  for (size_t i = 0; i < n; ++i)
    if ((cursor->pixels[i] >> 24) & 0xff) blank = false;
  XFree(cursor);
  return blank;
}

// Returns the client, left unmapped. When framed, the client sits inside a parent window and
// carries WM_STATE, the mark a window manager puts on the windows it manages.
unsigned long Observer::ForeignWindow(const char* title, bool framed) const {
  const ::Window root = DefaultRootWindow(d_);
  ::Window parent = root;
  if (framed) parent = XCreateSimpleWindow(d_, root, 0, 0, 60, 60, 0, 0, 0);
  const ::Window client = XCreateSimpleWindow(d_, parent, 5, 5, 50, 50, 0, 0, 0);
  XStoreName(d_, client, title);
  XClassHint hint{const_cast<char*>("probe"), const_cast<char*>("Probe")};
  XSetClassHint(d_, client, &hint);
  if (framed) {
    const Atom wm_state = XInternAtom(d_, "WM_STATE", False);
    const long state[2] = {1, 0};
    XChangeProperty(d_, client, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state),
                    2);
    XStoreName(d_, parent, "frame");
  }
  XSync(d_, False);
  return client;
}

void Observer::PlaceForeign(unsigned long w, int x, int y, int width, int height) const {
  XMoveResizeWindow(d_, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XMapWindow(d_, w);
  XSync(d_, False);
}

void Observer::Destroy(unsigned long w) const {
  XDestroyWindow(d_, w);
  XSync(d_, False);
}

void Observer::Map(unsigned long w) const {
  XMapWindow(d_, w);
  XSync(d_, False);
}

void Observer::Unmap(unsigned long w) const {
  XUnmapWindow(d_, w);
  XSync(d_, False);
}

// The first call starts the watch, so earlier maps are not reported. Later calls return the
// accumulated list, in which a window mapped twice appears twice.
std::vector<unsigned long> Observer::TopLevelMaps() {
  if (!watching_maps_) {
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
    watching_maps_ = true;
  }
  XSync(d_, False);
  while (XPending(d_)) {
    XEvent e;
    XNextEvent(d_, &e);
    if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d_)) maps_.push_back(e.xmap.window);
  }
  return maps_;
}

unsigned long Observer::Parent(unsigned long w) const {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d_, w, &root, &parent, &children, &count)) return 0;
  // XQueryTree allocates the child list even though only the parent is wanted; it is null for a
  // window without children.
  if (children) XFree(children);
  return parent;
}

unsigned long Observer::Root() const { return DefaultRootWindow(d_); }

}  // namespace vantorel::platform::qt::testing
