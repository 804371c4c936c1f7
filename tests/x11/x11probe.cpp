// Reads what the real-window tests check on the X display: mapped windows, pixels, the
// pointer's cursor image, and sends a window manager's close request.
//
//   x11probe find TITLE          ids of the mapped top-level windows titled exactly TITLE
//   x11probe mapped              "id x y width height title" of every mapped top-level window
//                                (behind a window manager: its clients, at their root places)
//   x11probe pixel X Y           the root's colour at X,Y as RRGGBB
//   x11probe colours X Y W H     how many distinct colours the rectangle holds
//   x11probe checksum X Y W H    a 64-bit hash of the rectangle's pixels, to tell frames apart
//   x11probe cursor              "blank" when the cursor image has no visible pixel, else "visible"
//   x11probe close ID            sends WM_DELETE_WINDOW, as a title bar's close button does
//   x11probe maximize ID on|off  asks the window manager to maximise or restore the window, as
//                                a title bar's maximise button does (EWMH _NET_WM_STATE)
//   x11probe children ID         "id x y width height title" of the window's mapped children
//   x11probe host W H            maps a white WxH window titled "Host" at 0,0, prints its id and
//                                keeps it until killed (a preview host, as a settings dialog has,
//                                or the window xscreensaver hands its programs); it selects button
//                                presses, as such hosts do, and prints "press X Y" for each
//   x11probe under X Y           moves the pointer to X,Y and prints the id of the deepest window
//                                there that takes pointer input (input shapes count)
//   x11probe map ID | unmap ID   maps or unmaps the window
//   x11probe focus               the id of the window that has the input focus (1: PointerRoot)
//   x11probe maps                until killed, prints "id title" for each window mapped at the
//                                top level (by any client), one line as each is mapped

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Title(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom names[] = {XInternAtom(d, "_NET_WM_NAME", False), XA_WM_NAME};
  for (Atom name : names) {
    if (XGetWindowProperty(d, w, name, 0, 4096, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
            Success &&
        data && format == 8) {
      std::string title(reinterpret_cast<char*>(data), items);
      XFree(data);
      return title;
    }
    if (data) XFree(data);
    data = nullptr;
  }
  return {};
}

struct Mapped {
  Window id;
  XWindowAttributes attributes;
};

std::vector<Mapped> MappedChildren(Display* d, Window of) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Mapped> out;
  if (!XQueryTree(d, of, &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) out.push_back({children[i], a});
  }
  if (children) XFree(children);
  return out;
}

bool HasWmState(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(d, w, XInternAtom(d, "WM_STATE", False), 0, 0, False, AnyPropertyType, &type,
                                        &format, &items, &after, &data);
  if (data) XFree(data);
  return status == Success && type != 0;
}

// The client window inside a window manager's frame (the one carrying WM_STATE), or the
// frame itself when there is none.
Window ClientOf(Display* d, Window frame, int depth = 0) {
  if (HasWmState(d, frame) || depth > 3) return frame;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(d, frame, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      const Window c = ClientOf(d, children[i], depth + 1);
      if (HasWmState(d, c)) found = c;
    }
  }
  if (children) XFree(children);
  return found ? found : frame;
}

// The mapped top-level windows as their programs made them: clients, not frames, with their
// places on the root.
std::vector<Mapped> MappedTopLevels(Display* d) {
  std::vector<Mapped> out;
  for (Mapped m : MappedChildren(d, DefaultRootWindow(d))) {
    const Window client = ClientOf(d, m.id);
    if (client != m.id) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d, client, &a) || a.map_state != IsViewable) continue;
      Window child = 0;
      XTranslateCoordinates(d, client, DefaultRootWindow(d), 0, 0, &a.x, &a.y, &child);
      m = {client, a};
    }
    out.push_back(m);
  }
  return out;
}

void PrintWindows(Display* d, const std::vector<Mapped>& windows) {
  for (const Mapped& m : windows)
    std::printf("%lu %d %d %d %d %s\n", m.id, m.attributes.x, m.attributes.y, m.attributes.width,
                m.attributes.height, Title(d, m.id).c_str());
}

[[noreturn]] void Host(Display* d, int w, int h) {
  const Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, w, h, 0, 0, WhitePixel(d, DefaultScreen(d)));
  XStoreName(d, host, "Host");
  XSelectInput(d, host, ButtonPressMask);
  XMapWindow(d, host);
  XSync(d, False);
  std::printf("%lu\n", host);
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != ButtonPress) continue;
    std::printf("press %d %d\n", e.xbutton.x_root, e.xbutton.y_root);
    std::fflush(stdout);
  }
}

