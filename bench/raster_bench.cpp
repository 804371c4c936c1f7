// Draws the same scenes at 1920x1080 with our rasterizer and with Cairo, and prints a table of
// times and the ratio Cairo / ours (above 1: we are faster), on 1, 2, 4 and all threads: the
// frame is cut into bands of rows, each drawn on its own thread with the whole scene clipped to
// it, by our rasterizer (one renderer a band, as the stage draws) and by Cairo (one context a
// band, clipped the same way). Ours is timed at High and at Low quality; Cairo draws at its
// default. Each figure is the best of several rounds, so other work on the machine disturbs it
// little.
//
//   raster_bench [rounds] [TEXT]    (TEXT: only the scenes whose name contains it)

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "player/base/worker_pool.h"
#include "player/render/renderer.h"
#include "raster_scenes.h"

namespace {

using namespace vantorel::player::render;
using vantorel::bench::Blob;
using vantorel::bench::GradientEllipse;
using vantorel::bench::kHeight;
using vantorel::bench::kWidth;
using vantorel::player::base::WorkerPool;

using Clock = std::chrono::steady_clock;

double best_ms(int rounds, const std::function<void()>& draw) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    draw();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

std::vector<Edge> edges_of(const Blob& b) {
  std::vector<Edge> edges;
  Point from = b.start;
  for (const auto& c : b.curves) {
    edges.push_back(Edge::quad(from, c.control, c.to, 0, 1));
    from = c.to;
  }
  return edges;
}

// Quadratic to cubic: the same curve exactly.
void cairo_blob(cairo_t* cr, const Blob& b) {
  cairo_move_to(cr, b.start.x, b.start.y);
  Point from = b.start;
  for (const auto& c : b.curves) {
    cairo_curve_to(cr, from.x + 2.0 / 3 * (c.control.x - from.x), from.y + 2.0 / 3 * (c.control.y - from.y),
                   c.to.x + 2.0 / 3 * (c.control.x - c.to.x), c.to.y + 2.0 / 3 * (c.control.y - c.to.y),
                   c.to.x, c.to.y);
    from = c.to;
  }
  cairo_close_path(cr);
}

void cairo_color(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
                        (argb & 255) / 255.0, (argb >> 24) / 255.0);
}

void cairo_stop(cairo_pattern_t* p, double offset, uint32_t argb) {
  cairo_pattern_add_color_stop_rgba(p, offset, ((argb >> 16) & 255) / 255.0,
                                    ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                                    (argb >> 24) / 255.0);
}

struct Target {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight);
  Canvas canvas() { return {pixels.data(), kWidth, kHeight, kWidth}; }
  void clear(const IntRect& rows) {
    std::fill(pixels.begin() + ptrdiff_t(rows.y0) * kWidth, pixels.begin() + ptrdiff_t(rows.y1) * kWidth, 0xffffffffu);
  }
};

// A scene as both renderers draw it: ours into a canvas with options whose clip and quality
// the benchmark sets, Cairo's into a context clipped to the same band.
struct Scene {
  const char* name;
  std::function<void(Renderer&, Canvas, const DrawOptions&)> ours;
  std::function<void(cairo_t*)> theirs;
};

Scene curved_shapes() {
  auto blobs = std::make_shared<std::vector<Blob>>(vantorel::bench::curved_shapes());
  auto edges = std::make_shared<std::vector<std::vector<Edge>>>();
  for (const Blob& b : *blobs) edges->push_back(edges_of(b));
  return {"1000 curved shapes, solid, AA",
          [=](Renderer& r, Canvas c, const DrawOptions& o) {
            for (size_t i = 0; i < blobs->size(); ++i) {
              const Paint paint[] = {SolidPaint{(*blobs)[i].argb}};
              r.fill(c, (*edges)[i], paint, o);
            }
          },
          [=](cairo_t* cr) {
            for (const Blob& b : *blobs) {
              cairo_blob(cr, b);
              cairo_color(cr, b.argb);
              cairo_fill(cr);
            }
          }};
}

