#include "player/render/renderer.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "player/render/blend.h"
#include "player/render/coverage.h"
#include "player/render/layers.h"
#include "player/render/line_list.h"
#include "player/render/pixel.h"
#include "player/render/sample_coverage.h"
#include "player/render/shader.h"
#include "player/render/stroker.h"

namespace vantorel::player::render {

Flattening flattening_for(RasterQuality q) {
  switch (q) {
    case RasterQuality::Low:
      return kFlattenLow;
    case RasterQuality::High:
      return kFlattenHigh;
    case RasterQuality::Best:
      return kFlattenBest;
  }
  return kFlattenHigh;
}

namespace {

// How a fill call flattens its curves: by its quality, glyphs finer at Low.
Flattening fill_flattening(const DrawOptions& options) {
  if (options.glyph && options.quality == RasterQuality::Low) return kFlattenGlyphLow;
  return flattening_for(options.quality);
}

}  // namespace

Sampling sampling_for(RasterQuality q) {
  switch (q) {
    case RasterQuality::Low:
      return Sampling::Centre;
    case RasterQuality::High:
      return Sampling::Grid;
    case RasterQuality::Best:
      return Sampling::Area;
  }
  return Sampling::Grid;
}

struct RenderScratch {
  Coverage coverage;
  SampleCoverage samples;
  std::vector<uint8_t> sampled;
  std::vector<LineList> styles;
  LineList lines;
  std::vector<uint32_t> colors;
  std::vector<uint8_t> masked;
  std::vector<uint8_t> run;
  Layers layers;
};

namespace {

bool canvas_valid(const Canvas& c) {
  return c.pixels != nullptr && c.width > 0 && c.height > 0 && c.stride >= c.width;
}

// Where a call may draw: the target, the clip and the mask, intersected.
IntRect drawable_area(int width, int height, const DrawOptions& options) {
  IntRect area{0, 0, width, height};
  if (options.clip) area = area.intersect(*options.clip);
  if (options.mask) area = area.intersect({0, 0, options.mask->width(), options.mask->height()});
  return area;
}


// A row of length pixels of one coverage, in the scratch memory, for a run that becomes a span.
const uint8_t* constant_row(RenderScratch& s, int length, uint8_t coverage) {
  if (s.run.size() < size_t(length)) s.run.resize(size_t(length));
  std::fill(s.run.begin(), s.run.begin() + length, coverage);
  return s.run.data();
}

// Coverage of one row multiplied by the mask, when there is one; otherwise as it is.
const uint8_t* apply_mask(const Mask* mask, int y, int x, int length, const uint8_t* coverage,
                          std::vector<uint8_t>& scratch) {
  if (!mask) return coverage;
  if (scratch.size() < size_t(length)) scratch.resize(size_t(length));
  const uint8_t* m = mask->row(y) + x;
  for (int i = 0; i < length; ++i) scratch[size_t(i)] = mul255(coverage[i], m[i]);
  return scratch.data();
}

}  // namespace

Renderer::Renderer() : scratch_(std::make_unique<RenderScratch>()) {}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

void Renderer::clear(const Canvas& canvas, uint32_t premultiplied_argb, std::optional<IntRect> clip) {
  if (!canvas_valid(canvas)) return;
  IntRect area{0, 0, canvas.width, canvas.height};
  if (clip) area = area.intersect(*clip);
  if (area.empty()) return;
  for (int y = area.y0; y < area.y1; ++y) {
    std::fill(canvas.row(y) + area.x0, canvas.row(y) + area.x1, premultiplied_argb);
  }
}

// Composites a paint through coverage rows (and the mask, if any).
class PaintSink {
 public:
  PaintSink(RenderScratch& s, const Canvas& canvas, const Shader& shader, const Mask* mask)
      : s_(s), canvas_(canvas), shader_(shader), mask_(mask) {}

