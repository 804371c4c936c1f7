#pragma once
// The engine's anti-aliased software rasterizer: the one entry point a stage needs.
//
//   render::Renderer r;
//   render::Canvas c = render::canvas_of(frame);
//   r.clear(c, 0xffffffff);
//   render::DrawOptions o;
//   o.transform = shape_to_device;          // edges are in the shape's own units
//   r.fill(c, edges, paints, o);            // all fill styles of a shape in one call
//   r.stroke(c, path, style, paint, o);     // one line style
//
// Inside, each call runs a pipeline: edges are transformed and flattened into line segments
// (flatten, line_list; strokes are outlined first by stroker), scan converted into coverage
// rows (coverage), and coverage is composited source-over with the paint (shader, ramp,
// blend). A shape with several fill styles builds up each partly covered pixel from all its
// styles before it meets the canvas (layers), so styles sharing an edge leave no seam. A
// Renderer only keeps scratch memory between calls; one per thread.
//
// Hostile geometry is safe: NaN or infinite coordinates drop the edge they are on, huge ones
// are clipped, curves and round joins have a budget of segments per call, and work is
// bounded by the canvas size and the number of edges given.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "player/render/canvas.h"
#include "player/render/coverage.h"
#include "player/render/flatten.h"
#include "player/render/geometry.h"
#include "player/render/mask.h"
#include "player/render/paint.h"
#include "player/render/shape.h"

namespace vantorel::player::render {

struct RenderScratch;

// Low: one sample at each pixel centre, hard edges, nearest bitmaps whatever the paint asks.
// High: 4 x 4 samples a pixel, the grid Flash documents for its high quality (its edges in the
// corpus come in sixteenths). Best: exact area coverage with finer curve flattening, smoother
// than Flash's own best.
enum class RasterQuality { Low, High, Best };

// How finely each quality flattens curves, and how it samples a pixel.
Flattening flattening_for(RasterQuality quality);
Sampling sampling_for(RasterQuality quality);

struct DrawOptions {
  // Maps edge and path coordinates to device pixels.
  Affine transform;
  RasterQuality quality = RasterQuality::High;
  // For fills and fill masks (strokes are always nonzero): even-odd, as Flash fills a SWF
  // shape, unless its DefineShape4 record says UsesFillWindingRule.
  FillRule fill_rule = FillRule::EvenOdd;
  // Applied to every paint of the call.
  ColorTransform color;
  // Drawing stays inside this rectangle (and the canvas) when set.
  std::optional<IntRect> clip;
  // When set, coverage is multiplied by the mask's value at each pixel (outside the mask: 0).
  const Mask* mask = nullptr;
  // The edges are a font glyph's outline, which Low flattens finer (kFlattenGlyphLow).
  bool glyph = false;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(Renderer&&) noexcept;
  Renderer& operator=(Renderer&&) noexcept;

  // Sets every pixel (inside clip, if given) to a premultiplied colour.
  void clear(const Canvas& canvas, uint32_t premultiplied_argb,
             std::optional<IntRect> clip = std::nullopt);

  // Fills the regions of a shape's fill styles; paints[n - 1] paints style n, and a later
  // style paints over an earlier one where they overlap. Edges naming a style beyond paints
  // add nothing to it.
  void fill(const Canvas& canvas, std::span<const Edge> edges, std::span<const Paint> paints,
            const DrawOptions& options);

  // Strokes a path with one paint. style.width is in the path's units and is scaled by the
  // transform (by the square root of its determinant's magnitude).
  void stroke(const Canvas& canvas, const Path& path, const StrokeStyle& style,
              const Paint& paint, const DrawOptions& options);

  // Adds the union of all fill styles' regions to a mask (paints and colour do not matter to
  // a mask, only where the shape is). options.mask, if set, clips this too.
  void fill_mask(Mask& mask, std::span<const Edge> edges, const DrawOptions& options);
  void stroke_mask(Mask& mask, const Path& path, const StrokeStyle& style,
                   const DrawOptions& options);

 private:
  std::unique_ptr<RenderScratch> scratch_;
};

}  // namespace vantorel::player::render
