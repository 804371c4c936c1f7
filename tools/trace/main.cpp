// vantorel-trace MOVIE [--frames N]
// Plays a movie headless for N frames and prints what its scripts trace, one line each.

#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>
#include <string>

#include "player/player.h"

namespace {

constexpr int kMaxFrames = 1000000;

const char kHelp[] =
    "usage: vantorel-trace MOVIE [--frames N] [--notes] [--clock UTC_MS,ZONE_MINUTES]\n"
    "  --frames N  frames to play, counting the first (default 1)\n"
    "  --clock T,Z scripts see the wall clock stopped at T ms since 1970 UTC in a zone Z\n"
    "              minutes ahead of UTC, and getTimer counts frame periods\n"
    "  --notes     also print, on stderr, why scripts were ended (bad jumps, budgets)\n"
    "A movie that cannot be played prints its notice on stderr and exits with status 1.\n";

// Returns the exit status 2 so that main can return the call directly. Status 1 is kept for movies
// that cannot be played.
int fail_usage(const std::string& why) {
  std::cerr << "vantorel-trace: " << why << "\n" << kHelp;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string movie;
  int frames = 1;
  bool notes = false;
  std::optional<std::pair<double, double>> clock;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    }
    // If the value is missing, the option falls through to the branch for unknown options and ends
    // in a usage error.
    if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
      // atoi gives 0 for text that is not a number, so the lower bound rejects that as well.
      if (frames < 1 || frames > kMaxFrames) return fail_usage("bad --frames");
    } else if (a == "--notes") {
      notes = true;
    } else if (a == "--clock" && i + 1 < argc) {
      std::string t = argv[++i];
      // The value splits at its first comma: "0,60" means 0 ms and a zone 60 minutes ahead of UTC.
      size_t comma = t.find(',');
      if (comma == std::string::npos) return fail_usage("bad --clock");
      clock = std::make_pair(std::atof(t.substr(0, comma).c_str()), std::atof(t.substr(comma + 1).c_str()));
    } else if (!a.empty() && a[0] == '-') {
      return fail_usage("unknown option " + a);
    } else if (movie.empty()) {
      movie = a;
    } else {
      return fail_usage("one movie only");
    }
  }
  if (movie.empty()) return fail_usage("no movie");
  vantorel::player::Player p;
  // Set before load and play, so that the clock is already fixed when the first frame runs.
  if (clock) p.set_fixed_clock(clock->first, clock->second);
  p.load(movie);
  if (!p.notice().empty()) {
    std::cerr << "vantorel-trace: " << p.notice() << "\n";
    return 1;
  }
  p.play();
  for (int f = 0; f < frames; ++f) {
    p.step_frame();
    // The trace is taken after every step, so lines come out frame by frame. Notes go to stderr
    // and leave the trace on stdout unmixed.
    for (const std::string& line : p.take_trace()) std::cout << line << "\n";
    if (notes) {
      for (const std::string& line : p.take_script_notes()) std::cerr << "note: " << line << "\n";
    }
  }
  return 0;
}