Scene gradient_ellipses() {
  auto all = std::make_shared<std::vector<GradientEllipse>>(vantorel::bench::gradient_ellipses());
  auto edges = std::make_shared<std::vector<std::vector<Edge>>>();
  auto paints = std::make_shared<std::vector<Paint>>();
  for (const GradientEllipse& e : *all) {
    edges->push_back(edges_of(vantorel::bench::ellipse_outline(e.centre, e.rx, e.ry)));
    GradientPaint g;
    g.kind = GradientKind::Radial;
    g.stops = {{0, e.inner}, {128, e.middle}, {255, e.outer}};
    g.device_to_gradient = (Affine::translate(e.centre.x, e.centre.y) *
                            Affine::scale(e.rx / kGradientHalfSize, e.ry / kGradientHalfSize))
                               .inverse();
    paints->push_back(std::move(g));
  }
  return {"200 radial-gradient ellipses",
          [=](Renderer& r, Canvas c, const DrawOptions& o) {
            for (size_t i = 0; i < all->size(); ++i) r.fill(c, (*edges)[i], std::span<const Paint>(&(*paints)[i], 1), o);
          },
          [=](cairo_t* cr) {
            for (const GradientEllipse& e : *all) {
              cairo_blob(cr, vantorel::bench::ellipse_outline(e.centre, e.rx, e.ry));
              // A unit circle gradient stretched to the ellipse, as ours is.
              cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
              cairo_stop(p, 0, e.inner);
              cairo_stop(p, 128 / 255.0, e.middle);
              cairo_stop(p, 1, e.outer);
              cairo_matrix_t m;
              cairo_matrix_init(&m, e.rx, 0, 0, e.ry, e.centre.x, e.centre.y);
              cairo_matrix_invert(&m);
              cairo_pattern_set_matrix(p, &m);
              cairo_set_source(cr, p);
              cairo_fill(cr);
              cairo_pattern_destroy(p);
            }
          }};
}

// Ours: one fill call per mosaic, every inner edge carrying the cells on its two sides.
// Cairo: each cell filled on its own (the seams between cells are Cairo's to keep).
Scene mosaics() {
  auto all = std::make_shared<std::vector<vantorel::bench::Mosaic>>(vantorel::bench::mosaics());
  auto edges = std::make_shared<std::vector<std::vector<Edge>>>();
  auto paints = std::make_shared<std::vector<std::vector<Paint>>>();
  for (const auto& m : *all) {
    auto style = [&](int r, int c) -> uint16_t {
      return (r < 0 || c < 0 || r >= m.rows || c >= m.columns) ? 0 : uint16_t(r * m.columns + c + 1);
    };
    std::vector<Edge> e;
    for (int r = 0; r <= m.rows; ++r)
      for (int c = 0; c < m.columns; ++c)
        e.push_back(Edge::line(m.corner(r, c), m.corner(r, c + 1), style(r - 1, c), style(r, c)));
    for (int c = 0; c <= m.columns; ++c)
      for (int r = 0; r < m.rows; ++r)
        e.push_back(Edge::line(m.corner(r, c), m.corner(r + 1, c), style(r, c), style(r, c - 1)));
    edges->push_back(std::move(e));
    std::vector<Paint> p;
    for (uint32_t color : m.colors) p.push_back(SolidPaint{color});
    paints->push_back(std::move(p));
  }
  return {"300 mosaics of 16 adjacent fills",
          [=](Renderer& r, Canvas c, const DrawOptions& o) {
            for (size_t i = 0; i < all->size(); ++i) r.fill(c, (*edges)[i], (*paints)[i], o);
          },
          [=](cairo_t* cr) {
            for (const auto& m : *all) {
              for (int r = 0; r < m.rows; ++r) {
                for (int c = 0; c < m.columns; ++c) {
                  const Point q[4] = {m.corner(r, c), m.corner(r, c + 1), m.corner(r + 1, c + 1), m.corner(r + 1, c)};
                  cairo_move_to(cr, q[0].x, q[0].y);
                  for (int k = 1; k < 4; ++k) cairo_line_to(cr, q[k].x, q[k].y);
                  cairo_close_path(cr);
                  cairo_color(cr, m.colors[size_t(r * m.columns + c)]);
                  cairo_fill(cr);
                }
              }
            }
          }};
}

