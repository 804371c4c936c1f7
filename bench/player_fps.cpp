// Frames per second of whole movies through the Player (advance one frame + render), at three
// screen sizes, two qualities and 1, 2, 4 and all of the machine's threads, printed as a table
// with the CPU time a frame costs (all threads together). plane.swf is read from beside the
// executable when it is there; the other scenes are written here with our own SWF writer.
//   player_fps [SECONDS_PER_CELL]
//   player_fps --write DIR     writes the scenes' movies (shapes.swf, gradients.swf) into DIR

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "player/base/worker_pool.h"
#include "player/player.h"
#include "tools/swfwriter/build.h"
#include "tools/swfwriter/movie_writer.h"

namespace {

namespace sw = vantorel::swfwriter;
namespace swf = vantorel::player::swf;
using vantorel::player::Twips;

// Character `id` at `depth` on the first frame, moved there on the others.
swf::Tag place(uint16_t depth, uint16_t id, const swf::Matrix& m, bool move) {
  return move ? sw::move(depth, m) : sw::place(depth, id, m);
}

// Turned by `angle` and scaled alike both ways.
swf::Matrix transform(double angle, double scale, int x, int y) {
  return sw::transform(scale, scale, angle, x, y);
}

// A blob of curves around the origin, `r` twips across.
swf::Shape blob(std::mt19937& rng, int r, const swf::FillStyle& fill, bool stroke) {
  sw::ShapeBuilder b;
  b.fill1(b.add_fill(fill));
  if (stroke) {
    swf::LineStyle l;
    l.width = 40;
    l.color = {20, 20, 20, 255};
    b.line(b.add_line(l));
  }
  std::uniform_real_distribution<double> k(0.6, 1.0);
  const int n = 8;
  auto pt = [&](int i, double f) {
    double a = 2 * M_PI * i / n;
    return std::pair<int, int>{int(std::cos(a) * r * f), int(std::sin(a) * r * f)};
  };
  auto [x0, y0] = pt(0, 1.0);
  b.move_to(x0, y0);
  for (int i = 0; i < n; ++i) {
    auto [cx, cy] = pt(i, 1.0 / k(rng));
    (void)cx;
    double a = 2 * M_PI * (i + 0.5) / n, f = 1.3;
    auto [x1, y1] = pt(i + 1, 1.0);
    if (i + 1 == n) std::tie(x1, y1) = std::pair<int, int>{x0, y0};
    b.curve_to(int(std::cos(a) * r * f), int(std::sin(a) * r * f), x1, y1);
  }
  return b.shape();
}

// Many solid, stroked shapes turning: the cost of edges and coverage.
std::vector<swf::Tag> shapes_scene(int count) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> c(0, 255), x(0, 11000), y(0, 8000), r(300, 1200);
  std::vector<swf::Tag> tags;
  tags.push_back(sw::make_tag(swf::SetBackgroundColor{{230, 230, 240, 255}}));
  std::vector<std::pair<int, int>> where;
  for (int i = 0; i < count; ++i) {
    swf::DefineShape s;
    s.version = 3;
    s.id = static_cast<uint16_t>(i + 1);
    s.shape = blob(rng, r(rng), swf::FillStyle::solid({uint8_t(c(rng)), uint8_t(c(rng)), uint8_t(c(rng)), 220}), i % 3 == 0);
    s.bounds = s.edge_bounds = {Twips(-4000), Twips(4000), Twips(-4000), Twips(4000)};
    tags.push_back(sw::make_tag(s));
    where.push_back({x(rng), y(rng)});
  }
  const int frames = 24;
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < count; ++i)
      tags.push_back(place(uint16_t(i + 1), uint16_t(i + 1), transform(f * 0.1 + i, 1.0, where[i].first, where[i].second), f > 0));
    tags.push_back(sw::show_frame());
  }
  return tags;
}

// Radial gradient ellipses drifting: the cost of paint.
std::vector<swf::Tag> gradients_scene(int count) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> c(0, 255), x(0, 11000), y(0, 8000), r(800, 2500);
  std::vector<swf::Tag> tags;
  tags.push_back(sw::make_tag(swf::SetBackgroundColor{{0, 0, 0, 255}}));
  std::vector<std::pair<int, int>> where;
  for (int i = 0; i < count; ++i) {
    int radius = r(rng);
    const double s = radius / 16384.0;
    const swf::Rgba inner{uint8_t(c(rng)), uint8_t(c(rng)), uint8_t(c(rng)), 255};
    const swf::Rgba outer{uint8_t(c(rng)), uint8_t(c(rng)), uint8_t(c(rng)), 200};
    sw::ShapeBuilder b;
    b.fill1(b.add_fill(sw::gradient_fill(swf::FillKind::RadialGradient, sw::transform(s, s, 0, 0, 0),
                                         {{0, inner}, {160, outer}, {255, {0, 0, 0, 0}}})));
    b.ellipse(0, 0, radius, radius * 3 / 4);
    tags.push_back(sw::shape_tag(static_cast<uint16_t>(i + 1), b));
    where.push_back({x(rng), y(rng)});
  }
  for (int f = 0; f < 24; ++f) {
    for (int i = 0; i < count; ++i)
      tags.push_back(place(uint16_t(i + 1), uint16_t(i + 1), transform(0, 1.0, where[i].first + f * 40, where[i].second), f > 0));
    tags.push_back(sw::show_frame());
  }
  return tags;
}

