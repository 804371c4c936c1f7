// flatten-probe CASE_DIR... [--list]
// A developer's tool, never installed: plays corpus cases with an alternative curve
// flattening, chosen by environment variables, and prints how many pixels of each case's
// images differ from the expected ones. With --list, every differing pixel is printed with the
// curves that pass near it: where on its row the exact curve and the chords cross.
//
// It defines flatten_quad itself, so the linker takes this one instead of the renderer's.
//   FLAT_RULE  0 uniform steps (the renderer's), 1 uniform rounded up to a power of two,
//              2 uniform after splitting at the y extremum, 3 recursive halving until the
//              control point lies within FLAT_TOL of the chord, 4 steps from the control
//              polygon's length (FLAT_LEN px a step), 5 forward differencing in fixed point
//   FLAT_TOL   the tolerance (px), default 0.11
//   FLAT_SNAP  when > 0, every point is rounded to 1/FLAT_SNAP px
//   FLAT_SCALE the measure is taken in units this many to a pixel (20: twips)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "player/render/coverage.h"
#include "player/render/flatten.h"
#include "tools/corpus/run_case.h"
#include "tools/render/png_io.h"

namespace vantorel::player::render {

namespace {

// An unset variable gives the fallback, but a set one that is not numeric gives 0, as atof does.
// The environment is read again on every call.
double env(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v ? std::atof(v) : fallback;
}

// One flattened curve as recorded for --list. chords starts with p0, so it holds one point more
// than there are segments.
struct Curve {
  Point p0, c, p1;
  std::vector<Point> chords;
  float tolerance;
};

// Guards both curves and lines_seen, which flatten_quad and the Coverage::add wrapper append to
// while a case plays.
std::mutex curves_mutex;
std::vector<Curve> curves;

// Evaluated in double and narrowed to float at the end, so t = 0 and t = 1 give exactly p0 and p1.
Point at(Point p0, Point c, Point p1, double t) {
  const double u = 1 - t;
  return {float(u * u * p0.x + 2 * u * t * c.x + t * t * p1.x),
          float(u * u * p0.y + 2 * u * t * c.y + t * t * p1.y)};
}

// With a grid of 20, 1.03 becomes round(20.6) / 20 = 1.05. A grid of 0 or less leaves the point
// alone.
Point snap(Point p, double grid) {
  if (grid <= 0) return p;
  return {float(std::round(p.x * grid) / grid), float(std::round(p.y * grid) / grid)};
}

// Appends n points and leaves out p0, which the caller already has. The last one is p1 itself,
// neither computed nor snapped, so the next segment of the path joins without a gap.
void uniform(Point p0, Point c, Point p1, int n, double grid, std::vector<Point>& out) {
  for (int i = 1; i < n; ++i) out.push_back(snap(at(p0, c, p1, double(i) / n), grid));
  out.push_back(p1);
}

// n equal steps leave a quadratic at most |p0 - 2c + p1| / (4 n^2) from its chords, and this
// solves that for n. For (0,0) (5,10) (10,0) the length is 20; with a tolerance of 0.11, sqrt(20 /
// 0.44) = 6.7 gives 7 steps.
int uniform_count(Point p0, Point c, Point p1, double tol, double scale) {
  const double ddx = (double(p0.x) - 2.0 * c.x + p1.x) * scale;
  const double ddy = (double(p0.y) - 2.0 * c.y + p1.y) * scale;
  const double dd = std::sqrt(ddx * ddx + ddy * ddy);
  const double steps = std::ceil(std::sqrt(dd / (4.0 * tol * scale)));
  // The range is tested while steps is still a double, so a huge or infinite value becomes
  // kMaxCurveSegments without an overflowing cast. A NaN fails the first test and gives 1.
  return steps > 1 ? (steps < kMaxCurveSegments ? int(steps) : kMaxCurveSegments) : 1;
}

// Each halving divides the midpoint distance by four: 5, 1.25, 0.31, 0.08 meets a tolerance of
// 0.11 at depth 3, which makes 8 chords. The depth limit of 7 caps a curve at 128 chords. The left
// half goes first, so points are appended in path order.
void halve(Point p0, Point c, Point p1, double tol, int depth, std::vector<Point>& out) {
  // Distance of the curve's midpoint from the chord's midpoint: |p0 - 2c + p1| / 4.
  const double dx = (double(p0.x) - 2.0 * c.x + p1.x) / 4, dy = (double(p0.y) - 2.0 * c.y + p1.y) / 4;
  if (depth >= 7 || std::sqrt(dx * dx + dy * dy) <= tol) {
    out.push_back(p1);
    return;
  }
  const Point c0{(p0.x + c.x) / 2, (p0.y + c.y) / 2}, c1{(c.x + p1.x) / 2, (c.y + p1.y) / 2};
  const Point m{(c0.x + c1.x) / 2, (c0.y + c1.y) / 2};
  halve(p0, c0, m, tol, depth + 1, out);
  halve(m, c1, p1, tol, depth + 1, out);
}

}  // namespace

// Appends the chord ends after p0 to out by the rule chosen in the environment, then records the
// curve and its chords for list_pixels.
void flatten_quad(Point p0, Point c, Point p1, Flattening flattening, std::vector<Point>& out) {
  const int rule = int(env("FLAT_RULE", 0));
  // Only tolerances around 0.11 take part in the experiment; the others keep uniform steps without
  // snapping, whatever FLAT_RULE says. A band is used because comparing floats for equality would
  // be fragile.
  const bool low = flattening.tolerance > 0.105f && flattening.tolerance < 0.115f;
  const bool glyph = flattening.tolerance < 0.02f;
  const double tol = low ? env("FLAT_TOL", flattening.tolerance)
                         : glyph ? env("FLAT_GTOL", flattening.tolerance) : flattening.tolerance;
  const double grid = low ? env("FLAT_SNAP", 0) : 0;
  const double scale = env("FLAT_SCALE", 1);
  // out may already hold earlier points of the path; those from here on belong to this curve.
  const size_t first = out.size();
  if (!low || rule == 0) {
    uniform(p0, c, p1, uniform_count(p0, c, p1, tol, scale), grid, out);
  } else if (rule == 1) {
    // A count of 7 becomes 8, while 8 stays 8.
    int n = uniform_count(p0, c, p1, tol, scale), p = 1;
    while (p < n) p *= 2;
    uniform(p0, c, p1, p, grid, out);
  } else if (rule == 2) {
    // The y derivative is zero at t = (p0.y - c.y) / (p0.y - 2 c.y + p1.y): for y values 0, 10, 0
    // that is -10 / -20 = 0.5. A zero denominator means y has no turning point, and -1 sends it to
    // the unsplit branch.
    const double den = double(p0.y) - 2.0 * c.y + p1.y;
    const double t = den != 0 ? (double(p0.y) - c.y) / den : -1;
    if (t > 0 && t < 1) {
      const Point m = at(p0, c, p1, t);
      // The control points of the two parts, found by interpolating along the control polygon at
      // t. Each part is monotonic in y and gets its own step count.
      const Point c0{float(p0.x + (c.x - p0.x) * t), float(p0.y + (c.y - p0.y) * t)};
      const Point c1{float(c.x + (p1.x - c.x) * t), float(c.y + (p1.y - c.y) * t)};
      uniform(p0, c0, m, uniform_count(p0, c0, m, tol, scale), grid, out);
      uniform(m, c1, p1, uniform_count(m, c1, p1, tol, scale), grid, out);
    } else {
      uniform(p0, c, p1, uniform_count(p0, c, p1, tol, scale), grid, out);
    }
  } else if (rule == 3) {
    halve(p0, c, p1, tol, 0, out);
  } else if (rule == 4) {
    const double len = std::hypot(c.x - p0.x, c.y - p0.y) + std::hypot(p1.x - c.x, p1.y - c.y);
    int n = int(std::ceil(len / env("FLAT_LEN", 4)));
    // A curve whose three points coincide has length 0 and would get no steps; it still needs one
    // to reach p1.
    n = std::clamp(n, 1, kMaxCurveSegments);
    uniform(p0, c, p1, n, grid, out);
  } else if (rule == 6 || rule == 7) {
    const double ddx = std::fabs(double(p0.x) - 2.0 * c.x + p1.x), ddy = std::fabs(double(p0.y) - 2.0 * c.y + p1.y);
    // Cheaper measures in place of the Euclidean length: for second differences of 3 and 4 (length
    // 5), rule 6 takes 4 and rule 7 takes 7.
    const double dd = rule == 6 ? std::max(ddx, ddy) : ddx + ddy;
    const double steps = std::ceil(std::sqrt(dd / (4.0 * tol)));
    const int n = steps > 1 ? (steps < kMaxCurveSegments ? int(steps) : kMaxCurveSegments) : 1;
    uniform(p0, c, p1, n, grid, out);
  } else if (rule == 9) {
    const double ax = std::fabs(double(p0.x) - 2.0 * c.x + p1.x), ay = std::fabs(double(p0.y) - 2.0 * c.y + p1.y);
    const double hi = std::max(ax, ay), lo = std::min(ax, ay);
    const int norm = int(env("FLAT_NORM", 1));
    // Estimates of the length from the larger and smaller component. For 4 and 3 (true length 5)
    // they give 5.5, 4.75, 5.125 and about 5.24.
    const double dd = norm == 1 ? hi + lo / 2 : norm == 2 ? hi + lo / 4 : norm == 3 ? hi + 3 * lo / 8 : hi + lo * 0.4142;
    const double steps = std::ceil(std::sqrt(dd / (4.0 * tol)));
    const int n = steps > 1 ? (steps < kMaxCurveSegments ? int(steps) : kMaxCurveSegments) : 1;
    uniform(p0, c, p1, n, grid, out);
  } else if (rule == 8) {
    // Halving in integer units (FLAT_SCALE to a pixel), midpoints floored.
    struct I { long long x, y; };
    auto toi = [&](Point p) { return I{std::llround(p.x * scale), std::llround(p.y * scale)}; };
    const double lim = tol * scale;
    // A std::function because the lambda has to call itself.
    std::function<void(I, I, I, int)> rec = [&](I a, I k, I b, int depth) {
      const long long dx = std::llabs(a.x - 2 * k.x + b.x), dy = std::llabs(a.y - 2 * k.y + b.y);
      const double m = env("FLAT_NORM", 0) == 1 ? double(std::max(dx, dy)) : env("FLAT_NORM", 0) == 2 ? double(dx + dy) : std::hypot(double(dx), double(dy));
      if (depth >= 7 || m / 4 <= lim) {
        out.push_back({float(b.x / scale), float(b.y / scale)});
        return;
      }
      // The shift rounds down for negative sums too: -3 >> 1 is -2, where -3 / 2 would be -1.
      const I c0{(a.x + k.x) >> 1, (a.y + k.y) >> 1}, c1{(k.x + b.x) >> 1, (k.y + b.y) >> 1};
      // Taken from the three original points with one rounding, not from c0 and c1. For 0, 1, 2
      // this gives 4 >> 2 = 1, while averaging the floored midpoints 0 and 1 would give 0.
      const I mid{(a.x + 2 * k.x + b.x) >> 2, (a.y + 2 * k.y + b.y) >> 2};
      rec(a, c0, mid, depth + 1);
      rec(mid, c1, b, depth + 1);
    };
    rec(toi(p0), toi(c), toi(p1), 0);
    // The recursion ends on p1 rounded to the integer grid; the exact point is put back so the
    // path stays joined. rec adds at least one point, so back() exists.
    out.back() = p1;
  } else if (rule == 5) {
    const int n = uniform_count(p0, c, p1, tol, scale);
    const double fp = env("FLAT_FP", 16);
    // x(t) = p0 + 2(c - p0) t + (p0 - 2c + p1) t^2, stepped by 1/n with integer maths.
    auto step = [&](double a0, double a1, double a2, std::vector<double>& v) {
      // d1 is the first difference and d2 the constant second difference, both rounded to 1/fp.
      // For 0, 10, 0 with n = 2 and fp = 16, d1 = 80 and d2 = -160, so x runs 80, 0, which is 5
      // and 0.
      const double h = 1.0 / n;
      long long x = std::llround(a0 * fp);
      long long d1 = std::llround((2 * (a1 - a0) * h + (a0 - 2 * a1 + a2) * h * h) * fp);
      const long long d2 = std::llround(2 * (a0 - 2 * a1 + a2) * h * h * fp);
      for (int i = 1; i <= n; ++i) {
        x += d1;
        d1 += d2;
        v.push_back(double(x) / fp);
      }
    };
    std::vector<double> xs, ys;
    step(p0.x, c.x, p1.x, xs);
    step(p0.y, c.y, p1.y, ys);
    // The last stepped point is dropped for p1 because the rounding of d1 and d2 accumulates over
    // the steps.
    for (int i = 0; i + 1 < n; ++i) out.push_back({float(xs[i]), float(ys[i])});
    out.push_back(p1);
  }
  {
    std::lock_guard<std::mutex> lock(curves_mutex);
    // Keeps the tolerance the caller asked for, not the one the environment put in its place.
    Curve cv{p0, c, p1, {p0}, flattening.tolerance};
    cv.chords.insert(cv.chords.end(), out.begin() + long(first), out.end());
    curves.push_back(std::move(cv));
  }
}

}  // namespace vantorel::player::render