// The outlines of the curved shapes stroked 1.5 px wide with round joins, as cartoon outlines are.
Scene outlines() {
  auto blobs = std::make_shared<std::vector<Blob>>(vantorel::bench::curved_shapes());
  auto paths = std::make_shared<std::vector<Path>>();
  for (const Blob& b : *blobs) {
    Path p;
    p.move_to(b.start);
    for (const auto& c : b.curves) p.quad_to(c.control, c.to);
    p.close();
    paths->push_back(std::move(p));
  }
  return {"1000 curved outlines, 1.5 px",
          [=](Renderer& r, Canvas c, const DrawOptions& o) {
            const StrokeStyle style{1.5f, Cap::Round, Cap::Round, Join::Round, 3};
            for (size_t i = 0; i < blobs->size(); ++i)
              r.stroke(c, (*paths)[i], style, SolidPaint{(*blobs)[i].argb | 0xff000000}, o);
          },
          [=](cairo_t* cr) {
            cairo_set_line_width(cr, 1.5);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (const Blob& b : *blobs) {
              cairo_blob(cr, b);
              cairo_color(cr, b.argb | 0xff000000);
              cairo_stroke(cr);
            }
          }};
}

// The four edges of the whole frame, filled with style 1.
std::vector<Edge> frame_edges() {
  return {Edge::line({0, 0}, {kWidth, 0}, 0, 1), Edge::line({kWidth, 0}, {kWidth, kHeight}, 0, 1),
          Edge::line({kWidth, kHeight}, {0, kHeight}, 0, 1), Edge::line({0, kHeight}, {0, 0}, 0, 1)};
}

// A gradient over the whole frame: a slanted linear one across it, or a radial one from its
// centre, four stops, opaque. Cairo draws the same with its default filter.
Scene frame_gradient(GradientKind kind, const char* name) {
  const uint32_t stops[4] = {0xff1040c0, 0xffe0e020, 0xff20a040, 0xffc02060};
  GradientPaint g;
  g.kind = kind;
  g.stops = {{0, stops[0]}, {90, stops[1]}, {170, stops[2]}, {255, stops[3]}};
  // Linear: across the frame's width, turned a little; radial: a circle of half the width.
  const float angle = kind == GradientKind::Linear ? 0.3f : 0.0f;
  const float scale = kind == GradientKind::Linear ? kWidth / (2 * kGradientHalfSize) : kWidth / (4 * kGradientHalfSize);
  const Affine to_device = Affine::translate(kWidth / 2.0f, kHeight / 2.0f) *
                           Affine{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0} *
                           Affine::scale(scale, scale);
  g.device_to_gradient = to_device.inverse();
  auto edges = std::make_shared<std::vector<Edge>>(frame_edges());
  return {name,
          [=](Renderer& r, Canvas c, const DrawOptions& o) {
            const Paint paint[] = {g};
            r.fill(c, *edges, paint, o);
          },
          [=](cairo_t* cr) {
            cairo_pattern_t* p = kind == GradientKind::Linear
                                     ? cairo_pattern_create_linear(-kGradientHalfSize, 0, kGradientHalfSize, 0)
                                     : cairo_pattern_create_radial(0, 0, 0, 0, 0, kGradientHalfSize);
            for (const GradientStop& s : g.stops) cairo_stop(p, s.ratio / 255.0, s.argb);
            cairo_matrix_t m;
            cairo_matrix_init(&m, to_device.a, to_device.b, to_device.c, to_device.d, to_device.tx, to_device.ty);
            cairo_matrix_invert(&m);
            cairo_pattern_set_matrix(p, &m);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
          }};
}

