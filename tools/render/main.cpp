// vantorel-render MOVIE OUT.png [--frame N] [--size WxH] [--quality Q] [--threads N]
// Plays a movie headless up to a frame and writes that frame as a PNG.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "player/player.h"
#include "tools/render/png_io.h"

namespace {

constexpr int kMaxSide = 8192;
constexpr int kMaxFrame = 1000000;

const char kHelp[] =
    "usage: vantorel-render MOVIE OUT.png [--frame N] [--size WxH] [--quality Q] [--threads N]\n"
    "  --frame N    the frame to draw, counting from 1 (default 1); the movie loops as it\n"
    "               plays, so N may be beyond its last frame\n"
    "  --size WxH   the picture size (default: the movie's own stage size); the whole stage\n"
    "               is shown, aspect kept, centred on the background colour\n"
    "  --quality Q  Low, High (default), Best, AutoLow or AutoHigh\n"
    "  --threads N  draw on N threads (default: one a core); the picture is the same\n"
    "A movie that cannot be played (missing, not a SWF, ActionScript 3, damaged) prints its\n"
    "notice on stderr and exits with status 1 without writing a PNG.\n";

// Bad arguments end with status 2, while a movie that cannot be played or a picture that cannot be
// written ends with status 1, so a calling script can tell them apart.
int fail_usage(const std::string& why) {
  std::cerr << "vantorel-render: " << why << "\n" << kHelp;
  return 2;
}

bool parse_size(const std::string& s, int& w, int& h) {
  char x = 0;
  char rest = 0;
  // The fourth conversion is there to catch trailing text: a result of exactly 3 means number,
  // character, number and nothing more. "640x480" gives 3 and passes, "640x480p" gives 4 and
  // "640x" gives 2, so both are refused.
  return std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X') &&
         w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

}  // namespace

int main(int argc, char** argv) {
  std::string movie, out, quality = "High";
  int frame = 1, width = 0, height = 0, threads = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    }
    bool has_value = i + 1 < argc;
    if (a == "--frame" && has_value) {
      // atoi gives 0 for text that does not start with a number, and the range check below refuses
      // that together with 0 and negative counts.
      frame = std::atoi(argv[++i]);
      if (frame < 1 || frame > kMaxFrame) return fail_usage("bad --frame");
    } else if (a == "--size" && has_value) {
      if (!parse_size(argv[++i], width, height)) return fail_usage("bad --size");
    } else if (a == "--quality" && has_value) {
      quality = argv[++i];
      if (!vantorel::player::quality_from_text(quality)) return fail_usage("bad --quality");
    } else if (a == "--threads" && has_value) {
      threads = std::atoi(argv[++i]);
      if (threads < 1 || threads > 64) return fail_usage("bad --threads");
    } else if (!a.empty() && a[0] == '-') {
      // An option in last place, with no value after it, also ends up here.
      return fail_usage("unknown option " + a);
    } else if (movie.empty()) {
      movie = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return fail_usage("too many arguments");
    }
  }
  if (movie.empty() || out.empty()) return fail_usage("MOVIE and OUT.png are needed");

  vantorel::player::Player player;
  player.set_quality(quality);
  player.set_threads(threads);
  player.load(movie);
  // The outcome of load is read from the notice, so this check has to come before the movie is
  // asked for its size or stepped.
  if (!player.notice().empty()) {
    std::cerr << player.notice() << "\n";
    return 1;
  }
  auto info = player.movie_info();
  // Width is still 0 only when --size was not given, since parse_size accepts no zero. Each side
  // is capped on its own: a 10000x5000 stage gives an 8192x5000 picture.
  if (width == 0) {
    width = info ? std::min(info->width, kMaxSide) : 0;
    height = info ? std::min(info->height, kMaxSide) : 0;
  }
  if (width <= 0 || height <= 0) {
    std::cerr << "The movie has no stage size; give --size\n";
    return 1;
  }
  player.play();
  // Frame 1 already takes one step, so frame N takes N steps, and only the last state is drawn.
  for (int i = 0; i < frame; ++i) player.step_frame();
  vantorel::player::Frame picture;
  player.render(picture, width, height);
  auto written = vantorel::tools::write_png(out, vantorel::tools::to_rgba(picture));
  if (!written) {
    std::cerr << written.error().message << "\n";
    return 1;
  }
  return 0;
}