std::string write_scene(const std::string& name, const std::vector<swf::Tag>& tags) {
  const swf::Header h = sw::header(11000, 8000, 24, 24);  // 550 x 400
  // Named per process: two runs at once must not write over each other's movies.
  auto path = (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string();
  sw::write_file(path, sw::write_movie(h, tags));
  return path;
}

// CPU seconds of the whole process so far (every thread's).
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Rate {
  double fps = -1;
  double cpu_ms = -1;  // CPU milliseconds a frame, all threads together
};

Rate measure(const std::string& movie, int w, int h, const char* quality, int threads, double seconds) {
  vantorel::player::Player p;
  p.set_quality(quality);
  p.set_threads(threads);
  p.load(movie);
  if (!p.notice().empty()) return {};
  p.play();
  vantorel::player::Frame frame;
  p.step_frame();
  p.render(frame, w, h);  // warm-up: first-use decoding and allocation
  using clock = std::chrono::steady_clock;
  auto start = clock::now();
  const double cpu0 = cpu_seconds();
  int frames = 0;
  double elapsed = 0;
  while (frames < 5 || elapsed < seconds) {
    p.step_frame();
    p.render(frame, w, h);
    ++frames;
    elapsed = std::chrono::duration<double>(clock::now() - start).count();
  }
  return {frames / elapsed, (cpu_seconds() - cpu0) * 1000 / frames};
}

}  // namespace

int main(int argc, char** argv) {
  // player_fps --write DIR: only writes the scenes' movies there (for bench/saver_cost.sh).
  if (argc == 3 && std::string(argv[1]) == "--write") {
    const std::filesystem::path dir = argv[2];
    const swf::Header h = sw::header(11000, 8000, 24, 24);
    sw::write_file((dir / "shapes.swf").string(), sw::write_movie(h, shapes_scene(200)));
    sw::write_file((dir / "gradients.swf").string(), sw::write_movie(h, gradients_scene(60)));
    return 0;
  }
  double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (!(seconds > 0)) seconds = 1.0;
  struct Movie {
    std::string name, path;
  };
  std::vector<Movie> movies;
  auto plane = std::filesystem::path(argv[0]).parent_path() / "plane.swf";
  if (std::filesystem::exists(plane)) movies.push_back({"plane.swf", plane.string()});
  movies.push_back({"shapes (200 blobs)", write_scene("vantorel_bench_shapes.swf", shapes_scene(200))});
  movies.push_back({"gradients (60 radial)", write_scene("vantorel_bench_gradients.swf", gradients_scene(60))});
  const struct {
    int w, h;
  } sizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
  const char* qualities[] = {"High", "Low"};

  std::vector<int> thread_counts;
  for (int t : {1, 2, 4, vantorel::player::base::machine_threads()})
    if (t <= vantorel::player::base::machine_threads() &&
        std::find(thread_counts.begin(), thread_counts.end(), t) == thread_counts.end())
      thread_counts.push_back(t);

  std::printf("%-24s %-10s %8s %10s %10s %10s %10s\n", "movie", "size", "threads", "High fps",
              "High CPU", "Low fps", "Low CPU");
  for (const Movie& m : movies) {
    for (const auto& s : sizes) {
      for (int threads : thread_counts) {
        Rate r[2];
        for (int q = 0; q < 2; ++q) r[q] = measure(m.path, s.w, s.h, qualities[q], threads, seconds);
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", s.w, s.h);
        std::printf("%-24s %-10s %8d %10.1f %8.2fms %10.1f %8.2fms\n", m.name.c_str(), size, threads,
                    r[0].fps, r[0].cpu_ms, r[1].fps, r[1].cpu_ms);
        std::fflush(stdout);
      }
    }
  }
  std::error_code ec;
  for (const Movie& m : movies)
    if (m.path != plane.string()) std::filesystem::remove(m.path, ec);
  return 0;
}
