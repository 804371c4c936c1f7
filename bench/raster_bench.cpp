// Draws the same scenes at 1920x1080 with our rasterizer and with Cairo, and prints a table of
// times and the ratio Cairo / ours (above 1: we are faster). Each figure is the best of
// several rounds, so other work on the machine disturbs it little.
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
#include <vector>

#include "player/render/renderer.h"
#include "raster_scenes.h"

namespace {

using namespace vantorel::player::render;
using vantorel::bench::Blob;
using vantorel::bench::GradientEllipse;
using vantorel::bench::kHeight;
using vantorel::bench::kWidth;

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
  void clear() { std::fill(pixels.begin(), pixels.end(), 0xffffffffu); }
};

struct Row {
  const char* scene;
  double ours_ms, cairo_ms;
};

Row curved_shapes(int rounds, Target& ours, Target& theirs) {
  const std::vector<Blob> blobs = vantorel::bench::curved_shapes();
  std::vector<std::vector<Edge>> edges;
  for (const Blob& b : blobs) edges.push_back(edges_of(b));
  Renderer renderer;
  const double ours_ms = best_ms(rounds, [&] {
    ours.clear();
    for (size_t i = 0; i < blobs.size(); ++i) {
      const Paint paint[] = {SolidPaint{blobs[i].argb}};
      renderer.fill(ours.canvas(), edges[i], paint, {});
    }
  });
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(theirs.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
      kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  const double cairo_ms = best_ms(rounds, [&] {
    theirs.clear();
    for (const Blob& b : blobs) {
      cairo_blob(cr, b);
      cairo_color(cr, b.argb);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {"1000 curved shapes, solid, AA", ours_ms, cairo_ms};
}

Row gradient_ellipses(int rounds, Target& ours, Target& theirs) {
  const std::vector<GradientEllipse> all = vantorel::bench::gradient_ellipses();
  std::vector<std::vector<Edge>> edges;
  std::vector<Paint> paints;
  for (const GradientEllipse& e : all) {
    edges.push_back(edges_of(vantorel::bench::ellipse_outline(e.centre, e.rx, e.ry)));
    GradientPaint g;
    g.kind = GradientKind::Radial;
    g.stops = {{0, e.inner}, {128, e.middle}, {255, e.outer}};
    g.device_to_gradient = (Affine::translate(e.centre.x, e.centre.y) *
                            Affine::scale(e.rx / kGradientHalfSize, e.ry / kGradientHalfSize))
                               .inverse();
    paints.push_back(std::move(g));
  }
  Renderer renderer;
  const double ours_ms = best_ms(rounds, [&] {
    ours.clear();
    for (size_t i = 0; i < all.size(); ++i) {
      renderer.fill(ours.canvas(), edges[i], std::span<const Paint>(&paints[i], 1), {});
    }
  });
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(theirs.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
      kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  const double cairo_ms = best_ms(rounds, [&] {
    theirs.clear();
    for (const GradientEllipse& e : all) {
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
    cairo_surface_flush(surface);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {"200 radial-gradient ellipses", ours_ms, cairo_ms};
}

// Ours: one fill call per mosaic, every inner edge carrying the cells on its two sides.
// Cairo: each cell filled on its own (the seams between cells are Cairo's to keep).
Row mosaics(int rounds, Target& ours, Target& theirs) {
  const std::vector<vantorel::bench::Mosaic> all = vantorel::bench::mosaics();
  std::vector<std::vector<Edge>> edges;
  std::vector<std::vector<Paint>> paints;
  for (const auto& m : all) {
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
    edges.push_back(std::move(e));
    std::vector<Paint> p;
    for (uint32_t color : m.colors) p.push_back(SolidPaint{color});
    paints.push_back(std::move(p));
  }
  Renderer renderer;
  const double ours_ms = best_ms(rounds, [&] {
    ours.clear();
    for (size_t i = 0; i < all.size(); ++i) renderer.fill(ours.canvas(), edges[i], paints[i], {});
  });
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(theirs.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
      kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  const double cairo_ms = best_ms(rounds, [&] {
    theirs.clear();
    for (const auto& m : all) {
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
    cairo_surface_flush(surface);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {"300 mosaics of 16 adjacent fills", ours_ms, cairo_ms};
}

// The outlines of the curved shapes stroked 1.5 px wide with round joins, as cartoon outlines are.
Row outlines(int rounds, Target& ours, Target& theirs) {
  const std::vector<Blob> blobs = vantorel::bench::curved_shapes();
  std::vector<Path> paths;
  for (const Blob& b : blobs) {
    Path p;
    p.move_to(b.start);
    for (const auto& c : b.curves) p.quad_to(c.control, c.to);
    p.close();
    paths.push_back(std::move(p));
  }
  const StrokeStyle style{1.5f, Cap::Round, Cap::Round, Join::Round, 3};
  Renderer renderer;
  const double ours_ms = best_ms(rounds, [&] {
    ours.clear();
    for (size_t i = 0; i < blobs.size(); ++i) {
      renderer.stroke(ours.canvas(), paths[i], style, SolidPaint{blobs[i].argb | 0xff000000}, {});
    }
  });
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(theirs.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
      kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double cairo_ms = best_ms(rounds, [&] {
    theirs.clear();
    for (const Blob& b : blobs) {
      cairo_blob(cr, b);
      cairo_color(cr, b.argb | 0xff000000);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {"1000 curved outlines, 1.5 px", ours_ms, cairo_ms};
}

// The four edges of the whole frame, filled with style 1.
std::vector<Edge> frame_edges() {
  return {Edge::line({0, 0}, {kWidth, 0}, 0, 1), Edge::line({kWidth, 0}, {kWidth, kHeight}, 0, 1),
          Edge::line({kWidth, kHeight}, {0, kHeight}, 0, 1), Edge::line({0, kHeight}, {0, 0}, 0, 1)};
}

// A gradient over the whole frame at one quality: a slanted linear one across it, or a radial
// one from its centre, four stops, opaque. Cairo draws the same with its default filter.
Row frame_gradient(int rounds, Target& ours, Target& theirs, GradientKind kind, RasterQuality quality,
                   const char* name) {
  const uint32_t stops[4] = {0xff1040c0, 0xffe0e020, 0xff20a040, 0xffc02060};
  GradientPaint g;
  g.kind = kind;
  g.stops = {{0, stops[0]}, {90, stops[1]}, {170, stops[2]}, {255, stops[3]}};
  // Linear: across the frame's width, turned a little; radial: a circle of half the width.
  const float angle = kind == GradientKind::Linear ? 0.3f : 0.0f;
  const float scale = kind == GradientKind::Linear ? kWidth / (2 * kGradientHalfSize) : kWidth / (4 * kGradientHalfSize);
  const Affine to_device = Affine::translate(kWidth / 2.0f, kHeight / 2.0f) * Affine{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0} * Affine::scale(scale, scale);
  g.device_to_gradient = to_device.inverse();
  const Paint paint[] = {g};
  const std::vector<Edge> edges = frame_edges();
  Renderer renderer;
  DrawOptions options;
  options.quality = quality;
  const double ours_ms = best_ms(rounds, [&] {
    ours.clear();
    renderer.fill(ours.canvas(), edges, paint, options);
  });
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(theirs.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
      kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* p = kind == GradientKind::Linear
                           ? cairo_pattern_create_linear(-kGradientHalfSize, 0, kGradientHalfSize, 0)
                           : cairo_pattern_create_radial(0, 0, 0, 0, 0, kGradientHalfSize);
  for (const GradientStop& s : g.stops) cairo_stop(p, s.ratio / 255.0, s.argb);
  cairo_matrix_t m;
  cairo_matrix_init(&m, to_device.a, to_device.b, to_device.c, to_device.d, to_device.tx, to_device.ty);
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(p, &m);
  const double cairo_ms = best_ms(rounds, [&] {
    theirs.clear();
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_surface_flush(surface);
  });
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {name, ours_ms, cairo_ms};
}

Row linear_low(int rounds, Target& ours, Target& theirs) {
  return frame_gradient(rounds, ours, theirs, GradientKind::Linear, RasterQuality::Low, "linear gradient frame, Low");
}
Row linear_high(int rounds, Target& ours, Target& theirs) {
  return frame_gradient(rounds, ours, theirs, GradientKind::Linear, RasterQuality::High, "linear gradient frame, High");
}
Row radial_low(int rounds, Target& ours, Target& theirs) {
  return frame_gradient(rounds, ours, theirs, GradientKind::Radial, RasterQuality::Low, "radial gradient frame, Low");
}
Row radial_high(int rounds, Target& ours, Target& theirs) {
  return frame_gradient(rounds, ours, theirs, GradientKind::Radial, RasterQuality::High, "radial gradient frame, High");
}

// A photo-sized image scaled over the whole frame, as a movie with a full-stage bitmap asks for
// every frame: smooth (bilinear) or not (nearest texel).
Row scaled_bitmap(int rounds, Target& ours, Target& theirs, bool smooth) {
  const int w = 1280, h = 720;
  std::vector<uint32_t> texels(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      texels[size_t(y) * w + x] = 0xff000000u | uint32_t((x * 255 / w) << 16) | uint32_t((y * 255 / h) << 8) | uint32_t((x ^ y) & 255);
  const float sx = float(kWidth) / w, sy = float(kHeight) / h;
  const std::vector<Edge> edges = frame_edges();
  const Paint paint[] = {BitmapPaint{Image{texels.data(), w, h, w}, Affine::scale(sx, sy).inverse(), false, smooth}};
  Renderer renderer;
  const double ours_ms = best_ms(rounds, [&] {
    ours.clear();
    renderer.fill(ours.canvas(), edges, paint, {});
  });
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(theirs.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
      kWidth * 4);
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(texels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_t* cr = cairo_create(surface);
  const double cairo_ms = best_ms(rounds, [&] {
    theirs.clear();
    cairo_save(cr);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(surface);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  cairo_surface_destroy(surface);
  return {smooth ? "1280x720 bitmap scaled to the frame" : "the same bitmap, nearest texel", ours_ms, cairo_ms};
}

Row smooth_bitmap(int rounds, Target& ours, Target& theirs) { return scaled_bitmap(rounds, ours, theirs, true); }
Row nearest_bitmap(int rounds, Target& ours, Target& theirs) { return scaled_bitmap(rounds, ours, theirs, false); }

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
  Target ours, theirs;
  std::printf("%-34s %10s %10s %14s\n", "scene (1920x1080)", "ours ms", "cairo ms", "cairo / ours");
  const char* only = argc > 2 ? argv[2] : nullptr;
  for (auto scene : {curved_shapes, gradient_ellipses, mosaics, outlines, smooth_bitmap, nearest_bitmap,
                     linear_low, linear_high, radial_low, radial_high}) {
    // A call without rounds draws nothing and only names its scene.
    if (only && !std::strstr(scene(0, ours, theirs).scene, only)) continue;
    const Row r = scene(rounds, ours, theirs);
    std::printf("%-34s %10.2f %10.2f %14.2f\n", r.scene, r.ours_ms, r.cairo_ms, r.cairo_ms / r.ours_ms);
    print_agreement(ours, theirs);
  }
  return 0;
}