// Every segment scan converted, in device space (linked with --wrap).
std::vector<vantorel::player::render::Line> lines_seen;
// With the linker's --wrap, calls to Coverage::add go to the __wrap_ function and __real_ names
// the original. The names carry the mangled signature, so a change to add's parameters, class or
// namespace must be repeated here and in the link option. The object comes first as an ordinary
// argument.
extern "C" void __real__ZN8vantorel6player6render8Coverage3addERKNS1_4LineE(
    vantorel::player::render::Coverage*, const vantorel::player::render::Line&);
extern "C" void __wrap__ZN8vantorel6player6render8Coverage3addERKNS1_4LineE(
    vantorel::player::render::Coverage* self, const vantorel::player::render::Line& l) {
  {
    std::lock_guard<std::mutex> lock(vantorel::player::render::curves_mutex);
    lines_seen.push_back(l);
  }
  __real__ZN8vantorel6player6render8Coverage3addERKNS1_4LineE(self, l);
}

namespace {

using vantorel::player::render::Curve;
using vantorel::player::render::Point;
using vantorel::player::render::curves;

// The x where a polyline crosses the row y, nearest to x_near; NAN when none.
double crossing(const std::vector<Point>& pts, double y, double x_near) {
  double best = NAN;
  for (size_t i = 1; i < pts.size(); ++i) {
    const Point a = pts[i - 1], b = pts[i];
    // An end exactly on the row counts as above it, so a vertex shared by two segments yields one
    // crossing. Horizontal segments are skipped as well, which keeps the division below from
    // dividing by zero.
    if ((a.y <= y) == (b.y <= y)) continue;
    const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    if (std::isnan(best) || std::fabs(x - x_near) < std::fabs(best - x_near)) best = x;
  }
  return best;
}

// Pairs each NAME.png in save with NAME.expected.png in dir, and skips pairs that cannot be read
// or differ in width. It reads curves and lines_seen as the last case left them, so it must run
// before they are cleared.
void list_pixels(const std::string& dir, const std::string& save) {
  for (const auto& entry : std::filesystem::directory_iterator(save)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    auto actual = vantorel::tools::read_png(entry.path().string());
    auto expected = vantorel::tools::read_png(dir + "/" + entry.path().stem().string() + ".expected.png");
    if (!actual || !expected || actual->width != expected->width) continue;
    for (int y = 0; y < actual->height; ++y) {
      for (int x = 0; x < actual->width; ++x) {
        const size_t i = (size_t(y) * actual->width + x) * 4;
        int diff = 0;
        for (int k = 0; k < 4; ++k)
          diff = std::max(diff, std::abs(int(actual->rgba[i + k]) - int(expected->rgba[i + k])));
        // Channel differences up to 3 are not listed. Alpha counts here although only the colour
        // is printed.
        if (diff <= 3) continue;
        std::printf("  %s (%d,%d) got %02x%02x%02x want %02x%02x%02x\n", name.c_str(), x, y,
                    actual->rgba[i], actual->rgba[i + 1], actual->rgba[i + 2], expected->rgba[i],
                    expected->rgba[i + 1], expected->rgba[i + 2]);
        // With NEIGH set, the surrounding 7 by 5 pixels are printed too, as got/want, without
        // those outside the image.
        if (std::getenv("NEIGH")) {
          for (int yy = y - 2; yy <= y + 2; ++yy) {
            std::printf("     ");
            for (int xx = x - 3; xx <= x + 3; ++xx) {
              if (xx < 0 || yy < 0 || xx >= actual->width || yy >= actual->height) continue;
              const size_t j = (size_t(yy) * actual->width + xx) * 4;
              std::printf(" %02x%02x%02x/%02x%02x%02x", actual->rgba[j], actual->rgba[j + 1], actual->rgba[j + 2],
                          expected->rgba[j], expected->rgba[j + 1], expected->rgba[j + 2]);
            }
            std::printf("\n");
          }
        }
        // Crossings are taken at the pixel's centre and printed relative to it, so a positive
        // offset lies to the right.
        const double cy = y + 0.5, cx = x + 0.5;
        for (const auto& l : lines_seen) {
          if ((l.y0 <= cy) == (l.y1 <= cy)) continue;
          const double xl = l.x0 + (l.x1 - l.x0) * (cy - l.y0) / (l.y1 - l.y0);
          if (std::fabs(xl - cx) > 1.0) continue;
          std::printf("    line (%.4f,%.4f) (%.4f,%.4f) at %.4f\n", l.x0, l.y0, l.x1, l.y1, xl - cx);
        }
        for (const Curve& cv : curves) {
          std::vector<Point> exact;
          // 400 short steps stand in for the exact curve, so that crossing() can measure it the
          // same way as the chords.
          for (int s = 0; s <= 400; ++s) exact.push_back(vantorel::player::render::at(cv.p0, cv.c, cv.p1, s / 400.0));
          const double xe = crossing(exact, cy, cx);
          if (std::isnan(xe) || std::fabs(xe - cx) > 1.0) continue;
          // A row that cuts the curve just inside its extremum can miss the chords altogether; the
          // chord offset then prints as nan.
          const double xc = crossing(cv.chords, cy, cx);
          std::printf("    curve (%.3f,%.3f) (%.3f,%.3f) (%.3f,%.3f) n=%zu tol %.2f exact %.4f chord %.4f\n",
                      cv.p0.x, cv.p0.y, cv.c.x, cv.c.y, cv.p1.x, cv.p1.y, cv.chords.size() - 1, cv.tolerance,
                      xe - cx, xc - cx);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool list = false;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--list") list = true;
    else dirs.push_back(argv[i]);
  }
  long total = 0;
  for (const std::string& dir : dirs) {
    // Start each case empty, or list_pixels would match pixels against the curves of the case
    // before.
    curves.clear();
    lines_seen.clear();
    const std::string save = std::filesystem::temp_directory_path().string() + "/flatten-probe";
    // Images left by an earlier case would otherwise be compared with this one's expected files.
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    auto r = vantorel::corpus::run_case(dir, list ? save : "");
    long values = 0;
    // The count is read from the text after the first ": ", so a reason of the form "a: 42 b" adds
    // 42. Without that separator, or without digits after it, the case adds 0.
    if (auto p = r.reason.find(": "); p != std::string::npos) values = std::atol(r.reason.c_str() + p + 2);
    total += values;
    std::printf("%s %s %s\n", vantorel::corpus::outcome_text(r.outcome), dir.c_str(), r.reason.c_str());
    if (list) list_pixels(dir, save);
  }
  std::printf("total %ld\n", total);
}
