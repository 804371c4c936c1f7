#pragma once
// A shape converted once into what the rasterizer draws: per layer, two-sided fill edges with
// layer-local style numbers, and one stroke path per line style. Coordinates stay in the
// shape's own twips; the device transform is applied at draw time.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/codec/script_bitmap.h"
#include "player/render/shape.h"
#include "player/swf/shape.h"

namespace vantorel::player::stage {

struct StrokeGeometry {
  uint32_t line = 0;  // index into ShapeGeometry::lines
  render::Path path;
};

struct LayerGeometry {
  uint32_t fills_begin = 0;  // paint n of the layer's fill call is fills[fills_begin + n - 1]
  uint32_t fill_count = 0;
  std::vector<render::Edge> fill_edges;
  std::vector<StrokeGeometry> strokes;  // in line style order
  // Per fill style of the layer (index n - 1), the box its edges span in twips: x0, y0, x1,
  // y1 (empty when x1 < x0). What filling it costs follows from these.
  std::vector<std::array<float, 4>> style_boxes;
};

struct ShapeGeometry {
  std::vector<swf::FillStyle> fills;
  std::vector<swf::LineStyle> lines;
  std::vector<LayerGeometry> layers;
  // Where the edges lie (control points included, so it holds the curves), in twips, and
  // the widest line's half width: what a redraw of only the changed area needs.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float half_line = 0;
  bool empty = true;
  // Fills use the nonzero rule (DefineShape4's UsesFillWindingRule); otherwise even-odd, as
  // Flash fills every other shape.
  bool nonzero = false;
  // A drawing scripts made: per fill and per line, the bitmap a bitmap style paints in place
  // of a library bitmap (null for the others). Empty for the movie's own shapes.
  std::vector<std::shared_ptr<const codec::ScriptBitmap>> fill_bitmaps;
  std::vector<std::shared_ptr<const codec::ScriptBitmap>> line_bitmaps;
};

// Converts a shape. Indices that point outside their layer's styles are dropped (the edge then
// bounds nothing on that side), so a damaged record cannot reach outside the arrays.
ShapeGeometry build_geometry(const swf::Shape& shape);

}  // namespace vantorel::player::stage