  void span(int y, int x, int length, const uint8_t* coverage) {
    coverage = apply_mask(mask_, y, x, length, coverage, s_.masked);
    uint32_t* dst = canvas_.row(y) + x;
    if (shader_.solid()) {
      blend_solid(dst, length, coverage, shader_.solid_color());
      return;
    }
    blend_colors(dst, length, coverage, shade(x, y, length));
  }

  void run(int y, int x, int length, uint8_t coverage) {
    if (mask_) {
      // Through a mask the coverage varies after all.
      span(y, x, length, constant_row(s_, length, coverage));
      return;
    }
    uint32_t* dst = canvas_.row(y) + x;
    if (shader_.solid()) {
      blend_solid_run(dst, length, coverage, shader_.solid_color());
      return;
    }
    blend_colors_run(dst, length, coverage, shade(x, y, length));
  }

 private:
  const uint32_t* shade(int x, int y, int length) {
    if (s_.colors.size() < size_t(length)) s_.colors.resize(size_t(length));
    shader_.shade(x, y, length, s_.colors.data());
    return s_.colors.data();
  }

  RenderScratch& s_;
  const Canvas& canvas_;
  const Shader& shader_;
  const Mask* mask_;
};

// Adds one style of a shape to its layers (see layers.h).
class LayerSink {
 public:
  LayerSink(RenderScratch& s, Layers& layers, const Shader& shader, const Mask* mask)
      : s_(s), layers_(layers), shader_(shader), mask_(mask) {}

  void span(int y, int x, int length, const uint8_t* coverage) {
    coverage = apply_mask(mask_, y, x, length, coverage, s_.masked);
    layers_.add(y, x, length, coverage, shade(x, y, length), shader_.solid_color());
  }

  void run(int y, int x, int length, uint8_t coverage) {
    if (mask_) {
      span(y, x, length, constant_row(s_, length, coverage));
      return;
    }
    layers_.add_run(y, x, length, coverage, shade(x, y, length), shader_.solid_color());
  }

 private:
  // Colours per pixel, or null for a solid shader.
  const uint32_t* shade(int x, int y, int length) {
    if (shader_.solid()) return nullptr;
    if (s_.colors.size() < size_t(length)) s_.colors.resize(size_t(length));
    shader_.shade(x, y, length, s_.colors.data());
    return s_.colors.data();
  }

 private:
  RenderScratch& s_;
  Layers& layers_;
  const Shader& shader_;
  const Mask* mask_;
};

// Adds coverage to a mask: union, m + c - m * c.
class MaskSink {
 public:
  MaskSink(RenderScratch& s, Mask& target, const Mask* clip) : s_(s), target_(target), clip_(clip) {}

  void span(int y, int x, int length, const uint8_t* coverage) {
    coverage = apply_mask(clip_, y, x, length, coverage, s_.masked);
    uint8_t* m = target_.row(y) + x;
    for (int i = 0; i < length; ++i) {
      m[i] = uint8_t(std::min(255, m[i] + coverage[i] - mul255(m[i], coverage[i])));
    }
  }

  void run(int y, int x, int length, uint8_t coverage) {
    if (s_.run.size() < size_t(length)) s_.run.resize(size_t(length));
    std::fill(s_.run.begin(), s_.run.begin() + length, coverage);
    span(y, x, length, s_.run.data());
  }

 private:
  RenderScratch& s_;
  Mask& target_;
  const Mask* clip_;
};

// At High through a mask with samples: the samples inside both the region and the mask,
// handed on to a coverage sink as coverage.
template <CoverageSink Sink>
class MaskedSamples {
 public:
  MaskedSamples(RenderScratch& s, const Mask& mask, Sink& sink) : s_(s), mask_(mask), sink_(sink) {}
  void samples(int y, int x, int length, const uint16_t* bits) {
    if (s_.sampled.size() < size_t(length)) s_.sampled.resize(size_t(length));
    const uint16_t* m = mask_.sample_row(y) + x;
    for (int i = 0; i < length; ++i)
      s_.sampled[size_t(i)] = sample_coverage(std::popcount(unsigned(bits[i] & m[i])));
    sink_.span(y, x, length, s_.sampled.data());
  }

