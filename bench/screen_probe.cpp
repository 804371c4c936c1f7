// What bench/saver_cost.sh reads off the X display, and one fact about a movie.
//
//   screen_probe first-paint SECONDS CMD [ARG...]
//       starts CMD and prints the milliseconds from its exec until the centre of the screen
//       first shows a colour that is neither what it showed before nor black (the saver's
//       default background), or "timeout"; then ends CMD with SIGTERM
//   screen_probe frames SECONDS
//       waits for the largest mapped top-level window, then for SECONDS counts the frames
//       drawn into it: X DAMAGE reports, where reports closer together than 4 ms (one frame
//       put in several rectangles) count once
//   screen_probe rate MOVIE
//       the movie's declared frame rate
//
// A tool for benchmarks: it checks nothing and never fails on a figure.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "player/player.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

unsigned long centre_pixel(Display* d) {
  const int screen = DefaultScreen(d);
  const int x = DisplayWidth(d, screen) / 2, y = DisplayHeight(d, screen) / 2;
  XImage* image = XGetImage(d, RootWindow(d, screen), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

int first_paint(Display* d, double seconds, char** command) {
  const unsigned long before = centre_pixel(d);
  const Clock::time_point t0 = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 1;
  }
  if (child == 0) {
    // Its complaints (no sound server on a private display) would garble the table.
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(command[0], command);
    _exit(127);
  }
  double found = -1;
  while (ms_since(t0) < seconds * 1000) {
    const unsigned long now = centre_pixel(d);
    if (now != before && now != 0) {
      found = ms_since(t0);
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "screen_probe: %s ended before drawing\n", command[0]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (found < 0) {
    std::printf("timeout\n");
    return 1;
  }
  std::printf("%.1f\n", found);
  return 0;
}

Window largest_window(Display* d) {
  Window root_back = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window best = 0;
  long best_area = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput) continue;
    const long area = long(a.width) * a.height;
    if (area > best_area) best = children[i], best_area = area;
  }
  if (children) XFree(children);
  return best;
}

int frames(Display* d, double seconds) {
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(d, &event_base, &error_base)) {
    std::fprintf(stderr, "screen_probe: the X server has no DAMAGE extension\n");
    return 1;
  }
  Window target = 0;
  for (int i = 0; i < 200 && !target; ++i) {
    target = largest_window(d);
    if (!target) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (!target) {
    std::fprintf(stderr, "screen_probe: no window was mapped\n");
    return 1;
  }
  const Damage damage = XDamageCreate(d, target, XDamageReportNonEmpty);
  XSync(d, False);
  const Clock::time_point t0 = Clock::now();
  Clock::time_point last{};
  long count = 0;
  const int fd = ConnectionNumber(d);
  while (ms_since(t0) < seconds * 1000) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != event_base + XDamageNotify) continue;
      XDamageSubtract(d, damage, None, None);
      const Clock::time_point now = Clock::now();
      if (count == 0 || now - last > std::chrono::milliseconds(4)) ++count;
      last = now;
    }
    XFlush(d);
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 5);
  }
  XDamageDestroy(d, damage);
  std::printf("%ld\n", count);
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: screen_probe first-paint SECONDS CMD [ARG...]\n"
               "       screen_probe frames SECONDS\n"
               "       screen_probe rate MOVIE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  if (command == "rate") {
    vantorel::player::Player player;
    player.load(argv[2]);
    const auto info = player.movie_info();
    if (!info) {
      std::fprintf(stderr, "screen_probe: %s: %s\n", argv[2], player.notice().c_str());
      return 1;
    }
    std::printf("%g\n", info->frame_rate);
    return 0;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "screen_probe: no X display\n");
    return 1;
  }
  const double seconds = std::atof(argv[2]);
  int status = 2;
  if (command == "first-paint" && argc >= 4) status = first_paint(d, seconds, argv + 3);
  else if (command == "frames") status = frames(d, seconds);
  else status = usage();
  XCloseDisplay(d);
  return status;
}