// XQueryPointer's chain of children from the root follows input shapes, as pointer events do.
Window Under(Display* d, int x, int y) {
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XSync(d, False);
  Window at = DefaultRootWindow(d);
  for (int depth = 0; depth < 32; ++depth) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(d, at, &root, &child, &rx, &ry, &wx, &wy, &mask) || child == 0) break;
    at = child;
  }
  return at;
}

[[noreturn]] void ReportMaps(Display* d) {
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  std::printf("watching\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != MapNotify) continue;
    std::printf("%lu %s\n", e.xmap.window, Title(d, e.xmap.window).c_str());
    std::fflush(stdout);
  }
}

unsigned long PixelAt(XImage* image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  return p & 0xffffff;
}

int Colours(Display* d, int x, int y, int w, int h) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return -1;
  std::set<unsigned long> seen;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) seen.insert(PixelAt(image, i, j));
  XDestroyImage(image);
  return static_cast<int>(seen.size());
}

unsigned long long Checksum(Display* d, int x, int y, int w, int h) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long long hash = 1469598103934665603ull;  // FNV-1a
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) hash = (hash ^ PixelAt(image, i, j)) * 1099511628211ull;
  XDestroyImage(image);
  return hash;
}

bool CursorBlank(Display* d) {
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(d, &event_base, &error_base)) {
    std::fprintf(stderr, "no XFixes\n");
    std::exit(2);
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(d);
  if (!cursor) return true;
  bool blank = true;
  const size_t n = static_cast<size_t>(cursor->width) * cursor->height;
  for (size_t i = 0; i < n; ++i)
    if ((cursor->pixels[i] >> 24) & 0xff) blank = false;
  XFree(cursor);
  return blank;
}

void SendClose(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
}

void SendMaximize(Display* d, Window w, bool on) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 1;  // from an application
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(d, False);
}

int Usage() {
  std::fprintf(stderr, "usage: x11probe find TITLE | mapped | children ID | pixel X Y | colours X Y W H | checksum X Y W H | cursor | close ID | maximize ID on|off | host W H | under X Y | map ID | unmap ID | focus | maps\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const std::string command = argv[1];
  if (command == "find" && argc == 3) {
    for (const Mapped& m : MappedTopLevels(d))
      if (Title(d, m.id) == argv[2]) std::printf("%lu\n", m.id);
  } else if (command == "mapped" && argc == 2) {
    PrintWindows(d, MappedTopLevels(d));
  } else if (command == "children" && argc == 3) {
    PrintWindows(d, MappedChildren(d, std::strtoul(argv[2], nullptr, 0)));
  } else if (command == "under" && argc == 4) {
    std::printf("%lu\n", Under(d, std::atoi(argv[2]), std::atoi(argv[3])));
  } else if (command == "host" && argc == 4) {
    Host(d, std::atoi(argv[2]), std::atoi(argv[3]));
  } else if ((command == "map" || command == "unmap") && argc == 3) {
    const Window w = std::strtoul(argv[2], nullptr, 0);
    if (command == "map") {
      XMapWindow(d, w);
    } else {
      XUnmapWindow(d, w);
    }
    XSync(d, False);
  } else if (command == "focus" && argc == 2) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    std::printf("%lu\n", focus);
  } else if (command == "maps" && argc == 2) {
    // Without an error handler a window gone before its title is read would end the watch.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ReportMaps(d);
  } else if (command == "pixel" && argc == 4) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), std::atoi(argv[2]), std::atoi(argv[3]), 1, 1, AllPlanes, ZPixmap);
    if (!image) return 1;
    std::printf("%06lx\n", PixelAt(image, 0, 0));
    XDestroyImage(image);
  } else if (command == "colours" && argc == 6) {
    std::printf("%d\n", Colours(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])));
  } else if (command == "checksum" && argc == 6) {
    std::printf("%016llx\n", Checksum(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])));
  } else if (command == "cursor" && argc == 2) {
    std::printf("%s\n", CursorBlank(d) ? "blank" : "visible");
  } else if (command == "maximize" && argc == 4) {
    SendMaximize(d, std::strtoul(argv[2], nullptr, 0), std::string(argv[3]) == "on");
  } else if (command == "close" && argc == 3) {
    SendClose(d, std::strtoul(argv[2], nullptr, 0));
  } else {
    XCloseDisplay(d);
    return Usage();
  }
  XCloseDisplay(d);
  return 0;
}