// A photo-sized image scaled over the whole frame, as a movie with a full-stage bitmap asks for
// every frame: smooth (bilinear) or not (nearest texel).
Scene scaled_bitmap(bool smooth) {
  const int w = 1280, h = 720;
  auto texels = std::make_shared<std::vector<uint32_t>>(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      (*texels)[size_t(y) * w + x] = 0xff000000u | uint32_t((x * 255 / w) << 16) | uint32_t((y * 255 / h) << 8) | uint32_t((x ^ y) & 255);
  const float sx = float(kWidth) / w, sy = float(kHeight) / h;
  auto edges = std::make_shared<std::vector<Edge>>(frame_edges());
  return {smooth ? "1280x720 bitmap scaled to the frame" : "the same bitmap, nearest texel",
          [=](Renderer& r, Canvas c, const DrawOptions& o) {
            const Paint paint[] = {BitmapPaint{Image{texels->data(), w, h, w}, Affine::scale(sx, sy).inverse(), false, smooth}};
            r.fill(c, *edges, paint, o);
          },
          [=](cairo_t* cr) {
            cairo_surface_t* image = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(texels->data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
            cairo_save(cr);
            cairo_scale(cr, sx, sy);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(image);
          }};
}

// The rows of band i of n.
IntRect band_of(int i, int n) { return {0, kHeight * i / n, kWidth, kHeight * (i + 1) / n}; }

// The best time of drawing the whole frame in n bands on the pool, ours at one quality.
double time_ours(const Scene& scene, Target& t, WorkerPool& pool, int n, RasterQuality quality, int rounds) {
  std::vector<std::unique_ptr<Renderer>> renderers;
  for (int i = 0; i < n; ++i) renderers.push_back(std::make_unique<Renderer>());
  return best_ms(rounds, [&] {
    pool.run(n, [&](int i) {
      const IntRect rows = band_of(i, n);
      t.clear(rows);
      DrawOptions o;
      o.clip = rows;
      o.quality = quality;
      scene.ours(*renderers[size_t(i)], t.canvas(), o);
    });
  });
}

double time_cairo(const Scene& scene, Target& t, WorkerPool& pool, int n, int rounds) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(t.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
  const double ms = best_ms(rounds, [&] {
    pool.run(n, [&](int i) {
      const IntRect rows = band_of(i, n);
      t.clear(rows);
      cairo_t* cr = cairo_create(surface);
      cairo_rectangle(cr, rows.x0, rows.y0, rows.x1 - rows.x0, rows.y1 - rows.y0);
      cairo_clip(cr);
      scene.theirs(cr);
      cairo_destroy(cr);
    });
    cairo_surface_flush(surface);
  });
  cairo_surface_destroy(surface);
  return ms;
}

// How far apart the two pictures are: the largest channel difference and the share of pixels
// differing by more than 8, so a fast but wrong drawing shows up in the table.
void print_agreement(const Target& a, const Target& b) {
  int worst = 0;
  size_t off = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    int d = 0;
    for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((a.pixels[i] >> s) & 255) - int((b.pixels[i] >> s) & 255)));
    worst = std::max(worst, d);
    off += d > 8;
  }
  std::printf("    pictures: largest channel difference %d, %.3f%% of pixels differ by more than 8\n",
              worst, 100.0 * double(off) / double(a.pixels.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const char* only = argc > 2 ? argv[2] : nullptr;
  const int all = vantorel::player::base::machine_threads();
  std::vector<int> thread_counts;
  for (int n : {1, 2, 4, all})
    if (n <= all && std::find(thread_counts.begin(), thread_counts.end(), n) == thread_counts.end()) thread_counts.push_back(n);
  Target ours, theirs;
  std::printf("%-36s %7s %10s %10s %10s %14s\n", "scene (1920x1080)", "threads", "High ms", "Low ms", "cairo ms",
              "cairo / High");
  const std::vector<std::function<Scene()>> scenes = {
      curved_shapes, gradient_ellipses, mosaics, outlines, [] { return scaled_bitmap(true); },
      [] { return scaled_bitmap(false); }, [] { return frame_gradient(GradientKind::Linear, "linear gradient frame"); },
      [] { return frame_gradient(GradientKind::Radial, "radial gradient frame"); }};
  for (const auto& make : scenes) {
    const Scene scene = make();
    if (only && !std::strstr(scene.name, only)) continue;
    for (int n : thread_counts) {
      WorkerPool pool(n);
      const double low = time_ours(scene, ours, pool, n, RasterQuality::Low, rounds);
      const double high = time_ours(scene, ours, pool, n, RasterQuality::High, rounds);
      const double cairo = time_cairo(scene, theirs, pool, n, rounds);
      std::printf("%-36s %7d %10.2f %10.2f %10.2f %14.2f\n", n == 1 ? scene.name : "", n, high, low, cairo, cairo / high);
      // The pictures of the last run, ours at High against Cairo's.
      if (n == 1) print_agreement(ours, theirs);
    }
  }
  return 0;
}
