// The host side of the hack's tests: a window as xscreensaver's daemon or settings program
// hands one over, which reports the input it gets.
//
//   hackprobe host W H    maps a white WxH window titled "Host" at 0,0 that selects button and
//                         key presses (as the daemon's window does), prints its id, then one
//                         line "press X Y" for each button press it receives, until killed
//   hackprobe under X Y   the id of the deepest window that takes pointer input at root X,Y

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Host(Display* d, int w, int h) {
  const Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, w, h, 0, 0, WhitePixel(d, DefaultScreen(d)));
  XStoreName(d, host, "Host");
  XSelectInput(d, host, ButtonPressMask | KeyPressMask);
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

// XQueryPointer's child chain from the root follows input shapes, as pointer events do.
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

}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "host" && argc == 4) Host(d, std::atoi(argv[2]), std::atoi(argv[3]));
  if (command == "under" && argc == 4) {
    std::printf("%lu\n", Under(d, std::atoi(argv[2]), std::atoi(argv[3])));
    return 0;
  }
  std::fprintf(stderr, "usage: hackprobe host W H | under X Y\n");
  return 2;
}