 private:
  RenderScratch& s_;
  const Mask& mask_;
  Sink& sink_;
};

// Whether a call draws through its mask sample by sample.
bool by_samples(const DrawOptions& options) {
  return options.quality == RasterQuality::High && options.mask && options.mask->has_samples();
}

// Scan converts lines (already added to the sample coverage) through the mask's samples.
template <CoverageSink Sink>
void sweep_masked(RenderScratch& s, const LineList& lines, const IntRect& box, FillRule rule,
                  const Mask& mask, Sink& sink) {
  s.samples.begin(box, rule);
  s.samples.add(lines);
  MaskedSamples<Sink> adapter(s, mask, sink);
  s.samples.sweep(adapter);
}

// Adds sample sets to a mask with samples (union), clipped by the enclosing mask's samples;
// the mask's values follow from its samples.
class SampleMaskSink {
 public:
  SampleMaskSink(Mask& target, const Mask* clip) : target_(target), clip_(clip) {}
  void samples(int y, int x, int length, const uint16_t* bits) {
    uint16_t* t = target_.sample_row(y) + x;
    uint8_t* v = target_.row(y) + x;
    const uint16_t* c = clip_ ? clip_->sample_row(y) + x : nullptr;
    for (int i = 0; i < length; ++i) {
      t[i] |= c ? uint16_t(bits[i] & c[i]) : bits[i];
      v[i] = sample_coverage(std::popcount(unsigned(t[i])));
    }
  }

 private:
  Mask& target_;
  const Mask* clip_;
};

// Scan converts lines within area and composites the paint through the coverage.
static void paint_lines(RenderScratch& s, const Canvas& canvas, const LineList& lines,
                        const Paint& paint, const DrawOptions& options, IntRect area,
                        FillRule rule) {
  if (lines.empty()) return;
  const IntRect box = area.intersect(lines.bounds());
  if (box.empty()) return;
  const Shader shader(paint, options.color, options.quality == RasterQuality::Low);
  if (shader.invisible()) return;
  if (by_samples(options)) {
    PaintSink sink(s, canvas, shader, nullptr);
    sweep_masked(s, lines, box, rule, *options.mask, sink);
    return;
  }
  s.coverage.begin(box, sampling_for(options.quality), rule);
  s.coverage.add(lines);
  PaintSink sink(s, canvas, shader, options.mask);
  s.coverage.sweep(sink);
}

// Draws several styles of one shape through Layers, so shared edges leave no seam.
static void paint_layered(RenderScratch& s, const Canvas& canvas, std::span<const LineList> lists,
                          std::span<const Paint> paints, const DrawOptions& options, IntRect area) {
  IntRect box{};
  bool any = false;
  for (const LineList& l : lists) {
    if (l.empty()) continue;
    const IntRect b = area.intersect(l.bounds());
    if (b.empty()) continue;
    box = any ? IntRect{std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
                        std::max(box.y1, b.y1)}
              : b;
    any = true;
  }
  if (!any) return;
  // Shaders only for the styles that draw: a shape may list thousands of styles and use two.
  std::vector<std::optional<Shader>> shaders(paints.size());
  for (size_t i = 0; i < paints.size(); ++i) {
    if (!lists[i].empty()) shaders[i].emplace(paints[i], options.color, options.quality == RasterQuality::Low);
  }
  // In bands of rows, so the layers' memory stays a few rows of the canvas whatever the size;
  // each band reads all segments again, which costs little next to the pixels.
  constexpr int kBandRows = 64;
  for (int y = box.y0; y < box.y1; y += kBandRows) {
    const IntRect band{box.x0, y, box.x1, std::min(box.y1, y + kBandRows)};
    s.layers.begin(canvas, band);
    for (size_t i = 0; i < lists.size(); ++i) {
      if (!shaders[i] || shaders[i]->invisible()) continue;
      const IntRect b = band.intersect(lists[i].bounds());
      if (b.empty()) continue;
      if (by_samples(options)) {
        LayerSink sink(s, s.layers, *shaders[i], nullptr);
        sweep_masked(s, lists[i], b, options.fill_rule, *options.mask, sink);
        continue;
      }
      s.coverage.begin(b, sampling_for(options.quality), options.fill_rule);
      s.coverage.add(lists[i]);
      LayerSink sink(s, s.layers, *shaders[i], options.mask);
      s.coverage.sweep(sink);
    }
    s.layers.resolve();
  }
}

static void mask_lines(RenderScratch& s, Mask& mask, const LineList& lines,
                       const DrawOptions& options, IntRect area, FillRule rule) {
  // At High a mask keeps its samples, when it has been drawn at High alone and so has the
  // mask clipping it (if any).
  const bool samples = options.quality == RasterQuality::High &&
                       (!options.mask || options.mask->has_samples());
  mask.begin_drawing(samples);
  if (lines.empty()) return;
  const IntRect box = area.intersect(lines.bounds());
  if (box.empty()) return;
  if (samples && mask.has_samples()) {
    s.samples.begin(box, rule);
    s.samples.add(lines);
    SampleMaskSink sink(mask, options.mask);
    s.samples.sweep(sink);
    return;
  }
  s.coverage.begin(box, sampling_for(options.quality), rule);
  s.coverage.add(lines);
  MaskSink sink(s, mask, options.mask);
  s.coverage.sweep(sink);
}

void Renderer::fill(const Canvas& canvas, std::span<const Edge> edges,
                    std::span<const Paint> paints, const DrawOptions& options) {
  if (!canvas_valid(canvas) || paints.empty()) return;
  const IntRect area = drawable_area(canvas.width, canvas.height, options);
  if (area.empty()) return;
  RenderScratch& s = *scratch_;
  if (s.styles.size() < paints.size()) s.styles.resize(paints.size());
  const std::span<LineList> lists(s.styles.data(), paints.size());
  for (LineList& l : lists) l.clear();
  gather_fill_lines(edges, options.transform, fill_flattening(options), lists);
  const auto filled = std::count_if(lists.begin(), lists.end(), [](const LineList& l) { return !l.empty(); });
  if (filled > 1) {
    paint_layered(s, canvas, lists, paints, options, area);
    return;
  }
  for (size_t i = 0; i < paints.size(); ++i) paint_lines(s, canvas, lists[i], paints[i], options, area, options.fill_rule);
}

void Renderer::stroke(const Canvas& canvas, const Path& path, const StrokeStyle& style,
                      const Paint& paint, const DrawOptions& options) {
  if (!canvas_valid(canvas)) return;
  const IntRect area = drawable_area(canvas.width, canvas.height, options);
  if (area.empty()) return;
  RenderScratch& s = *scratch_;
  s.lines.clear();
  stroke_path(path, style, options.transform, flattening_for(options.quality), s.lines);
  paint_lines(s, canvas, s.lines, paint, options, area, FillRule::NonZero);
}

void Renderer::fill_mask(Mask& mask, std::span<const Edge> edges, const DrawOptions& options) {
  const IntRect area = drawable_area(mask.width(), mask.height(), options);
  if (area.empty()) return;
  RenderScratch& s = *scratch_;
  s.lines.clear();
  gather_union_lines(edges, options.transform, fill_flattening(options), s.lines);
  mask_lines(s, mask, s.lines, options, area, options.fill_rule);
}

void Renderer::stroke_mask(Mask& mask, const Path& path, const StrokeStyle& style,
                           const DrawOptions& options) {
  const IntRect area = drawable_area(mask.width(), mask.height(), options);
  if (area.empty()) return;
  RenderScratch& s = *scratch_;
  s.lines.clear();
  stroke_path(path, style, options.transform, flattening_for(options.quality), s.lines);
  mask_lines(s, mask, s.lines, options, area, FillRule::NonZero);
}

}  // namespace vantorel::player::render
